#include "SweepExport.h"

#include "graph/CGraphListCtrl.h"
#include "plot/PlotQuantity.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <functional>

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

namespace {

// The columns of one set of traces: a time plot's time column (one for all its curves,
// which are sampled at the same steps) and a y column per curve, a phase plot's x and y
// column per curve; `prefix` starts every heading.
struct Columns {
    QStringList headings;
    std::vector<std::function<QString(size_t)>> fields;
    size_t rows = 0;
};

void AddColumns(Columns& columns, const std::vector<CurveTrace>& traces, uint32_t xType,
                uint32_t yType, const QString& prefix) {
    if (traces.empty()) {
        return;
    }
    const PlotQuantity x = Quantity(xType);
    const PlotQuantity y = Quantity(yType);
    const QString xLabel = QString::fromLatin1(x.label);
    const QString yLabel = QString::fromLatin1(y.label);
    const auto value = [](const std::vector<TracePoint>& points, size_t row, bool xValue,
                          double factor) {
        if (row >= points.size()) {
            return QString();
        }
        return Number((xValue ? points[row].x : points[row].y) * factor);
    };
    const bool timePlot = xType == plot_type::Time;
    if (timePlot) {
        columns.headings << Field(prefix + xLabel);
        const std::vector<TracePoint>& first = traces.front().points;
        columns.fields.push_back(
            [&first, value, f = x.factor](size_t row) { return value(first, row, true, f); });
    }
    for (const CurveTrace& trace : traces) {
        const QString name =
            prefix + CGraphListCtrl::CurveName(xType, yType, trace.xIndex, trace.yIndex);
        const std::vector<TracePoint>& points = trace.points;
        if (!timePlot) {
            columns.headings << Field(name + QLatin1Char(' ') + xLabel);
            columns.fields.push_back(
                [&points, value, f = x.factor](size_t row) { return value(points, row, true, f); });
        }
        columns.headings << Field(name + QLatin1Char(' ') + yLabel);
        columns.fields.push_back(
            [&points, value, f = y.factor](size_t row) { return value(points, row, false, f); });
        columns.rows = std::max(columns.rows, points.size());
    }
}

} // namespace

QString SweepCsv(const std::vector<CurveTrace>& traces, const std::vector<CurveTrace>& reference,
                 uint32_t xType, uint32_t yType) {
    Columns columns;
    AddColumns(columns, traces, xType, yType, QString());
    AddColumns(columns, reference, xType, yType, QStringLiteral("Reference "));
    QStringList lines;
    lines << columns.headings.join(QLatin1Char(','));
    for (size_t row = 0; row < columns.rows; ++row) {
        QStringList fields;
        for (const auto& field : columns.fields) {
            fields << field(row);
        }
        lines << fields.join(QLatin1Char(','));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
