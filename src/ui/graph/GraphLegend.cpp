/*
 * Builds the legend of a graph window as a small image: it gathers names and colours from the
 * plot's curves and the reference, puts a box in the plot corner with the fewest trace points, and
 * draws that box once. Outdated is the cheap test made between rebuilds, and Refresh is the
 * rebuild. Outdated stores the new sweep count itself but leaves the list of sources to Refresh,
 * so a true answer should be followed by a Refresh. Entries and CollectSources must pick curves by
 * the same rule, or changes would go unnoticed.
 */
#include "GraphLegend.h"

#include "graph/CGraphListCtrl.h"
#include "graph/GraphPaint.h"
#include "model/Topology.h"
#include "plot/GraphPlot.h"
#include "plot/PlotQuantity.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The model's short name of a compartment or a connection ("LV", "LV->Ao").
QString ShortName(uint32_t type, int32_t index) {
    // Time has no compartment to name, and a type or index out of range gives an empty name
    // instead of a read outside the name tables.
    if (type == plot_type::Time || type >= plot_type::Count || index < 0) {
        return {};
    }
    if (type == plot_type::F) {
        return index < kConnectionCount ? QString::fromLatin1(ConnectionShortNames[index])
                                        : QString();
    }
    return index < kCompartmentCount ? QString::fromLatin1(CompartmentShortNames[index])
                                     : QString();
}

// Both axes are named only where they differ: "LV" against "LV" gives "LV", while x "LV" and y
// "Ao" give "LV/Ao".
QString ShortCurveName(uint32_t xType, uint32_t yType, int32_t xIndex, int32_t yIndex) {
    const QString y = ShortName(yType, yIndex);
    if (xType == plot_type::Time) {
        return y;
    }
    const QString x = ShortName(xType, xIndex);
    return x == y ? y : x + QStringLiteral("/") + y;
}

} // namespace

std::vector<GraphLegendEntry> GraphLegend::Entries(const GraphPlot* plot,
                                                   const std::vector<CurveTrace>& reference,
                                                   const QString& referenceName,
                                                   const GraphColors& colors, bool shortNames) {
    std::vector<GraphLegendEntry> legend;
    if (plot == nullptr) {
        return legend;
    }
    // The window's own thread alone changes the curves.
    for (const GraphCurve& curve : plot->curves) {
        const uint32_t color = CurveColor(curve);
        if (color == kNoPointsColor) {
            continue;
        }
        legend.push_back(GraphLegendEntry{
            shortNames
                ? ShortCurveName(plot->xType, plot->yType, curve.xIndex, curve.yIndex)
                : CGraphListCtrl::CurveName(plot->xType, plot->yType, curve.xIndex, curve.yIndex),
            CurveRgb(color, colors)});
    }
    // The whole reference shares one row, in the muted colour of its first curve.
    if (!reference.empty()) {
        legend.push_back(GraphLegendEntry{
            shortNames || referenceName.isEmpty() ? QStringLiteral("Reference") : referenceName,
            Muted(CurveRgb(reference.front().color, colors))});
    }
    return legend;
}

void GraphLegend::CollectSources(const GraphPlot* plot, const std::vector<CurveTrace>& reference,
                                 const GraphColors& colors, std::vector<Source>& into) {
    into.clear();
    if (plot == nullptr) {
        return;
    }
    for (const GraphCurve& curve : plot->curves) {
        if (const uint32_t color = CurveColor(curve); color != kNoPointsColor) {
            into.push_back(Source{plot->xType, plot->yType, curve.xIndex, curve.yIndex,
                                  CurveRgb(color, colors)});
        }
    }
    if (!reference.empty()) {
        Source source;
        source.reference = true;
        source.color = Muted(CurveRgb(reference.front().color, colors));
        into.push_back(source);
    }
}

// Compares only the sources and the sweep count. A change of the plot's area, ranges, font or
// pixel ratio needs a Refresh of its own.
bool GraphLegend::Outdated(const GraphPlot* plot, const std::vector<CurveTrace>& reference,
                           const GraphColors& colors, uint64_t wholeSweeps) {
    // Asked at every batch: into a list that keeps its room, without building the names.
    CollectSources(plot, reference, colors, m_scratch);
    // The sweep count matters even when the curves are the same, because a new sweep may cross
    // other corners and move the box.
    if (m_scratch == m_source && wholeSweeps == m_sweeps) {
        return false;
    }
    m_sweeps = wholeSweeps;
    return true;
}

void GraphLegend::Refresh(const LegendScene& scene) {
    // Reset before Place, which reads it to decide how much of the plot the box may take.
    m_shortNames = false;
    m_entries = Entries(scene.plot, scene.reference, scene.referenceName, scene.colors);
    // Stored even when no box fits, so that Outdated does not ask for the same failed rebuild at
    // every batch.
    CollectSources(scene.plot, scene.reference, scene.colors, m_source);
    m_rect = Place(scene);
    // The full names did not fit, so the short ones get a second try. If they fail too, the
    // rectangle stays empty and there is no image.
    if (m_rect.isEmpty() && !m_entries.empty()) {
        m_shortNames = true;
        m_entries = Entries(scene.plot, scene.reference, scene.referenceName, scene.colors, true);
        m_rect = Place(scene);
    }
    m_image = QImage();
    if (m_rect.isEmpty()) {
        return;
    }
    // Drawn once at the screen's resolution: shaping its text at every paint of the sweep
    // below it would cost more than the sweep.
    m_image = QImage(QSize(static_cast<int>(std::ceil(m_rect.width() * scene.ratio)),
                           static_cast<int>(std::ceil(m_rect.height() * scene.ratio))),
                     QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(scene.ratio);
    m_image.fill(Qt::transparent);
    QPainter painter(&m_image);
    // Draw works in the view's coordinates; the shift brings the box's corner to the image's
    // origin.
    painter.translate(-m_rect.topLeft());
    Draw(painter, m_rect, m_entries, scene.font, scene.colors);
}

QRect GraphLegend::Place(const LegendScene& scene) const {
    if (m_entries.empty() || scene.plot == nullptr) {
        return {};
    }
    const QFontMetrics metrics(scene.font);
    int textWidth = 0;
    for (const GraphLegendEntry& entry : m_entries) {
        textWidth = std::max(textWidth, metrics.horizontalAdvance(entry.name));
    }
    const int swatch = metrics.height();
    // The 12 is three gaps of 4: left of the swatch, between swatch and text, and right of the
    // text. Draw uses the same gaps, so change both together. Three names at most 60 wide in a
    // font 16 high need 88 by 56.
    const int width = textWidth + swatch + 12;
    const int height = static_cast<int>(m_entries.size()) * metrics.height() + 8;
    const PixelRect& r = scene.area;
    // In a plot too small for it the legend would hide the curves and the axes: none. The
    // short names, a small box, may take a little more of it.
    const int share = m_shortNames ? 3 : 2;
    const int whole = share + 1;
    // Full names may take two thirds of each side, short ones three quarters. In a plot 120 wide
    // that is 80 or 90, so a box 88 wide passes only with short names.
    if (width > (r.right - r.left) * share / whole || height > (r.bottom - r.top) * share / whole) {
        return {};
    }
    // In the corner of the plot that the last sweep and the reference cross least, the top
    // right where they leave several alike.
    const QRect corners[] = {QRect(r.right - width - 4, r.top + 4, width, height),
                             QRect(r.left + 4, r.top + 4, width, height),
                             QRect(r.right - width - 4, r.bottom - height - 4, width, height),
                             QRect(r.left + 4, r.bottom - height - 4, width, height)};
    const PlotMapping to{r, scene.ranges};
    const auto crossings = [&](const QRect& box) {
        // The margin of 4 also counts points that would pass close by the box.
        const QRectF area = QRectF(box).adjusted(-4, -4, 4, 4);
        size_t n = 0;
        for (const std::vector<CurveTrace>* traces : {&scene.lastWhole, &scene.reference}) {
            for (const CurveTrace& trace : *traces) {
                // Points are counted, not the lines between them, so a densely sampled stretch
                // weighs more.
                for (const TracePoint& p : trace.points) {
                    n += area.contains(QPointF(to.ColumnAt(p.x), to.RowAt(p.y))) ? 1 : 0;
                }
            }
        }
        return n;
    };
    const QRect* best = &corners[0];
    size_t fewest = crossings(corners[0]);
    for (const QRect& corner : corners) {
        // The strict comparison keeps the earlier corner on a tie, so the order of the array is
        // the order of preference: counts of 5, 2, 2 and 7 choose the top left.
        if (const size_t n = crossings(corner); n < fewest) {
            fewest = n;
            best = &corner;
        }
    }
    return *best;
}

void GraphLegend::Draw(QPainter& painter, const QRect& box,
                       const std::vector<GraphLegendEntry>& entries, const QFont& font,
                       const GraphColors& colors) {
    if (box.isEmpty()) {
        return;
    }
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setPen(QColor(Muted(colors.foreground)));
    painter.setBrush(QColor(colors.background));
    // An outline one pixel wide reaches one pixel past the rectangle's width and height, so both
    // are reduced to stay inside the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    int top = box.top() + 4;
    const int swatch = metrics.height();
    for (const GraphLegendEntry& entry : entries) {
        const int middle = top + metrics.height() / 2;
        // The bar is two pixels thicker than the curve's line and centred on the row: width 1
        // covers middle - 1 to middle + 1, width 3 covers middle - 2 to middle + 2.
        painter.fillRect(
            QRect(box.left() + 4, middle - 1 - colors.lineWidth / 2, swatch, colors.lineWidth + 2),
            QColor(entry.color));
        painter.setPen(QColor(entry.color));
        TextAt(painter, box.left() + 8 + swatch, top, entry.name);
        // The same row height as Place reckoned with, so the last row ends 4 pixels above the
        // box's lower edge.
        top += metrics.height();
    }
}
