#pragma once
// Where a graph window's axes put their ticks and what the tick labels read. The x axis
// gets a division per 60 pixels of the plot area, the y axis one per 20; all labels of an
// axis share the decimals that tell its neighbouring tick values apart.

#include "GraphPlot.h"

#include <cstdint>
#include <string>
#include <vector>

struct AxisTick {
    int32_t pixel = 0; // column of an x tick, row of a y tick
    double value = 0;  // display units
    std::string label;
};

struct AxisLayout {
    int32_t divisions = 0;
    // Decimals of every label, or kGeneralLabels when no number of them up to
    // kMostAxisDecimals tells the ticks apart within 32 bits.
    int decimals = 0;
    std::vector<AxisTick> ticks; // none when the plot area is empty
};

inline constexpr int kGeneralLabels = -1;
inline constexpr int kMostAxisDecimals = 9;

// The x axis under r from a (left) to b (right), and the y axis beside r from b (top) down
// to a (bottom), in display units. An x axis narrower than 120 pixels gets a division per
// 40, so that it shows a value between its ends where it has the room.
AxisLayout LayoutXAxis(const PixelRect& r, double a, double b);
AxisLayout LayoutYAxis(const PixelRect& r, double a, double b);

// The decimals that tell every tick value of the run v0, v0 + step, ... (divisions + 2
// values) from its neighbour, or kGeneralLabels.
int AxisDecimals(double v0, double step, int32_t divisions);

// A tick label: v truncated to `decimals` decimals (FormatFixed), except that a scaled
// value within 1e-9 of an integer counts as that integer, so that rounding noise in the
// tick arithmetic never takes a digit off; "%.6g" for kGeneralLabels.
std::string AxisLabel(double v, int decimals);

// The classroom axes: ticks only on multiples of a round step (1, 2 or 5 times a power of
// ten) chosen so that a division is at least `pixelsPerDivision` long, each labelled with
// the decimals the step needs. The x axis runs from a (left) to b (right), the y axis from
// b (top) down to a (bottom), in display units.
AxisLayout LayoutRoundXAxis(const PixelRect& r, double a, double b, int32_t pixelsPerDivision);
AxisLayout LayoutRoundYAxis(const PixelRect& r, double a, double b, int32_t pixelsPerDivision);

// A time axis: ticks at round times whatever its end (the whole beats it holds seldom cut
// into equal divisions that read as round numbers: a beat at 90/min is 0.667 s), on the
// finest round step whose division is at least 60 pixels long; where that leaves fewer
// than three ticks, on the coarsest that gives more with divisions of 24 pixels or more.
AxisLayout LayoutTimeXAxis(const PixelRect& r, double a, double b);
