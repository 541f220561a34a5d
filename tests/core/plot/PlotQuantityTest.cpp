/*
 * Looks up type codes with GetPlotQuantity and compares the results with a table of expected rows,
 * exactly but for the scaled pressure limit. Codes past the table must return false and reset the
 * caller's struct.
 */
#include "plot/PlotQuantity.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace {

struct Row {
    uint32_t type;
    const char* label;
    // Range ends are unscaled; times factor they read in the label's unit: 0.0002 for V[ml] times
    // 1000000 is 200.
    double min;
    double max;
    double factor;
};

const Row kCatalogue[] = {
    {0, "t[s]", 0, 0.8, 1},
    {1, "P[mmHg]", 0, 21333.33251953125, std::bit_cast<double>(uint64_t{0x3F7EB851FF2E48F5})},
    {2, "V[ml]", 0.00002, 0.0002, 1000000},
    {3, "F[l/s]", -0.0005, 0.0012, 1000},
    {4, "Vm[mV]", -90, 40, 1},
    {5, "CCa[mM]", 0, 0.00008, 100000},
    {6, "IK[uA/cm2]", 0, 6, 1},
    {7, "Ix[uA/cm2]", -0.5, 3, 1},
    {8, "Is[uA/cm2]", -6, 0, 1},
    {9, "Ist[uA/cm2]", 0, 9, 1},
    {10, "INa[uA/cm2]", -20, 1, 1},
};

} // namespace

TEST(PlotQuantity, CatalogueHoldsEveryTypeWithItsLabelRangeAndFactor) {
    for (const Row& row : kCatalogue) {
        PlotQuantity q{};
        ASSERT_TRUE(GetPlotQuantity(row.type, q)) << row.type;
        EXPECT_EQ(std::string(q.label), row.label);
        EXPECT_EQ(q.defaultMin, row.min) << row.label;
        EXPECT_EQ(q.defaultMax, row.max) << row.label;
        EXPECT_EQ(q.factor, row.factor) << row.label;
    }
}

TEST(PlotQuantity, DefaultPressureRangeReads0To160MmHg) {
    PlotQuantity q{};
    GetPlotQuantity(plot_type::P, q);
    EXPECT_NEAR(q.defaultMax * q.factor, 160, 1e-9);
}

TEST(PlotQuantity, CodeOutsideTheCatalogueIsEmptyWithFactor1) {
    // The first code after the last row's 10, the next, and the largest a uint32_t holds.
    for (uint32_t type : {11u, 12u, 0xFFFFFFFFu}) {
        PlotQuantity q{};
        // Filled beforehand, so the checks below pass only if the failing call itself overwrites
        // these fields.
        q.label[0] = 'x';
        q.defaultMin = q.defaultMax = q.factor = 7;
        EXPECT_FALSE(GetPlotQuantity(type, q));
        EXPECT_EQ(std::string(q.label), "");
        EXPECT_EQ(q.defaultMin, 0);
        EXPECT_EQ(q.defaultMax, 0);
        EXPECT_EQ(q.factor, 1);
    }
}
