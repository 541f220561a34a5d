#include "GraphBatchPainter.h"

#include "common/ColorRef.h"
#include "graph/ColorGridMessages.h"
#include "plot/PlotGeometry.h"
#include "plot/PlotQuantity.h"

#include <algorithm>

namespace {

// The sweep erases a few columns at a time, down the whole plot: a call to memmove for each
// scan line's few pixels would cost more than the copy.
void CopyPixels(const QRgb* from, QRgb* to, int count) {
    if (count > 4) {
        std::copy(from, from + count, to);
        return;
    }
    for (int i = 0; i < count; ++i) {
        to[i] = from[i];
    }
}

// Writes pixels inside a clip rectangle and remembers what it touched.
class PixelWriter {
public:
    // The image's pixels are taken once: every scan line looked up by the image would check
    // again that it is not shared.
    PixelWriter(QImage& image, const PixelRect& area, const QImage* backdrop)
        : m_bits(image.bits()), m_stride(image.bytesPerLine()),
          m_backdrop(backdrop != nullptr && backdrop->size() == image.size() &&
                             backdrop->format() == image.format()
                         ? backdrop->constBits()
                         : nullptr),
          m_backdropStride(backdrop != nullptr ? backdrop->bytesPerLine() : 0),
          m_clip(QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1))
                     .intersected(image.rect())) {}

    bool Inside(int32_t x, int32_t y) const { return m_clip.contains(x, y); }

    void Set(int32_t x, int32_t y, QRgb color) {
        if (!Inside(x, y)) {
            return;
        }
        Line(y)[x] = color;
        m_dirty |= QRect(x, y, 1, 1);
    }

    // The square of side `width` centred on (x, y), clipped.
    void Dot(int32_t x, int32_t y, int width, QRgb color) {
        if (width <= 1) {
            Set(x, y, color);
            return;
        }
        const int half = width / 2;
        Fill(PixelRect{x - half, y - half, x + half, y + half}, color);
    }

    // The column x from the top of the clip to its bottom.
    void Column(int32_t x, QRgb color) {
        if (x < m_clip.left() || x > m_clip.right()) {
            return;
        }
        for (int y = m_clip.top(); y <= m_clip.bottom(); ++y) {
            Line(y)[x] = color;
        }
        m_dirty |= QRect(x, m_clip.top(), 1, m_clip.height());
    }

    // Columns from..to, both included, clipped, erased: the backdrop's pixels, or the
    // background. Row after row, so that each scan line is touched once for all of them.
    void EraseColumns(int64_t from, int64_t to, QRgb background) {
        from = std::max<int64_t>(from, m_clip.left());
        to = std::min<int64_t>(to, m_clip.right());
        if (from > to) {
            return;
        }
        Erase(PixelRect{static_cast<int32_t>(from), m_clip.top(), static_cast<int32_t>(to),
                        m_clip.bottom()},
              background);
    }

    // The rectangle with both corners included, in either order.
    void Fill(const PixelRect& r, QRgb color) {
        // Both corners belong to the square, whichever way round they are.
        const QRect rect = QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                                 QPoint(std::max(r.left, r.right), std::max(r.top, r.bottom)))
                               .intersected(m_clip);
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            QRgb* line = Line(y);
            std::fill(line + rect.left(), line + rect.right() + 1, color);
        }
        m_dirty |= rect;
    }

    // The rectangle erased: the backdrop's pixels, or the background.
    void Erase(const PixelRect& r, QRgb background) {
        if (m_backdrop == nullptr) {
            Fill(r, background);
            return;
        }
        const QRect rect = QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                                 QPoint(std::max(r.left, r.right), std::max(r.top, r.bottom)))
                               .intersected(m_clip);
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            CopyPixels(BackdropLine(y) + rect.left(), Line(y) + rect.left(), rect.width());
        }
        m_dirty |= rect;
    }

    // The pixels of the rectangle (both corners included, either order) inside the clip.
    CoveredPixels Save(const PixelRect& r) const {
        CoveredPixels covered;
        covered.rect = QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                             QPoint(std::max(r.left, r.right), std::max(r.top, r.bottom)))
                           .intersected(m_clip);
        covered.pixels.reserve(static_cast<size_t>(std::max(0, covered.rect.width())) *
                               static_cast<size_t>(std::max(0, covered.rect.height())));
        for (int y = covered.rect.top(); y <= covered.rect.bottom(); ++y) {
            const QRgb* line = Line(y);
            covered.pixels.insert(covered.pixels.end(), line + covered.rect.left(),
                                  line + covered.rect.right() + 1);
        }
        return covered;
    }

    void Restore(const CoveredPixels& covered) {
        const QRect rect = covered.rect.intersected(m_clip);
        if (rect != covered.rect) {
            return; // saved under another clip: not this image's
        }
        const QRgb* from = covered.pixels.data();
        for (int y = rect.top(); y <= rect.bottom(); ++y, from += rect.width()) {
            CopyPixels(from, Line(y) + rect.left(), rect.width());
        }
        m_dirty |= rect;
    }

    QRect Dirty() const { return m_dirty; }

private:
    QRgb* Line(int y) const { return reinterpret_cast<QRgb*>(m_bits + y * m_stride); }
    const QRgb* BackdropLine(int y) const {
        return reinterpret_cast<const QRgb*>(m_backdrop + y * m_backdropStride);
    }

    uchar* m_bits;
    qsizetype m_stride;
    const uchar* m_backdrop;
    qsizetype m_backdropStride;
    QRect m_clip;
    QRect m_dirty;
};

bool Drawn(const GraphCurve& curve) {
    return curve.ready[0].x != -1;
}

// The sweep enters the columns of the points from slot `begin` on: every column between
// the last one erased and a point's is erased once, those a wide step skipped included, so
// the previous trace never shows through and several points in one column all stay. With
// thick points the sweep erases `ahead` columns past a point, so that it never takes the
// right half of a point it has just drawn. The points up to the next start at the left
// edge only ever erase columns right of those drawn before them, so their columns are
// erased at once, before they are drawn; returns the slot of that next start, or count.
int EnterColumns(PixelWriter& pixels, SweepState& sweep, const GraphCurve& first, int begin,
                 int count, int32_t ahead, QRgb background, const PixelRect& r) {
    int32_t erased = sweep.erasedColumn;
    int64_t from = 0;
    int64_t to = -1;
    bool erases = false;
    int k = begin;
    for (; k < count; ++k) {
        const int32_t x = first.ready[static_cast<size_t>(k)].x;
        const int32_t reach = x > INT32_MAX - ahead ? INT32_MAX : x + ahead;
        if (reach < erased) {
            if (k > begin) {
                break;
            }
            // The sweep has started again at the left edge.
            erased = r.left - 1;
        }
        if (reach > erased) {
            if (!erases) {
                from = static_cast<int64_t>(erased) + 1;
                erases = true;
            }
            to = reach;
            erased = std::min(reach, r.right);
        }
    }
    if (erases) {
        pixels.EraseColumns(from, to, background);
    }
    sweep.erasedColumn = erased;
    return k;
}

} // namespace

QRgb CurveRgb(uint32_t color, const GraphColors& colors) {
    // The picker's default box draws in the foreground colour, always visible.
    if (color == kDefaultBoxColor) {
        return colors.foreground;
    }
    return ToQColor(color).rgb();
}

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
    PixelWriter pixels(image, r, colors.backdrop);
    const bool timePlot = plot.xType == plot_type::Time;
    const int width = std::max(colors.lineWidth, 1);
    const int32_t half = width / 2;
    int32_t lastX = 0;
    bool anySet = false;
    if (!timePlot && count >= 2) {
        // The markers of the batch before give back what they covered, the last drawn
        // first where two overlap, before the new points are drawn.
        for (auto covered = sweep.markers.rbegin(); covered != sweep.markers.rend(); ++covered) {
            pixels.Restore(*covered);
        }
        sweep.markers.clear();
    }
    for (int begin = 0; begin < count;) {
        const int end =
            timePlot ? EnterColumns(pixels, sweep, *first, begin, count, half, colors.background, r)
                     : count;
        for (int k = begin; k < end; ++k) {
            for (const GraphCurve& curve : plot.curves) {
                if (!Drawn(curve)) {
                    continue;
                }
                const GraphPoint p = curve.ready[static_cast<size_t>(k)];
                if (pixels.Inside(p.x, p.y)) {
                    pixels.Dot(p.x, p.y, width, CurveRgb(CurveColor(curve), colors));
                    lastX = p.x;
                    anySet = true;
                }
            }
        }
        begin = end;
    }
    if (timePlot) {
        const int32_t cursor = lastX + half + 1;
        if (anySet && lastX < r.right && pixels.Inside(cursor, r.top)) {
            pixels.Column(cursor, colors.cursor);
        }
    } else if (count >= 2) {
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
                sweep.markers.push_back(pixels.Save(curve.marker));
                pixels.Fill(curve.marker, colors.foreground);
            }
        }
    }
    result.dirty = pixels.Dirty();
    return result;
}
