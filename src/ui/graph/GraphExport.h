#pragma once
// A graph view written out. The figure: the axes, the legend, the reference and the last
// whole sweep's curves as lines (each run of a curve inside the plot one polyline), without
// the sweep's cursor, on white where asked; as a PNG file at the screen's pixels times the
// scale, or as an SVG drawing (a path ending in ".svg"). The values: the last whole sweep's
// and the reference's as a CSV table (SweepCsv). Every file is written whole or not at
// all: false, the file that was there left as it was, when it cannot be. And the commands
// of the view's menu that ask where, and say so when a file could not be written.

#include "graph/ImageExportDialog.h"

#include <QImage>
#include <QString>

class CGrafView;

QImage GraphFigure(const CGrafView& view, const ImageExport& options);
bool SaveGraphImage(const CGrafView& view, const QString& path, const ImageExport& options);
// False also when the view has no whole sweep yet.
bool SaveGraphData(const CGrafView& view, const QString& path);

// "Save Image...": the options (as last chosen in this run), then the file.
void AskToSaveGraphImage(CGrafView& view);
// "Save Data...".
void AskToSaveGraphData(CGrafView& view);
