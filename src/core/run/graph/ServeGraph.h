#pragma once
// The worker's two jobs for one graph window: sampling its curves into the pending batch
// and handing a full batch to the view, once per pass; and moving a time plot's sweep
// on at the end of each heart cycle. What the worker says to the view about its batches,
// and when it waits for it, is ViewPacing's.

#include "GraphLink.h"
#include "plot/PlotSource.h"

#include <cstdint>

class RunGate;

// Samples every curve of the link's plot; once batchSize points are collected and the view
// has drawn the previous batch, moves them to the ready areas and posts WM_GRAPH_BATCH.
// While the view has not, the worker goes on collecting the next batches, and waits for it
// only where the pending area is full (HeldAt points): each batch holds the same points as
// where the worker waited for every one. The wait is outside the lock; gate, when given,
// counts the worker as held meanwhile.
void ServeGraph(GraphLink& link, const PlotSource& source, int32_t batchSize, RunGate* gate);

// The points pending where the worker waits for the view: as many whole batches as the
// pending area holds.
int32_t HeldAt(int32_t batchSize);

// What the end of a cycle tells a time plot: the cycle length of the cycle that has just
// ended and, when a new heart rate waits for the next cycle start, the new cycle length.
struct SweepChange {
    double period = 0;
    bool newRate = false;
    double newPeriod = 0; // the edited heart rate's cycle length, when newRate
};

// For a plot with time on an axis: one more beat, the time axis stretched to a new heart
// rate (and the view repainted), and the sweep restarted once the axis is full.
void UpdateSweep(GraphLink& link, const SweepChange& change);
