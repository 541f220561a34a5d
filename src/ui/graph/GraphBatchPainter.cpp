#include "GraphBatchPainter.h"

#include "common/ColorRef.h"
#include "graph/ColorGridMessages.h"
#include "plot/PlotGeometry.h"
#include "plot/PlotQuantity.h"

#include <algorithm>

namespace {

// Writes pixels inside a clip rectangle and remembers what it touched.
class PixelWriter {
public:
    PixelWriter(QImage& image, const PixelRect& area)
        : m_image(image),
          m_clip(QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1))
                     .intersected(image.rect())) {}

    bool Inside(int32_t x, int32_t y) const { return m_clip.contains(x, y); }

    void Set(int32_t x, int32_t y, QRgb color) {
        if (!Inside(x, y)) {
            return;
        }
        reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = color;
        m_dirty |= QRect(x, y, 1, 1);
    }

    // The column x from the top of the clip to its bottom.
    void Column(int32_t x, QRgb color) {
        if (x < m_clip.left() || x > m_clip.right()) {
            return;
        }
        for (int y = m_clip.top(); y <= m_clip.bottom(); ++y) {
            reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = color;
        }
        m_dirty |= QRect(x, m_clip.top(), 1, m_clip.height());
    }

    // Columns from..to, both included, clipped.
    void Columns(int64_t from, int64_t to, QRgb color) {
        from = std::max<int64_t>(from, m_clip.left());
        to = std::min<int64_t>(to, m_clip.right());
        for (int64_t x = from; x <= to; ++x) {
            Column(static_cast<int32_t>(x), color);
        }
    }

    // The rectangle with both corners included, in either order.
    void Fill(const PixelRect& r, QRgb color) {
        // Both corners belong to the square, whichever way round they are.
        const QRect rect = QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                                 QPoint(std::max(r.left, r.right), std::max(r.top, r.bottom)))
                               .intersected(m_clip);
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            std::fill(line + rect.left(), line + rect.right() + 1, color);
        }
        m_dirty |= rect;
    }

    QRect Dirty() const { return m_dirty; }

private:
    QImage& m_image;
    QRect m_clip;
    QRect m_dirty;
};

QRgb CurveRgb(const GraphCurve& curve, const GraphColors& colors) {
    const uint32_t color = CurveColor(curve);
    // The picker's default box draws in the foreground colour, always visible.
    if (color == kDefaultBoxColor) {
        return colors.foreground;
    }
    return ToQColor(color).rgb();
}

bool Drawn(const GraphCurve& curve) {
    return curve.ready[0].x != -1;
}

// The sweep enters column x: every column between the last one erased and x is erased
// once, those a wide step skipped included, so the previous trace never shows through and
// several points in one column all stay.
void EnterColumn(PixelWriter& pixels, SweepState& sweep, int32_t x, QRgb background,
                 const PixelRect& r) {
    if (x < sweep.erasedColumn) {
        // The sweep has started again at the left edge.
        sweep.erasedColumn = r.left - 1;
    }
    if (x > sweep.erasedColumn) {
        pixels.Columns(static_cast<int64_t>(sweep.erasedColumn) + 1, x, background);
        sweep.erasedColumn = std::min(x, r.right);
    }
}

} // namespace

BatchResult DrawGraphBatch(QImage& image, GraphPlot& plot, int count, const GraphColors& colors,
                           SweepState& sweep) {
    BatchResult result;
    const auto first = std::find_if(plot.curves.begin(), plot.curves.end(), Drawn);
    if (first == plot.curves.end() || count <= 0) {
        return result;
    }
    result.hasCurves = true;
    count = std::min(count, kGraphPointSlots);
    const PixelRect& r = plot.plotRect;
    PixelWriter pixels(image, r);
    const bool timePlot = plot.xType == plot_type::Time;
    int32_t lastX = 0;
    bool anySet = false;
    for (int k = 0; k < count; ++k) {
        const auto slot = static_cast<size_t>(k);
        if (timePlot) {
            EnterColumn(pixels, sweep, first->ready[slot].x, colors.background, r);
        }
        for (const GraphCurve& curve : plot.curves) {
            if (!Drawn(curve)) {
                continue;
            }
            const GraphPoint p = curve.ready[slot];
            if (pixels.Inside(p.x, p.y)) {
                pixels.Set(p.x, p.y, CurveRgb(curve, colors));
                lastX = p.x;
                anySet = true;
            }
        }
    }
    if (timePlot) {
        if (anySet && lastX < r.right && pixels.Inside(lastX + 1, r.top)) {
            pixels.Column(lastX + 1, colors.cursor);
        }
    } else if (count >= 2) {
        for (GraphCurve& curve : plot.curves) {
            if (Drawn(curve) && pixels.Inside(curve.marker.left, curve.marker.top)) {
                pixels.Fill(curve.marker, colors.background);
            }
        }
        for (GraphCurve& curve : plot.curves) {
            if (!Drawn(curve)) {
                continue;
            }
            const GraphPoint p = curve.ready[static_cast<size_t>(count - 2)];
            const GraphPoint q = curve.ready[static_cast<size_t>(count - 1)];
            // Only a point inside the area has neighbours that fit 32 bits.
            if (!InPlotArea(r, q.x, q.y)) {
                curve.marker = PixelRect{};
                continue;
            }
            curve.marker = MarkerRect(p, q);
            if (pixels.Inside(curve.marker.left, curve.marker.top)) {
                pixels.Fill(curve.marker, colors.foreground);
            }
        }
    }
    result.dirty = pixels.Dirty();
    return result;
}
