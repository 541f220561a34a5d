#include "SweepExport.h"

#include "graph/CGraphListCtrl.h"
#include "plot/PlotQuantity.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

PlotQuantity Quantity(uint32_t type) {
    PlotQuantity quantity{};
    GetPlotQuantity(type, quantity);
    return quantity;
}

// A field as a spreadsheet reads it back: quoted where it holds a comma or a quote.
QString Field(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))) {
        return text;
    }
    return QLatin1Char('"') + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString Number(double value) {
    // The shortest text that reads back as the same number.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString SweepCsv(const std::vector<CurveTrace>& traces, uint32_t xType, uint32_t yType) {
    const PlotQuantity x = Quantity(xType);
    const PlotQuantity y = Quantity(yType);
    const QString xLabel = QString::fromLatin1(x.label);
    const QString yLabel = QString::fromLatin1(y.label);
    QStringList lines;
    QStringList heading;
    size_t longest = 0;
    for (const CurveTrace& trace : traces) {
        const QString name = CGraphListCtrl::CurveName(xType, yType, trace.xIndex, trace.yIndex);
        if (xType != plot_type::Time) {
            heading << Field(name + QLatin1Char(' ') + xLabel);
        }
        heading << Field(name + QLatin1Char(' ') + yLabel);
        longest = std::max(longest, trace.points.size());
    }
    // The curves of a time plot are sampled at the same steps: one time column for all.
    const bool timePlot = xType == plot_type::Time && !traces.empty();
    if (timePlot) {
        heading.prepend(Field(xLabel));
    }
    lines << heading.join(QLatin1Char(','));
    for (size_t i = 0; i < longest; ++i) {
        QStringList fields;
        if (timePlot) {
            const std::vector<TracePoint>& first = traces.front().points;
            fields << (i < first.size() ? Number(first[i].x * x.factor) : QString());
        }
        for (const CurveTrace& trace : traces) {
            const bool has = i < trace.points.size();
            if (!timePlot) {
                fields << (has ? Number(trace.points[i].x * x.factor) : QString());
            }
            fields << (has ? Number(trace.points[i].y * y.factor) : QString());
        }
        lines << fields.join(QLatin1Char(','));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
