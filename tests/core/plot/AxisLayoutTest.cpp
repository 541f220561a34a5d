// The graph axes: divisions, the decimals their labels share, where the ticks go and what
// the labels read.

#include "plot/AxisLayout.h"
#include "plot/NumberText.h"
#include "plot/PlotGeometry.h"
#include "plot/PlotQuantity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Labels(const AxisLayout& axis) {
    std::vector<std::string> labels;
    for (const AxisTick& tick : axis.ticks) {
        labels.push_back(tick.label);
    }
    return labels;
}

// Tick positions in pixels, in the order the layout holds them: left to right on an x axis, top to
// bottom on a y axis.
std::vector<int32_t> Pixels(const AxisLayout& axis) {
    std::vector<int32_t> pixels;
    for (const AxisTick& tick : axis.ticks) {
        pixels.push_back(tick.pixel);
    }
    return pixels;
}

double DisplayMax(uint32_t type) {
    PlotQuantity q{};
    GetPlotQuantity(type, q);
    return q.defaultMax * q.factor;
}

double DisplayMin(uint32_t type) {
    PlotQuantity q{};
    GetPlotQuantity(type, q);
    return q.defaultMin * q.factor;
}

// Works out as 50, 30, 710, 370, which is 660 by 340 pixels. The tick counts below rest on it: 660
// / 60 gives 11 divisions across and 340 / 20 gives 17 down.
const PixelRect kDefaultView = PlotRectForClient(790, 400);

} // namespace

// One division is 0.8 / 11 = 0.0727. With one decimal the first two labels would both read 0.0, so
// the axis needs two. The third tick after zero is 0.218 and reads 0.21, because digits past the
// second are cut off.
TEST(AxisLayout, DefaultTimeAxisOfA790PixelView) {
    const AxisLayout x = LayoutXAxis(kDefaultView, 0, 0.8);
    EXPECT_EQ(x.divisions, 11);
    EXPECT_EQ(x.decimals, 2);
    EXPECT_EQ(Labels(x),
              (std::vector<std::string>{"0.00", "0.07", "0.14", "0.21", "0.29", "0.36", "0.43",
                                        "0.50", "0.58", "0.65", "0.72", "0.80"}));
    EXPECT_EQ(Pixels(x),
              (std::vector<int32_t>{50, 110, 170, 230, 290, 350, 410, 470, 530, 590, 650, 710}));
}

TEST(AxisLayout, DefaultPressureAxisOfA400PixelViewRunsDownFrom160) {
    const AxisLayout y =
        LayoutYAxis(kDefaultView, DisplayMin(plot_type::P), DisplayMax(plot_type::P));
    EXPECT_EQ(y.divisions, 17);
    // An axis has one tick more than it has divisions. This is an ASSERT because the lines below
    // index into the list.
    ASSERT_EQ(y.ticks.size(), 18u);
    EXPECT_EQ(y.ticks.front().pixel, 30);
    EXPECT_EQ(y.ticks.back().pixel, 370);
    EXPECT_EQ(y.ticks[1].pixel, 50);
    // Only the first three characters are compared, so the test does not fix how many decimals a
    // step of 160 / 17 = 9.41 leads to.
    EXPECT_EQ(y.ticks.front().label.substr(0, 3), "160");
    EXPECT_EQ(y.ticks.back().label.substr(0, 3), "0.0");
}

// The span of 1.7 over 17 divisions makes steps of 0.1, which binary doubles cannot hold exactly.
// Plain truncation could turn a value just under 1.1 into 1.0, so the labels have to absorb that
// noise before digits are cut.
TEST(AxisLayout, DefaultFlowAxisReadsRoundTenthsNotRoundingNoise) {
    const AxisLayout y =
        LayoutYAxis(kDefaultView, DisplayMin(plot_type::F), DisplayMax(plot_type::F));
    EXPECT_EQ(y.divisions, 17);
    EXPECT_EQ(Labels(y), (std::vector<std::string>{"1.2", "1.1", "1.0", "0.9", "0.8", "0.7", "0.6",
                                                   "0.5", "0.4", "0.3", "0.2", "0.1", "0.0", "-0.1",
                                                   "-0.2", "-0.3", "-0.4", "-0.5"}));
}

TEST(AxisLayout, LabelsTruncateAndShowAtLeastOneDecimal) {
    // 0 to 100 in 10 divisions: 0.0, 10.0 ... 100.0.
    const AxisLayout x = LayoutXAxis(PixelRect{0, 0, 600, 100}, 0, 100);
    EXPECT_EQ(x.divisions, 10);
    EXPECT_EQ(x.decimals, 1);
    EXPECT_EQ(x.ticks[3].label, "30.0");
    EXPECT_EQ(x.ticks[10].label, "100.0");
    // Truncated, not rounded: 0.29 of three ticks at 1 decimal reads 0.2.
    EXPECT_EQ(AxisLabel(0.29, 1), "0.2");
    EXPECT_EQ(AxisLabel(-0.29, 1), "-0.2");
    // Noise just under a tick value is the tick value; a real difference is not.
    EXPECT_EQ(AxisLabel(1.0999999999999999, 2), "1.10");
    EXPECT_EQ(AxisLabel(1.0999, 2), "1.09");
    // A value just below zero never reads "-0.0".
    EXPECT_EQ(AxisLabel(-2e-16, 1), "0.0");
    EXPECT_EQ(AxisLabel(-0.04, 1), "0.0");
}

// The area is 59 pixels wide, one short of a full 60 pixel division. The count stays at 1 instead
// of dropping to 0, so both ends still get a tick.
TEST(AxisLayout, NarrowAxisGetsOneDivisionLabelledAtBothEnds) {
    const AxisLayout x = LayoutXAxis(PixelRect{50, 30, 109, 200}, 0, 0.8);
    EXPECT_EQ(x.divisions, 1);
    EXPECT_EQ(Labels(x), (std::vector<std::string>{"0.0", "0.8"}));
    EXPECT_EQ(Pixels(x), (std::vector<int32_t>{50, 109}));
}

TEST(AxisLayout, AxisUnder120PixelsShowsAValueBetweenItsEnds) {
    // A loop's volume axis in a small tiled window.
    const AxisLayout x = LayoutXAxis(PixelRect{50, 30, 135, 200}, 150, 300);
    EXPECT_EQ(Labels(x), (std::vector<std::string>{"150.0", "225.0", "300.0"}));
    EXPECT_EQ(LayoutXAxis(PixelRect{50, 30, 170, 200}, 150, 300).divisions, 2);
}

TEST(AxisLayout, TimeAxisTicksAtRoundTimesWhateverItsEnd) {
    struct Case {
        int32_t width; // of the view
        double end;    // s
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases = {
        // The default axis, a beat at 90/min, two at 140/min, in wide and small views.
        {790, 0.8, {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8"}},
        {790, 2.0 / 3, {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6"}},
        {300, 2.0 / 3, {"0.0", "0.2", "0.4", "0.6"}},
        {400, 2 * 60.0 / 140, {"0.0", "0.2", "0.4", "0.6", "0.8"}},
        {220, 0.8, {"0.0", "0.2", "0.4", "0.6", "0.8"}},
        // 119 pixels: a step of 0.5 leaves two ticks, 0.2 gives five 30 pixels apart.
        {214, 0.8, {"0.0", "0.2", "0.4", "0.6", "0.8"}},
        // Too narrow for three 24 pixels apart: the two it has.
        {150, 0.8, {"0.0", "0.5"}},
    };
    for (const Case& c : cases) {
        const AxisLayout x = LayoutTimeXAxis(PlotRectForClient(c.width, 300), 0, c.end);
        EXPECT_EQ(Labels(x), c.labels) << c.width << " " << c.end;
    }
}

// Equal ends give the same text at any number of decimals, and 1 to 1 + 1e-12 differs only far
// behind the point. The layout then reports kGeneralLabels and writes its labels as FormatGeneral
// does, while the 11 divisions stay.
TEST(AxisLayout, FlatOrHugeRangesEndTheDecimalSearchWithGeneralLabels) {
    struct Case {
        double a, b;
    };
    for (const Case c :
         {Case{5, 5}, Case{0, 0}, Case{1e12, 2e12}, Case{-3e9, 3e9}, Case{1, 1 + 1e-12}}) {
        const AxisLayout x = LayoutXAxis(kDefaultView, c.a, c.b);
        EXPECT_EQ(x.decimals, kGeneralLabels) << c.a << " " << c.b;
        ASSERT_EQ(x.ticks.size(), 12u);
        EXPECT_EQ(x.ticks[0].label, FormatGeneral(c.a));
    }
    // Nine decimals are still told apart.
    EXPECT_EQ(LayoutXAxis(PixelRect{0, 0, 60, 10}, 0, 1e-9).decimals, 9);
}

TEST(AxisLayout, EmptyPlotAreaHasNoTicks) {
    // A view smaller than the margins.
    for (const PixelRect r :
         {PlotRectForClient(100, 40), PlotRectForClient(130, 60), PlotRectForClient(0, 0)}) {
        // The margins take 50 + 80 pixels across and 30 + 30 down, so a 130 by 60 view leaves
        // exactly zero width and height. That counts as empty, just like the negative sizes of the
        // smaller views.
        EXPECT_TRUE(LayoutXAxis(r, 0, 0.8).ticks.empty());
        EXPECT_TRUE(LayoutYAxis(r, 0, 160).ticks.empty());
    }
}
