#pragma once
// Draws one batch of a graph window's curves into the window's image: a time plot as a
// monitor sweep that erases each column once as the trace enters it and shows a red
// cursor just ahead of the newest point; a phase plot as dots with a small square on the
// newest point of every curve. Every pixel written is clipped to the plot area and the
// image.

#include "plot/GraphPlot.h"

#include <QImage>
#include <QRect>
#include <QRgb>

#include <cstdint>

struct GraphColors {
    QRgb background = 0;
    QRgb foreground = 0;
    QRgb cursor = 0;
};

// Where a time plot's sweep stands: the rightmost column it has erased since it last
// started at the left edge.
struct SweepState {
    int32_t erasedColumn = INT32_MIN;
};

struct BatchResult {
    bool hasCurves = false; // false: no curve had a first point, nothing was drawn
    QRect dirty;            // what changed in the image
};

// Draws the first `count` points of every curve's ready area. The ready areas are the
// view's between the batch message and the drawn event, so they are read without the lock;
// the markers are the view's alone.
BatchResult DrawGraphBatch(QImage& image, GraphPlot& plot, int count, const GraphColors& colors,
                           SweepState& sweep);
