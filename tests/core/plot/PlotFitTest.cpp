// Fitting a graph window's axes to its curves, the classroom axes' round ticks, and the
// record of the sweeps the fit and the reference curves are taken from.

#include "plot/PlotFit.h"
#include "plot/AxisLayout.h"
#include "plot/SweepRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace {

TEST(PlotFit, RoundStepIsOneTwoOrFiveTimesAPowerOfTen) {
    const struct {
        double least;
        double step;
    } cases[] = {{1, 1},      {1.01, 2},  {2, 2},          {2.5, 5},   {5, 5},     {5.1, 10},
                 {0.07, 0.1}, {0.2, 0.2}, {0.0031, 0.005}, {36.3, 50}, {120, 200}, {1e-7, 1e-7}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(RoundStep(c.least), c.step) << c.least;
    }
}

TEST(PlotFit, SpanGetsAMarginAndRoundEnds) {
    const struct {
        double lo, hi, min, max;
    } cases[] = {
        {5, 120, 0, 130},       // LV pressure over a cycle: not below zero, a step of 10
        {60, 130, 55, 135},     // an LV loop's volumes
        {0, 0.8, -0.05, 0.85},  // a flow resting at zero keeps a margin below it
        {0.02, 0.8, 0, 0.85},   // values above zero: not below it
        {-0.4, 0.6, -0.5, 0.7}, // flows both ways
        {-3, -1, -3.2, -0.8},   // all below zero
        {-3, -0.3, -3.2, 0},    // its margin stops at zero
        {80, 80, 71, 89},       // a flat curve, widened around its value
        {0, 0, -1.2, 1.2},      // a flat zero
    };
    for (const auto& c : cases) {
        const std::optional<ValueSpan> span = FitSpan(c.lo, c.hi);
        ASSERT_TRUE(span) << c.lo;
        EXPECT_NEAR(span->min, c.min, 1e-9) << c.lo << " " << c.hi;
        EXPECT_NEAR(span->max, c.max, 1e-9) << c.lo << " " << c.hi;
        EXPECT_LE(span->min, c.lo);
        EXPECT_GE(span->max, c.hi);
    }
    EXPECT_FALSE(FitSpan(0, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(FitSpan(std::nan(""), 1));
    // A zero end never reads "-0".
    const std::optional<ValueSpan> zero = FitSpan(0.6, 19.5);
    ASSERT_TRUE(zero);
    EXPECT_FALSE(std::signbit(zero->min));
}

TEST(PlotFit, RoundToDivisionsPutsEveryTickOnARoundNumber) {
    for (const auto& [lo, hi, n] :
         std::initializer_list<std::tuple<double, double, int>>{{0, 160, 7},
                                                                {0, 160, 8},
                                                                {0, 160, 17},
                                                                {51.2, 140, 10},
                                                                {-0.6, 1.3, 9},
                                                                {5.8, 7.0, 6},
                                                                {-0.5, 1.2, 2},
                                                                {2e-5, 2e-4, 13},
                                                                {-90, 40, 12}}) {
        SCOPED_TRACE(testing::Message() << lo << " .. " << hi << " in " << n);
        const ValueSpan span = RoundToDivisions(lo, hi, n);
        const double step = (span.max - span.min) / n;
        // Holds the values, but for the rounding of a multiple of the step.
        EXPECT_LE(span.min, lo + step * 1e-9);
        EXPECT_GE(span.max, hi - step * 1e-9);
        // A step of two significant digits at most, and the ends on multiples of it.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-12));
        EXPECT_NEAR(mantissa * 10, std::nearbyint(mantissa * 10), 1e-9) << mantissa;
        EXPECT_NEAR(span.min / step, std::nearbyint(span.min / step), 1e-9);
        // Not much wider than the values ask for.
        EXPECT_LE(step, (hi - lo) / n * 2 + 1e-12);
    }
    // Steps of 25 from 0, of 30 from 0 with one fewer division.
    const ValueSpan pressure = RoundToDivisions(0, 160, 7);
    EXPECT_EQ(pressure.min, 0);
    EXPECT_EQ(pressure.max, 175);
    EXPECT_EQ(RoundToDivisions(0, 160, 6).max, 180);
    EXPECT_EQ(RoundToDivisions(0, 140, 21).max, 168);
    EXPECT_EQ(RoundToDivisions(0, 160, 8).max, 160);
    EXPECT_EQ(RoundToDivisions(51.2, 140, 10).min, 50);
    EXPECT_EQ(RoundToDivisions(51.2, 140, 10).max, 150);
}

TEST(RoundAxis, TicksFallOnRoundStepsWithTheirDecimals) {
    const PixelRect r{50, 30, 710, 370};
    // The 0.07, 0.14, ... of a 0.8 s time axis: now 0, 0.1, ... 0.8.
    const AxisLayout x = LayoutRoundXAxis(r, 0, 0.8, 80);
    ASSERT_EQ(x.ticks.size(), 9U);
    EXPECT_EQ(x.ticks.front().label, "0.0");
    EXPECT_EQ(x.ticks[1].label, "0.1");
    EXPECT_EQ(x.ticks.back().label, "0.8");
    EXPECT_EQ(x.ticks.front().pixel, 50);
    EXPECT_EQ(x.ticks.back().pixel, 710);
    // A range that does not start on a step: the ticks start at the first multiple inside.
    const AxisLayout y = LayoutRoundYAxis(r, -0.6, 36.3, 40);
    ASSERT_FALSE(y.ticks.empty());
    EXPECT_EQ(y.ticks.front().label, "35");
    EXPECT_EQ(y.ticks.back().label, "0");
    EXPECT_EQ(y.ticks.back().pixel, 30 + static_cast<int>((36.3 - 0) / 36.9 * 340));
    for (size_t i = 1; i < y.ticks.size(); ++i) {
        EXPECT_LT(y.ticks[i - 1].pixel, y.ticks[i].pixel);
        EXPECT_DOUBLE_EQ(y.ticks[i - 1].value - y.ticks[i].value, 5);
    }
    // Negative steps and no "-0".
    const AxisLayout flows = LayoutRoundYAxis(r, -0.5, 1.2, 40);
    for (const AxisTick& tick : flows.ticks) {
        EXPECT_NE(tick.label, "-0.0");
    }
    EXPECT_EQ(flows.ticks.front().label, "1.0");
    EXPECT_EQ(flows.ticks.back().label, "-0.5");
    // Nothing for an empty area or range.
    EXPECT_TRUE(LayoutRoundXAxis(PixelRect{50, 30, 40, 370}, 0, 1, 80).ticks.empty());
    EXPECT_TRUE(LayoutRoundYAxis(r, 1, 1, 40).ticks.empty());
}

TEST(SweepRecord, KeepsTheLastWholeSweepAndFallsBackToTheCurrent) {
    SweepRecord record;
    const CurveTrace lv{7, 7, 0x0000FF, {}};
    record.Add(0, lv, {0.1, 100});
    record.Add(0, lv, {0.2, 120});
    // The first sweep started part way: while it is all there is, it is what is shown.
    EXPECT_FALSE(record.HasWholeSweep());
    ASSERT_EQ(record.LastWhole().size(), 1U);
    EXPECT_EQ(record.LastWhole()[0].points.size(), 2U);
    record.NextSweep(false);
    EXPECT_TRUE(record.LastWhole().empty());
    record.Add(0, lv, {0.0, 10});
    record.Add(1, CurveTrace{0, 8, 0xFF0000, {}}, {0.0, 80});
    record.NextSweep(true);
    record.Add(0, lv, {0.0, 11});
    ASSERT_TRUE(record.HasWholeSweep());
    ASSERT_EQ(record.LastWhole().size(), 2U);
    EXPECT_EQ(record.LastWhole()[1].yIndex, 8);
    EXPECT_EQ(record.LastWhole()[1].color, 0xFF0000U);
    const std::optional<TraceExtremes> extremes = ExtremesOf(record.LastWhole());
    ASSERT_TRUE(extremes);
    EXPECT_EQ(extremes->y.min, 10);
    EXPECT_EQ(extremes->y.max, 80);
    EXPECT_FALSE(ExtremesOf({}));
    record.Clear();
    EXPECT_TRUE(record.LastWhole().empty());
}

} // namespace
