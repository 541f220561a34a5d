#pragma once
// The legend of a graph window: the names of its curves in their colours, the reference
// last, in a box in the corner of the plot that the curves cross least. Where the names
// would cover too much of a small plot it gives the model's short ones ("LV", "LV->Ao")
// and "Reference"; where even those would, none. The view owns it
// and makes it anew when the curves, their colours or the reference change; it is drawn
// once into an image of its own, which the view lays over its curves at every paint.

#include "graph/GraphBatchPainter.h"
#include "plot/PlotGeometry.h"
#include "plot/PlotMapping.h"
#include "plot/SweepRecord.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;
struct GraphPlot;

struct GraphLegendEntry {
    QString name;
    QRgb color = 0;
};

// What a legend is made from: the view's plot, colours and curves as they stand.
struct LegendScene {
    const GraphPlot* plot = nullptr; // none: no legend
    const GraphColors& colors;
    const std::vector<CurveTrace>& lastWhole;
    const std::vector<CurveTrace>& reference;
    const QString& referenceName;
    QFont font;
    // The plot's area in the view's coordinates, and the ranges the view's image shows.
    PixelRect area;
    AxisRanges ranges;
    // Image pixels per view coordinate.
    double ratio = 1;
};

class GraphLegend {
public:
    // The names and colours of the plot's curves that have points, and of the reference;
    // the short names where asked.
    static std::vector<GraphLegendEntry>
    Entries(const GraphPlot* plot, const std::vector<CurveTrace>& reference,
            const QString& referenceName, const GraphColors& colors, bool shortNames = false);
    // The entries in a box of the view's coordinates: a swatch and the name in its colour.
    static void Draw(QPainter& painter, const QRect& box,
                     const std::vector<GraphLegendEntry>& entries, const QFont& font,
                     const GraphColors& colors);

    // Whether the legend is to be made anew: it no longer names the plot's curves in their
    // colours, or a whole sweep has come in since it was last asked (`wholeSweeps`, the
    // whole sweeps recorded so far), which may have crossed its corner.
    bool Outdated(const GraphPlot* plot, const std::vector<CurveTrace>& reference,
                  const GraphColors& colors, uint64_t wholeSweeps);
    // The entries, box and image anew.
    void Refresh(const LegendScene& scene);

    const std::vector<GraphLegendEntry>& Shown() const { return m_entries; }
    // Whether it shows the short names.
    bool ShortNames() const { return m_shortNames; }
    // In the view's coordinates; empty where the plot is too small for a legend.
    const QRect& Rect() const { return m_rect; }
    // The legend at the screen's resolution, transparent around the box; null when none.
    const QImage& Image() const { return m_image; }

private:
    // What the legend was made from, an entry per named curve and one for the reference,
    // to tell a change cheaply.
    struct Source {
        uint32_t xType = 0;
        uint32_t yType = 0;
        int32_t xIndex = 0;
        int32_t yIndex = 0;
        QRgb color = 0;
        bool reference = false;
        bool operator==(const Source&) const = default;
    };
    static void CollectSources(const GraphPlot* plot, const std::vector<CurveTrace>& reference,
                               const GraphColors& colors, std::vector<Source>& into);
    // The box for the entries in the corner the curves cross least.
    QRect Place(const LegendScene& scene) const;

    std::vector<GraphLegendEntry> m_entries;
    std::vector<Source> m_source;
    std::vector<Source> m_scratch;
    QRect m_rect;
    QImage m_image;
    bool m_shortNames = false;
    // The whole sweeps recorded when the legend was last asked whether it is outdated.
    uint64_t m_sweeps = 0;
};
