/*
 * Tests the path from a model value to a pixel. GetPlotValue picks the number by type and index,
 * MapToPixelX and MapToPixelY place it between the plot's range ends, and ToPixel does the final
 * cut to a whole pixel. The tests set values in the model or in the source's cycle time, then
 * compare exact pixels, including values that have no pixel.
 */
#include "plot/PlotValue.h"
#include "plot/PlotQuantity.h"

#include "model/PatientModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The source points into the patient that the fixture owns, so a test can change the model and
// read the change through the same source.
class PlotValueTest : public ::testing::Test {
protected:
    PlotValueTest() : patient(std::make_unique<PatientModel>()) {
        source.patient = patient.get();
        source.cyclePeriod = 0.8;
        source.tInCycle = 0.25;
    }

    std::unique_ptr<PatientModel> patient;
    PlotSource source;
    GraphPlot plot;
};

// A plot whose x is time, so that the x value is set exactly through the source.
GraphPlot TimeOnX(double xMin, double xMax) {
    GraphPlot plot;
    plot.xType = plot_type::Time;
    plot.plotRect = {10, 20, 110, 220};
    plot.xMin = xMin;
    plot.xMax = xMax;
    return plot;
}

} // namespace

// Every field gets its own number, so reading a wrong one shows up. P, V and F take the index as a
// position in their arrays. The cell quantities know only four indices: 0 for RA, 1 for RV, 6 for
// LA and 7 for LV. Any other index tried, and any type outside the catalogue, reads 0.
TEST_F(PlotValueTest, ReadsTheModelsFieldForEachTypeAndIndex) {
    ModelState& s = patient->Model.State;
    s.P[9] = 11;
    s.V[9] = 12;
    s.F[24] = 13;
    ChamberState& lv = patient->LV.State;
    lv.Vm = 21;
    lv.CCa = 22;
    lv.IK = 23;
    lv.Ix = 24;
    lv.Is = 25;
    lv.Ist = 26;
    lv.INa = 27;
    patient->RA.State.Vm = 31;
    patient->RV.State.Vm = 32;
    patient->LA.State.Vm = 33;

    struct Case {
        uint32_t type;
        int32_t index;
        double value;
    };
    const Case cases[] = {
        {plot_type::P, 9, 11},   {plot_type::V, 9, 12},
        {plot_type::F, 24, 13},  {plot_type::Vm, 7, 21},
        {plot_type::CCa, 7, 22}, {plot_type::IK, 7, 23},
        {plot_type::Ix, 7, 24},  {plot_type::Is, 7, 25},
        {plot_type::Ist, 7, 26}, {plot_type::INa, 7, 27},
        {plot_type::Vm, 0, 31},  {plot_type::Vm, 1, 32},
        {plot_type::Vm, 6, 33},  {plot_type::Vm, 2, 0},
        {plot_type::INa, 8, 0},  {11, 0, 0},
        {0xFFFFFFFF, 9, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPlotValue(plot, source, c.type, c.index), c.value)
            << "type " << c.type << " index " << c.index;
    }
}

// The index plays no part for time. With two beats the result is 2 * 0.8 + 0.25 = 1.85.
TEST_F(PlotValueTest, TimeIsBeatsTimesThePeriodPlusTheTimeInTheCycle) {
    plot.beats = 0; // right after a sweep restart: the time since the cycle began
    EXPECT_EQ(GetPlotValue(plot, source, plot_type::Time, 5), 0.25);
    plot.beats = 2;
    EXPECT_EQ(GetPlotValue(plot, source, plot_type::Time, 0), 2 * 0.8 + 0.25);
}

// The area is 100 pixels wide for a range of 1, and the offset is measured back from the right
// edge. For 0.9999 it is -0.01, which is cut to 0 and gives 110.
TEST_F(PlotValueTest, ColumnsRunFromLeftAtXMinToRightAtXMaxCutTowardZero) {
    GraphPlot p = TimeOnX(0, 1);
    struct Case {
        double v;
        int32_t column;
    };
    const Case cases[] = {
        {0, 10},       // xMin: left
        {1, 110},      // xMax: right
        {0.9999, 110}, // a hundredth of a pixel short of xMax: still right
        {0.505, 61},   // 110 + trunc(-49.5): toward zero, not down
        {1.5, 160},    // outside the range: outside the area, not clamped
        {-0.5, -40},
    };
    for (const Case& c : cases) {
        source.tInCycle = c.v;
        EXPECT_EQ(MapToPixelX(p, source, 0), c.column) << c.v;
    }
}

// Here the offset is measured down from the top edge, at 200 pixels for 1000 units. 999.99 lies
// 0.002 pixels below the top and stays in row 20, whereas cutting an offset from the bottom would
// give 21. Values and range are both in model units, so no factor is involved.
TEST_F(PlotValueTest, RowsRunFromTopAtYMaxToBottomAtYMin) {
    plot.plotRect = {10, 20, 110, 220};
    plot.yType = plot_type::P;
    plot.yMin = 0;
    plot.yMax = 1000;
    struct Case {
        double v;
        int32_t row;
    };
    const Case cases[] = {{1000, 20}, {0, 220}, {250, 170}, {999.99, 20}, {-500, 320}};
    for (const Case& c : cases) {
        patient->Model.State.P[3] = c.v;
        EXPECT_EQ(MapToPixelY(plot, source, 3), c.row) << c.v;
    }
}

// NaN and values too low give the lowest 32-bit integer, values too high the highest. An axis
// whose ends are equal divides 0 by 0 at that value, so it takes the NaN route.
TEST_F(PlotValueTest, ValueWithoutAPixelLandsFarOutsideTheArea) {
    constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
    GraphPlot p = TimeOnX(0, 1);
    source.tInCycle = std::nan("");
    EXPECT_EQ(MapToPixelX(p, source, 0), kLowest);
    source.tInCycle = 1e300;
    EXPECT_EQ(MapToPixelX(p, source, 0), kHighest);
    source.tInCycle = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(MapToPixelX(p, source, 0), kLowest);
    GraphPlot empty = TimeOnX(1, 1); // an empty range: 0/0 at its one value
    source.tInCycle = 1;
    EXPECT_EQ(MapToPixelX(empty, source, 0), kLowest);
}

TEST(PlotPixel, IsTheEdgePlusTheOffsetCutTowardZeroOrFarOutside) {
    constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
    // The cut as the axis mapping defines it: in double, then taken to a pixel.
    const auto reference = [](int32_t edge, double offset) {
        // A double holds any sum of two 32-bit integers exactly, so the reference loses nothing
        // near the limits.
        const double pixel = static_cast<double>(edge) + std::trunc(offset);
        // Written as a negated range test so that NaN, which fails every comparison, also enters
        // the branch and returns kLowest. It must come before the cast, which is undefined for a
        // value that does not fit.
        if (!(pixel > kLowest && pixel <= kHighest)) {
            return pixel > 0 ? kHighest : kLowest;
        }
        return static_cast<int32_t>(pixel);
    };
    // The edges matter together with the offsets: 2147483648 is too large from edge 0 but fits
    // from edge -7 as 2147483641, and 2147483647 fits from 0 but not from 110. So the limit has to
    // apply to the sum, not to the offset alone.
    const int32_t edges[] = {0, 110, -7, kHighest, kLowest + 1};
    const double offsets[] = {0.0,
                              -0.0,
                              0.999,
                              -0.999,
                              -49.5,
                              2147483647.0,
                              2147483647.5,
                              2147483648.0,
                              -2147483648.0,
                              -2147483649.0,
                              0x1p53,
                              -0x1p53 - 2,
                              0x1p62,
                              -0x1p62,
                              0x1.fffffffffffffp61,
                              1e300,
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::nan("")};
    for (const int32_t edge : edges) {
        for (const double offset : offsets) {
            EXPECT_EQ(plot_value_detail::ToPixel(edge, offset), reference(edge, offset))
                << edge << " " << offset;
        }
    }
}
