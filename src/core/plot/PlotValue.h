#pragma once
// The current value of a plotted quantity and its place in a plot's pixel area. Called by
// the worker, with the plot's lock held, for every curve in every pass.

#include "GraphPlot.h"
#include "PlotSource.h"

#include <cstdint>

// The value in model units of quantity type `type` at `index` (a compartment, a
// connection or a chamber's compartment). Time is beats * cyclePeriod + tInCycle; a
// chamber quantity at an index that is no chamber, or an unknown type, is 0.
double GetPlotValue(const GraphPlot& plot, const PlotSource& source, uint32_t type, int32_t index);

// The column (row) of plotRect at which the plot's x (y) quantity at xIndex (yIndex)
// lies: xMin at left, xMax at right, yMax at top, yMin at bottom, cut toward zero and not
// clamped to the area.
int32_t MapToPixelX(const GraphPlot& plot, const PlotSource& source, int32_t xIndex);
int32_t MapToPixelY(const GraphPlot& plot, const PlotSource& source, int32_t yIndex);
