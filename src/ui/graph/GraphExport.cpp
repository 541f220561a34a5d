/*
 * Renders a graph view off screen through its PaintFigure, or turns its last whole sweep into
 * text, and hands the bytes to SaveSafely. The two Ask functions obtain a path, call the matching
 * Save function and warn when it returns false; a cancelled dialog ends them silently. The path's
 * suffix alone decides between SVG and PNG, so ChosenPath completes it before SaveGraphImage looks
 * at it.
 */
#include "GraphExport.h"

#include "graph/CGrafView.h"
#include "graph/SafeSave.h"
#include "graph/SweepExport.h"
#include "plot/GraphPlot.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace {

bool SaveSvg(const CGrafView& view, const QString& path, const ImageExport& options) {
    return SaveSafely(path, [&](QIODevice& file) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        // One drawing unit is one logical pixel of the view. The scale option is not used here,
        // since lines have no fixed resolution.
        svg.setSize(view.size());
        svg.setViewBox(view.rect());
        svg.setTitle(view.windowTitle());
        QPainter painter;
        if (!painter.begin(&svg)) {
            return false;
        }
        view.PaintFigure(painter, options.whiteBackground);
        // The generator writes its document to the device when painting ends, so this must happen
        // before the callback returns, and its result counts towards success.
        return painter.end();
    });
}

// The path the user chose, with the suffix of the type picked where it has none.
QString ChosenPath(QWidget* parent, const QString& caption, const QString& proposal,
                   const QStringList& filters, const QStringList& suffixes) {
    QString filter = filters.front();
    QString path = QFileDialog::getSaveFileName(parent, caption, proposal,
                                                filters.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty()) {
        return path;
    }
    // Any known suffix is kept, even against the filter picked: "a.svg" under the PNG filter stays
    // an SVG drawing.
    for (const QString& suffix : suffixes) {
        if (path.endsWith(suffix, Qt::CaseInsensitive)) {
            return path;
        }
    }
    // A filter that is not in the list gives index -1 and counts as the first. "plot" with the
    // second filter picked becomes "plot.svg".
    const qsizetype picked = std::max<qsizetype>(0, filters.indexOf(filter));
    return path + suffixes[std::min(picked, suffixes.size() - 1)];
}

} // namespace

QImage GraphFigure(const CGrafView& view, const ImageExport& options) {
    // At the screen's pixels times the scale, in the view's own coordinates.
    const double ratio = view.PixelRatio() * std::max(1, options.scale);
    // Rounded to whole pixels: a view 401 wide at ratio 1.25 and scale 2 gives 1002.5, so 1003.
    QImage image(QSize(static_cast<int>(std::lround(view.width() * ratio)),
                       static_cast<int>(std::lround(view.height() * ratio))),
                 QImage::Format_RGB32);
    // Set before the painter begins, so that PaintFigure can keep to logical coordinates at any
    // scale.
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    view.PaintFigure(painter, options.whiteBackground);
    return image;
}

bool SaveGraphImage(const CGrafView& view, const QString& path, const ImageExport& options) {
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        return SaveSvg(view, path, options);
    }
    const QImage image = GraphFigure(view, options);
    return SaveSafely(path, [&image](QIODevice& file) { return image.save(&file, "PNG"); });
}

bool SaveGraphData(const CGrafView& view, const QString& path) {
    const GraphPlot* plot = view.Plot();
    if (plot == nullptr || !view.Record().HasWholeSweep()) {
        return false;
    }
    const QByteArray text =
        SweepCsv(view.Record().LastWhole(), view.Reference(), plot->xType, plot->yType).toUtf8();
    // A short write counts as a failure too.
    return SaveSafely(path, [&text](QIODevice& file) { return file.write(text) == text.size(); });
}

void AskToSaveGraphImage(CGrafView& view) {
    // What the user chose last in this run.
    static ImageExport chosen;
    ImageExportDialog options(chosen, &view);
    if (options.exec() != QDialog::Accepted) {
        return;
    }
    // Kept as soon as the options are accepted, even if the file dialog is then cancelled.
    chosen = options.Chosen();
    const QString path =
        ChosenPath(&view, QStringLiteral("Save Image"), QStringLiteral("graph.png"),
                   {QStringLiteral("PNG images (*.png)"), QStringLiteral("SVG drawings (*.svg)")},
                   {QStringLiteral(".png"), QStringLiteral(".svg")});
    if (!path.isEmpty() && !SaveGraphImage(view, path, chosen)) {
        QMessageBox::warning(&view, QStringLiteral("Quorvan"),
                             QStringLiteral("The image could not be saved to %1; a file "
                                            "that was there is as it was.")
                                 .arg(path));
    }
}

void AskToSaveGraphData(CGrafView& view) {
    const QString path =
        ChosenPath(&view, QStringLiteral("Save Data"), QStringLiteral("graph.csv"),
                   {QStringLiteral("CSV tables (*.csv)")}, {QStringLiteral(".csv")});
    if (!path.isEmpty() && !SaveGraphData(view, path)) {
        QMessageBox::warning(&view, QStringLiteral("Quorvan"),
                             QStringLiteral("The values could not be saved to %1; a file "
                                            "that was there is as it was.")
                                 .arg(path));
    }
}
