#pragma once
// The step values of whole heart cycles, as the value files hold them but unthinned and
// unrounded, of every signal or of those chosen: one row per kept step (or per point of
// a time grid), the time columns and then the chosen columns of the ten files in their
// order (flows, volumes, pressures, then each membrane value of RA, RV, LA, LV).

#include "model/PatientModel.h"

#include <cstdint>
#include <string>
#include <vector>

// The time columns that lead every row: the total simulated time (the steps run times
// their length, so that it never runs backwards), the cycle (counted as the reports
// count it) and the time within that cycle.
inline constexpr int kTraceTimeColumns = 3;

// "<file>.<column>" for every column of every value file: "flow.LV->Ao", "volume.LV",
// "pressure.Ao", "Vm.RA", "cca.LV".
const std::vector<std::string>& SignalNames();
// "time", "cycle", "cycle_time", then SignalNames().
const std::vector<std::string>& TraceColumnNames();
int TraceColumnCount();

// The signals a trace keeps, by their index in SignalNames(), each multiplied by its
// scale (1: the model's units).
struct TraceSignals {
    std::vector<int> signals;
    std::vector<double> scales;

    static TraceSignals All();
};

// Where each signal of SignalNames() lives in the patient, which stays put while it runs.
std::vector<const double*> SignalSources(const PatientModel& patient);
