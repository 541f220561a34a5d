// A hand-made batch drawn into a graph view's image: the sweep's erased columns and its
// cursor, the phase plot's marker, and points that lie outside the plot area.

#include "QtTestMain.h"

#include "graph/GraphBatchPainter.h"
#include "plot/PlotGeometry.h"
#include "plot/PlotQuantity.h"

#include <algorithm>
#include <climits>

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kOld = 0xFF00FFFF; // a trace left from the previous sweep
constexpr uint32_t kGreen = 0x00F000;

const GraphColors kColors{kBlack, kWhite, qRgb(240, 0, 0)};

GraphPlot Plot(uint32_t xType) {
    GraphPlot plot;
    plot.plotRect = PlotRectForClient(790, 400); // (50, 30, 710, 370)
    plot.xType = xType;
    plot.yType = plot_type::P;
    GraphCurve curve;
    curve.color = kGreen;
    plot.curves.push_back(curve);
    return plot;
}

void SetBatch(GraphCurve& curve, std::initializer_list<GraphPoint> points) {
    size_t i = 0;
    for (const GraphPoint& p : points) {
        curve.ready[i++] = p;
    }
}

int CountInColumn(const QImage& image, int x, QRgb color, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
        n += image.pixel(x, y) == color;
    }
    return n;
}

// The sweep as the trace enters one column after another: each point erases the columns
// from the last one erased up to its own (with `half` more of a thick point), and is then
// drawn; the cursor follows the batch's last point.
void ReferenceSweep(QImage& image, const GraphPlot& plot, int count, const GraphColors& colors,
                    SweepState& sweep) {
    const PixelRect& r = plot.plotRect;
    const QRect clip = QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    const int half = colors.lineWidth / 2;
    const auto set = [&](int64_t x, int64_t y, QRgb rgb) {
        if (clip.contains(static_cast<int>(x), static_cast<int>(y)) && x >= INT_MIN &&
            x <= INT_MAX && y >= INT_MIN && y <= INT_MAX) {
            image.setPixel(static_cast<int>(x), static_cast<int>(y), rgb);
        }
    };
    int32_t lastX = 0;
    bool anySet = false;
    for (int k = 0; k < count; ++k) {
        const int32_t x = plot.curves[0].ready[static_cast<size_t>(k)].x;
        const int64_t reach = std::min<int64_t>(static_cast<int64_t>(x) + half, INT_MAX);
        if (reach < sweep.erasedColumn) {
            sweep.erasedColumn = r.left - 1;
        }
        const int64_t from =
            std::max<int64_t>(static_cast<int64_t>(sweep.erasedColumn) + 1, clip.left());
        for (int64_t column = from; column <= reach && column <= clip.right(); ++column) {
            for (int y = clip.top(); y <= clip.bottom(); ++y) {
                const QRgb old = colors.backdrop != nullptr
                                     ? colors.backdrop->pixel(static_cast<int>(column), y)
                                     : colors.background;
                set(column, y, old);
            }
        }
        if (reach > sweep.erasedColumn) {
            sweep.erasedColumn = static_cast<int32_t>(std::min<int64_t>(reach, r.right));
        }
        for (const GraphCurve& curve : plot.curves) {
            const GraphPoint p = curve.ready[static_cast<size_t>(k)];
            if (!clip.contains(p.x, p.y)) {
                continue;
            }
            for (int64_t dx = -half; dx <= half; ++dx) {
                for (int64_t dy = -half; dy <= half; ++dy) {
                    set(p.x + dx, p.y + dy, CurveRgb(curve.color, colors));
                }
            }
            lastX = p.x;
            anySet = true;
        }
    }
    const int64_t cursor = static_cast<int64_t>(lastX) + half + 1;
    if (anySet && lastX < r.right && clip.contains(static_cast<int>(cursor), r.top)) {
        for (int y = clip.top(); y <= clip.bottom(); ++y) {
            set(cursor, y, colors.cursor);
        }
    }
}

} // namespace

class GraphBatchPainterTest : public QObject {
    Q_OBJECT

private slots:
    void timeBatchErasesEachColumnOnceAndShowsTheCursor();
    void wideStepErasesTheColumnsItSkips();
    void phaseBatchMovesTheMarker();
    void phaseMarkerGivesBackTheCurveItCoveredAndNoneOnAFreshImage();
    void pointsOutsideTheAreaAreNotDrawn();
    void batchWithoutCurvesDrawsNothing();
    void sweepDrawsWhatErasingColumnByColumnDraws();
};

void GraphBatchPainterTest::timeBatchErasesEachColumnOnceAndShowsTheCursor() {
    QImage image(790, 400, QImage::Format_RGB32);
    image.fill(kOld);
    GraphPlot plot = Plot(plot_type::Time);
    // Two points in column 100, then one per column up to 108.
    SetBatch(plot.curves[0], {{100, 200},
                              {100, 210},
                              {101, 201},
                              {102, 202},
                              {103, 203},
                              {104, 204},
                              {105, 205},
                              {106, 206},
                              {107, 207},
                              {108, 208}});
    // Mid-sweep: the columns up to 99 have been erased already.
    SweepState sweep;
    sweep.erasedColumn = 99;
    const BatchResult result = DrawGraphBatch(image, plot, 10, kColors, sweep);
    QVERIFY(result.hasCurves);
    const QRgb green = qRgb(0, 240, 0);
    // Both points of column 100 stay.
    QCOMPARE(image.pixel(100, 200), green);
    QCOMPARE(image.pixel(100, 210), green);
    QCOMPARE(CountInColumn(image, 100, kBlack, 30, 370), 340 - 2);
    for (int x = 101; x <= 108; ++x) {
        QCOMPARE(image.pixel(x, 200 + (x - 100)), green);
        QCOMPARE(CountInColumn(image, x, kBlack, 30, 370), 339);
    }
    // The red cursor just right of the newest point, over the whole plot height only.
    QCOMPARE(CountInColumn(image, 109, qRgb(240, 0, 0), 30, 370), 340);
    QCOMPARE(image.pixel(109, 29), kOld);
    QCOMPARE(image.pixel(109, 370), kOld);
    // Ahead of the cursor the old trace is still there, and so is everything left of it.
    QCOMPARE(CountInColumn(image, 110, kOld, 30, 370), 340);
    QCOMPARE(CountInColumn(image, 99, kOld, 30, 370), 340);
    QVERIFY(result.dirty.contains(QRect(100, 30, 10, 340)));
}

void GraphBatchPainterTest::wideStepErasesTheColumnsItSkips() {
    QImage image(790, 400, QImage::Format_RGB32);
    image.fill(kOld);
    GraphPlot plot = Plot(plot_type::Time);
    SweepState sweep;
    SetBatch(plot.curves[0], {{60, 100},
                              {70, 100},
                              {80, 100},
                              {90, 100},
                              {100, 100},
                              {110, 100},
                              {120, 100},
                              {130, 100},
                              {140, 100},
                              {150, 100}});
    DrawGraphBatch(image, plot, 10, kColors, sweep);
    // From the left edge to the newest point no column keeps the old trace.
    for (int x = 50; x <= 150; ++x) {
        QCOMPARE(CountInColumn(image, x, kOld, 30, 370), 0);
    }
    // The sweep starts again at the left edge: from there it erases anew.
    SetBatch(plot.curves[0], {{50, 120},
                              {52, 120},
                              {54, 120},
                              {56, 120},
                              {58, 120},
                              {60, 120},
                              {62, 120},
                              {64, 120},
                              {66, 120},
                              {68, 120}});
    image.fill(kOld);
    DrawGraphBatch(image, plot, 10, kColors, sweep);
    for (int x = 50; x <= 68; ++x) {
        QCOMPARE(CountInColumn(image, x, kOld, 30, 370), 0);
    }
    QCOMPARE(CountInColumn(image, 69, qRgb(240, 0, 0), 30, 370), 340);
    QCOMPARE(CountInColumn(image, 70, kOld, 30, 370), 340);
}

void GraphBatchPainterTest::phaseBatchMovesTheMarker() {
    QImage image(790, 400, QImage::Format_RGB32);
    image.fill(kBlack);
    GraphPlot plot = Plot(plot_type::V);
    SetBatch(plot.curves[0], {{300, 300},
                              {301, 300},
                              {302, 300},
                              {303, 300},
                              {304, 300},
                              {305, 300},
                              {306, 300},
                              {307, 300},
                              {308, 300},
                              {310, 310}});
    SweepState sweep;
    DrawGraphBatch(image, plot, 10, kColors, sweep);
    // The newest point came from the upper left: the square lies up and left of it.
    const PixelRect marker = plot.curves[0].marker;
    QCOMPARE(marker.left, 309);
    QCOMPARE(marker.top, 309);
    QCOMPARE(marker.right, 307);
    QCOMPARE(marker.bottom, 307);
    for (int x = 307; x <= 309; ++x) {
        for (int y = 307; y <= 309; ++y) {
            QCOMPARE(image.pixel(x, y), kWhite);
        }
    }
    QCOMPARE(image.pixel(310, 310), qRgb(0, 240, 0));
    QCOMPARE(image.pixel(306, 306), kBlack);
    // The next batch moves the square: the old one is filled with the background.
    SetBatch(plot.curves[0], {{400, 200},
                              {401, 200},
                              {402, 200},
                              {403, 200},
                              {404, 200},
                              {405, 200},
                              {406, 200},
                              {407, 200},
                              {409, 201},
                              {408, 200}});
    DrawGraphBatch(image, plot, 10, kColors, sweep);
    QCOMPARE(image.pixel(308, 308), kBlack);
    QCOMPARE(image.pixel(409, 201), kWhite); // the square right of and below 408, 200
    QCOMPARE(image.pixel(411, 203), kWhite);
}

void GraphBatchPainterTest::phaseMarkerGivesBackTheCurveItCoveredAndNoneOnAFreshImage() {
    QImage image(790, 400, QImage::Format_RGB32);
    image.fill(kBlack);
    GraphPlot plot = Plot(plot_type::V);
    const QRgb green = qRgb(0, 240, 0);
    // Down a diagonal: the square lies behind the newest point, on the points before it.
    SetBatch(plot.curves[0], {{300, 300},
                              {301, 301},
                              {302, 302},
                              {303, 303},
                              {304, 304},
                              {305, 305},
                              {306, 306},
                              {307, 307},
                              {308, 308},
                              {309, 309}});
    SweepState sweep;
    DrawGraphBatch(image, plot, 10, kColors, sweep);
    QCOMPARE(image.pixel(307, 307), kWhite);
    QCOMPARE(image.pixel(309, 309), green);
    const QImage curveOnly = [&] {
        QImage drawn(790, 400, QImage::Format_RGB32);
        drawn.fill(kBlack);
        for (int i = 0; i < 10; ++i) {
            drawn.setPixel(300 + i, 300 + i, green);
        }
        return drawn;
    }();
    // The next batch elsewhere: the square gone, the diagonal under it whole, no trail.
    const auto farBatch = [&plot] {
        SetBatch(plot.curves[0], {{500, 100},
                                  {501, 100},
                                  {502, 100},
                                  {503, 100},
                                  {504, 100},
                                  {505, 100},
                                  {506, 100},
                                  {507, 100},
                                  {508, 100},
                                  {509, 100}});
    };
    farBatch();
    DrawGraphBatch(image, plot, 10, kColors, sweep);
    QCOMPARE(image.copy(290, 290, 30, 30), curveOnly.copy(290, 290, 30, 30));
    // A fresh image (new ranges, Fit): the old square is no part of it and is not put back.
    image.fill(kBlack);
    sweep = SweepState{};
    SetBatch(plot.curves[0], {{306, 306},
                              {307, 307},
                              {308, 308},
                              {200, 200},
                              {201, 200},
                              {202, 200},
                              {203, 200},
                              {204, 200},
                              {205, 200},
                              {206, 200}});
    DrawGraphBatch(image, plot, 10, kColors, sweep);
    for (int i = 6; i <= 8; ++i) {
        QCOMPARE(image.pixel(300 + i, 300 + i), green);
    }
}

void GraphBatchPainterTest::pointsOutsideTheAreaAreNotDrawn() {
    QImage image(790, 400, QImage::Format_RGB32);
    image.fill(kBlack);
    const QImage before = image;
    for (const uint32_t type : {plot_type::Time, plot_type::V}) {
        GraphPlot plot = Plot(type);
        // Saturated pixels of values far off the ranges, and the area's own far edges.
        SetBatch(plot.curves[0], {{INT_MAX, INT_MIN},
                                  {INT_MIN, INT_MAX},
                                  {710, 200},
                                  {49, 200},
                                  {300, 370},
                                  {300, 29},
                                  {INT_MAX, 200},
                                  {200, INT_MIN},
                                  {INT_MIN, INT_MIN},
                                  {INT_MAX, INT_MAX}});
        SweepState sweep;
        const BatchResult result = DrawGraphBatch(image, plot, 10, kColors, sweep);
        QVERIFY(result.hasCurves);
        QCOMPARE(plot.curves[0].marker.left, 0);
    }
    // Only columns the sweep erased changed, and only to the background.
    QCOMPARE(image, before);
}

void GraphBatchPainterTest::batchWithoutCurvesDrawsNothing() {
    QImage image(790, 400, QImage::Format_RGB32);
    image.fill(kOld);
    GraphPlot plot = Plot(plot_type::Time);
    plot.curves[0].ready[0].x = -1;
    SweepState sweep;
    QVERIFY(!DrawGraphBatch(image, plot, 10, kColors, sweep).hasCurves);
    GraphPlot empty = Plot(plot_type::Time);
    empty.curves.clear();
    QVERIFY(!DrawGraphBatch(image, empty, 10, kColors, sweep).hasCurves);
    QCOMPARE(image.pixel(100, 100), kOld);
}

void GraphBatchPainterTest::sweepDrawsWhatErasingColumnByColumnDraws() {
    // Sweeps of three curves over many batches, with steps of every width, points that
    // stay in their column, restarts at the left edge inside a batch and points off the
    // area; thin and thick points, over the background and over a backdrop.
    QImage backdrop(790, 400, QImage::Format_RGB32);
    for (int y = 0; y < backdrop.height(); ++y) {
        for (int x = 0; x < backdrop.width(); ++x) {
            backdrop.setPixel(x, y, qRgb(x % 7 * 30, y % 5 * 40, 90));
        }
    }
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (const int lineWidth : {1, 3}) {
        for (const QImage* under :
             {static_cast<const QImage*>(nullptr), static_cast<const QImage*>(&backdrop)}) {
            GraphColors colors = kColors;
            colors.lineWidth = lineWidth;
            colors.backdrop = under;
            GraphPlot plot = Plot(plot_type::Time);
            plot.curves.resize(3);
            plot.curves[1].color = 0x0000F0;
            plot.curves[2].color = 0xF00000;
            QImage drawn(790, 400, QImage::Format_RGB32);
            drawn.fill(kOld);
            QImage expected = drawn;
            SweepState sweep;
            SweepState expectedSweep;
            int32_t x = 40;
            for (int batch = 0; batch < 400; ++batch) {
                for (int k = 0; k < 10; ++k) {
                    const uint32_t step = next(20);
                    x = step < 2    ? 40 + static_cast<int32_t>(next(30)) // a new sweep
                        : step < 8  ? x                                   // the same column
                        : step < 18 ? x + 1
                                    : x + static_cast<int32_t>(next(40)); // a wide step
                    for (GraphCurve& curve : plot.curves) {
                        const uint32_t where = next(50);
                        curve.ready[static_cast<size_t>(k)] =
                            GraphPoint{x, where == 0   ? INT_MIN
                                          : where == 1 ? 371
                                                       : 30 + static_cast<int32_t>(next(340))};
                    }
                }
                DrawGraphBatch(drawn, plot, 10, colors, sweep);
                ReferenceSweep(expected, plot, 10, colors, expectedSweep);
                QCOMPARE(sweep.erasedColumn, expectedSweep.erasedColumn);
                if (drawn != expected) {
                    QFAIL(qPrintable(QString("batch %1, width %2, %3 differs")
                                         .arg(batch)
                                         .arg(lineWidth)
                                         .arg(under != nullptr ? "backdrop" : "background")));
                }
            }
        }
    }
}

QUORVAN_QT_TEST_MAIN(GraphBatchPainterTest)
#include "GraphBatchPainterTest.moc"
