#pragma once
// One completed heart cycle of a batch run, as its reports and the Python module read it.

#include "CycleWarnings.h"
#include "model/PatientModel.h"
#include "run/MeasuredFlows.h"

#include <cstdint>
#include <vector>

struct CycleRecord {
    int cycle;     // counted from 1
    double start;  // CycleStartTime of the cycle, s
    int64_t steps; // steps the cycle took
    // The cycle gave numbers (CycleStayedFinite); when not, its extremes and indices are
    // reported as not a number, never as the values their trackers start from.
    bool finite;
    const PatientModel&
        patient;            // extremes of the cycle, its indices, the state after its last step
    MeasuredFlows measured; // the cycle's time averages and backward volumes
    std::vector<CycleWarning> warnings; // where it left what the model can represent
};
