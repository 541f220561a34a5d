#pragma once
// The per-cycle report of the Python module: one fixed record per completed heart cycle,
// with the fields of the runner's JSONL report in its order and units, laid out so that
// a NumPy structured array can use the records as they are.

#include "model/Topology.h"
#include "study/CycleRecord.h"

#include <array>
#include <cstdint>

struct CycleRow {
    int64_t cycle; // counted from 1 over the patient's life in this process
    double start;  // s
    int64_t steps;
    std::array<char32_t, 8> valves;             // "sealed" or "step-end", as NumPy's <U8
    double step;                                // s
    std::array<double, kCompartmentCount> Pmin; // Pa
    std::array<double, kCompartmentCount> Pmax;
    std::array<double, kCompartmentCount> Vmin; // m3
    std::array<double, kCompartmentCount> Vmax;
    double BSA; // the indices in the units the model computes them in
    std::array<double, kCompartmentCount> SV;
    std::array<double, kCompartmentCount> EF;
    std::array<double, kCompartmentCount> CO;
    std::array<double, kCompartmentCount> SVI;
    std::array<double, kCompartmentCount> COI;
    std::array<double, 4> MeanP;
    std::array<double, 2> VR;
    std::array<double, 2> SW;
    std::array<double, 2> SWI;
    std::array<double, 2> VRI;
    std::array<double, kCompartmentCount> endV; // m3
    std::array<double, kConnectionCount> endF;  // m3/s
    // The measured flows of the cycle, in the report's clinical units.
    std::array<double, kConnectionCount> Fmean;          // l/min
    std::array<double, kCompartmentCount> Pmean;         // mmHg
    std::array<double, kValveCount> backward;            // ml per beat
    std::array<double, kValveCount> forward;             // ml per beat
    std::array<double, kValveCount> regurgitantFraction; // %
    double forwardCO;                                    // l/min
    std::array<double, 2> forwardSV;                     // ml per beat, RV and LV
    std::array<double, 2> forwardOutput;                 // l/min
    std::array<double, 2> forwardVR;                     // dyn s/cm5, pulmonary and systemic
};

// Every field is eight bytes wide: the record has no padding.
inline constexpr int kCycleRowFields =
    3 + 4 + 1 + 4 * kCompartmentCount + 1 + 5 * kCompartmentCount + 4 + 4 * 2 + kCompartmentCount +
    kConnectionCount + kConnectionCount + kCompartmentCount + 3 * kValveCount + 1 + 3 * 2;
static_assert(sizeof(CycleRow) == 8 * kCycleRowFields);

// The record of a completed cycle; cycleOffset is the cycles the patient ran before.
CycleRow MakeCycleRow(const CycleRecord& record, int64_t cycleOffset);
