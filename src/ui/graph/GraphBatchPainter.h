#pragma once
// Draws one batch of a graph window's curves into the window's image: a time plot as a
// monitor sweep that erases each column once as the trace enters it and shows a red
// cursor just ahead of the newest point; a phase plot as dots with a small square on the
// newest point of every curve. Every pixel written is clipped to the plot area and the
// image; erasing restores the backdrop where there is one, and a marker gives back the
// pixels it covered.

#include "plot/GraphPlot.h"

#include <QImage>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <vector>

struct GraphColors {
    QRgb background = 0;
    QRgb foreground = 0;
    QRgb cursor = 0;
    // What an erased pixel gets back: the background, or where there is one the pixel of
    // this image of the same size (the reference curves and the zero line behind the live
    // ones).
    const QImage* backdrop = nullptr;
    // The side of the square each point is drawn as: 1, or 3 on a classroom display.
    int lineWidth = 1;
};

// What a phase plot's marker covers: the part of its square inside the plot and the
// pixels that were there.
struct CoveredPixels {
    QRect rect;
    std::vector<QRgb> pixels;
};

// Where a time plot's sweep stands: the rightmost column it has erased since it last
// started at the left edge. And what a phase plot's markers cover on this image, put back
// before the next batch is drawn, so that the curve they lay on stays whole; none on a
// fresh image, which has no markers.
struct SweepState {
    int32_t erasedColumn = INT32_MIN;
    std::vector<CoveredPixels> markers;
};

struct BatchResult {
    bool hasCurves = false; // false: no curve had a first point, nothing was drawn
    QRect dirty;            // what changed in the image
};

// The colour a curve of colour `color` (0x00BBGGRR) draws in: the picker's default box in
// the foreground colour.
QRgb CurveRgb(uint32_t color, const GraphColors& colors);

// Draws the first `count` points of every curve's ready area. The ready areas are the
// view's between the batch message and the drawn event, so they are read without the lock;
// the markers are the view's alone.
BatchResult DrawGraphBatch(QImage& image, GraphPlot& plot, int count, const GraphColors& colors,
                           SweepState& sweep);
