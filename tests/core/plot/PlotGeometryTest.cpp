// The plot area of a graph view, the values its pixels stand for, zooming and the marker.

#include "plot/PlotGeometry.h"
#include "model/PatientModel.h"
#include "plot/PlotQuantity.h"
#include "plot/PlotValue.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The ranges stay in the model's units; a displayed value is one of them times the quantity's
// factor. The plot area comes from the view's size, so the expected pixels below hold for 790 by
// 400 only.
GraphPlot DefaultPlot(uint32_t xType, uint32_t yType, int width = 790, int height = 400) {
    GraphPlot plot;
    PlotQuantity x{};
    PlotQuantity y{};
    GetPlotQuantity(xType, x);
    GetPlotQuantity(yType, y);
    plot.xType = xType;
    plot.yType = yType;
    plot.xMin = x.defaultMin;
    plot.xMax = x.defaultMax;
    plot.yMin = y.defaultMin;
    plot.yMax = y.defaultMax;
    plot.plotRect = PlotRectForClient(width, height);
    return plot;
}

// Filled by position: swapping two of these doubles would still compile.
AxisRanges RangesOf(const GraphPlot& plot) {
    return AxisRanges{plot.xMin, plot.xMax, plot.yMin, plot.yMax};
}

// Displayed units per model unit, so dividing a displayed value by it gives what the model stores.
double Factor(uint32_t type) {
    PlotQuantity q{};
    GetPlotQuantity(type, q);
    return q.factor;
}

} // namespace

// The area is half open: its left and top edges belong to it, its right and bottom ones do not. It
// is 660 pixels wide and 340 high, the sizes the mapping and zoom tests reckon with. A width of 95
// leaves nothing between the left margin of 50 and the right one of 45.
TEST(PlotGeometry, PlotAreaOfA790By400View) {
    const PixelRect r = PlotRectForClient(790, 400);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right, 710);
    EXPECT_EQ(r.bottom, 370);
    EXPECT_TRUE(InPlotArea(r, 50, 30));
    EXPECT_FALSE(InPlotArea(r, 710, 30));
    EXPECT_FALSE(InPlotArea(r, 50, 370));
    EXPECT_FALSE(InPlotArea(r, 49, 200));
    EXPECT_FALSE(IsEmptyArea(r));
    EXPECT_TRUE(IsEmptyArea(PlotRectForClient(95, 400)));
    // A small view's right margin shrinks with it, to 45 pixels.
    EXPECT_EQ(PlotRectForClient(400, 300).right, 320);
    // The right margin is 80 pixels at width 400 and 60 at 300, a fifth of each. A fifth of 200
    // would be 40, so the least margin of 45 applies.
    EXPECT_EQ(PlotRectForClient(300, 300).right, 240);
    EXPECT_EQ(PlotRectForClient(200, 300).right, 155);
}

// Both values lie halfway along their axes: 50 + 660 / 2 = 380 across and 370 - 340 / 2 = 200
// down, since pixel rows grow downwards while values grow upwards.
TEST(PlotGeometry, TimeAndPressureMapToTheirPixelsAndBack) {
    const GraphPlot plot = DefaultPlot(plot_type::Time, plot_type::P);
    auto patient = std::make_unique<PatientModel>();
    patient->Model.State.P[compartment::LV] = 80 / Factor(plot_type::P);
    const PlotSource source{patient.get(), 0.8, 0.4};
    EXPECT_EQ(MapToPixelX(plot, source, 0), 380);
    EXPECT_EQ(MapToPixelY(plot, source, compartment::LV), 200);
    // The way back gives displayed units, so pressure passes its factor and time passes 1.
    EXPECT_NEAR(PointerValueX(plot.plotRect, RangesOf(plot), 380, 1), 0.4, 1e-12);
    EXPECT_NEAR(PointerValueY(plot.plotRect, RangesOf(plot), 200, Factor(plot_type::P)), 80, 1e-9);
}

// The three drags span the same rectangle from different corners. Row 250 is 120 pixels above the
// bottom, 160 * 120 / 340 = 56.4706, and row 50 is 320 above it, 150.5882. The shown ends are both
// cut down to three decimals, as 0.43636 to 0.436.
TEST(PlotGeometry, ZoomRectangleGivesTheSameRangesDraggedEitherWay) {
    const GraphPlot plot = DefaultPlot(plot_type::Time, plot_type::P);
    const double fx = 1;
    const double fy = Factor(plot_type::P);
    for (const auto& [start, end] : {std::pair{PixelPoint{110, 50}, PixelPoint{410, 250}},
                                     std::pair{PixelPoint{410, 250}, PixelPoint{110, 50}},
                                     std::pair{PixelPoint{110, 250}, PixelPoint{410, 50}}}) {
        const auto zoom = ZoomRanges(plot.plotRect, RangesOf(plot), fx, fy, start, end);
        ASSERT_TRUE(zoom);
        EXPECT_NEAR(zoom->xMin, 0.8 * 60 / 660, 1e-12);
        EXPECT_NEAR(zoom->xMax, 0.8 * 360 / 660, 1e-12);
        EXPECT_EQ(ShownZoomRange(zoom->xMin, zoom->xMax).min, 0.072);
        EXPECT_EQ(ShownZoomRange(zoom->xMin, zoom->xMax).max, 0.436);
        EXPECT_EQ(ShownZoomRange(zoom->yMin, zoom->yMax).min, 56.47);
        EXPECT_EQ(ShownZoomRange(zoom->yMin, zoom->yMax).max, 150.588);
    }
}

// The distance between the ends must exceed 10 pixels: 6 and 8 across and down make exactly 10 and
// fail, 7 and 8 make about 10.6 and pass. A drag without width or height fails however long it is,
// as its range would be empty.
TEST(PlotGeometry, SmallOrFlatDragsDoNotZoom) {
    const GraphPlot plot = DefaultPlot(plot_type::Time, plot_type::P);
    const AxisRanges ranges = RangesOf(plot);
    struct Case {
        PixelPoint start, end;
        bool zooms;
    };
    for (const Case& c : {Case{{100, 100}, {106, 108}, false}, // 10 pixels apart
                          Case{{100, 100}, {111, 100}, false}, // no height
                          Case{{100, 100}, {100, 300}, false}, // no width
                          Case{{100, 100}, {111, 101}, true},  // more than 10
                          Case{{100, 100}, {107, 108}, true}}) {
        EXPECT_EQ(ZoomRanges(plot.plotRect, ranges, 1, 1, c.start, c.end).has_value(), c.zooms)
            << c.end.x << "," << c.end.y;
    }
}

// Rounding down goes towards minus infinity, not towards zero, hence -0.073. Cutting both ends of
// 0.1231 to 0.1238 would give 0.123 twice, so there the upper end goes up to 0.124.
TEST(PlotGeometry, RoundingForTheFormKeepsANarrowRangeOpen) {
    EXPECT_EQ(RoundDown(56.470588, 3), 56.47);
    EXPECT_EQ(RoundDown(-0.0721, 3), -0.073);
    EXPECT_EQ(RoundUp(0.0721, 3), 0.073);
    const ShownRange narrow = ShownZoomRange(0.1231, 0.1238);
    EXPECT_EQ(narrow.min, 0.123);
    EXPECT_EQ(narrow.max, 0.124);
    const ShownRange wide = ShownZoomRange(0.1231, 0.5);
    EXPECT_EQ(wide.max, 0.5);
}

// The marker starts one pixel from the second point and reaches two further towards the first.
// Towards the left or top its left exceeds its right and its top its bottom, so code using the
// rectangle cannot assume ordered edges. An equal coordinate, as the 200 here, counts as the upper
// side.
TEST(PlotGeometry, MarkerLiesOnTheSideOfThePreviousPoint) {
    const PixelRect right = MarkerRect(GraphPoint{110, 210}, GraphPoint{100, 200});
    EXPECT_EQ(right.left, 101);
    EXPECT_EQ(right.top, 201);
    EXPECT_EQ(right.right, 103);
    EXPECT_EQ(right.bottom, 203);
    const PixelRect left = MarkerRect(GraphPoint{90, 200}, GraphPoint{100, 200});
    EXPECT_EQ(left.left, 99);
    EXPECT_EQ(left.top, 199);
    EXPECT_EQ(left.right, 97);
    EXPECT_EQ(left.bottom, 197);
}

// The expected limits are in displayed units, hence the factor; the tolerance absorbs the rounding
// of that conversion.
TEST(PlotGeometry, DefaultRangesPerType) {
    struct Case {
        uint32_t type;
        double min, max;
    };
    for (const Case& c : {Case{plot_type::Time, 0, 0.8}, Case{plot_type::P, 0, 160},
                          Case{plot_type::V, 20, 200}, Case{plot_type::F, -0.5, 1.2},
                          Case{plot_type::CCa, 0, 8}, Case{plot_type::INa, -20, 1}}) {
        PlotQuantity q{};
        ASSERT_TRUE(GetPlotQuantity(c.type, q));
        EXPECT_NEAR(q.defaultMin * q.factor, c.min, 1e-6) << c.type;
        EXPECT_NEAR(q.defaultMax * q.factor, c.max, 1e-6) << c.type;
    }
}
