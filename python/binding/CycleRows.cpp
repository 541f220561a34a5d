/*
 * Flattens the record of one finished heart cycle into the fixed row that NumPy reads. The record
 * itself gives the cycle, start and steps, its patient's model gives the scheme, step, extremes,
 * indices and end state, and its measured part gives the flows. When the record is marked not
 * finite, a second pass overwrites the extremes, indices and measured values with NaN, while the
 * cycle's identity, scheme, step, endV and endF keep what was copied.
 */
#include "CycleRows.h"

#include <limits>

CycleRow MakeCycleRow(const CycleRecord& record, int64_t cycleOffset) {
    const CCirculationModel& m = record.patient.Model;
    const HemodynamicIndices& h = m.Indices;
    CycleRow row;
    // An offset of 10 and a record cycle of 3 give row cycle 13.
    row.cycle = cycleOffset + record.cycle;
    row.start = record.start;
    row.steps = record.steps;
    // The zeros matter: "sealed" fills six of the eight characters, and NumPy drops the two
    // trailing zeros when it reads the text.
    row.valves = {};
    const char* valves = ValveSchemeName(m.Valves);
    for (size_t i = 0; valves[i] != '\0' && i < row.valves.size(); ++i) {
        row.valves[i] = static_cast<char32_t>(valves[i]);
    }
    row.step = m.Dt;
    row.Pmin = m.State.Pmin;
    row.Pmax = m.State.Pmax;
    row.Vmin = m.State.Vmin;
    row.Vmax = m.State.Vmax;
    row.BSA = h.BSA;
    row.SV = h.SV;
    row.EF = h.EF;
    row.CO = h.CO;
    row.SVI = h.SVI;
    row.COI = h.COI;
    row.MeanP = h.MeanP;
    row.VR = h.VR;
    row.SW = h.SW;
    row.SWI = h.SWI;
    row.VRI = h.VRI;
    row.endV = m.State.V;
    row.endF = m.State.F;
    row.Fmean = record.measured.Fmean;
    row.Pmean = record.measured.Pmean;
    row.backward = record.measured.backward;
    row.forward = record.measured.forward;
    row.regurgitantFraction = record.measured.regurgitantFraction;
    row.forwardCO = record.measured.forwardCO;
    row.forwardSV = record.measured.forwardSV;
    row.forwardOutput = record.measured.forwardOutput;
    row.forwardVR = record.measured.forwardVR;
    if (!record.finite) {
        // As the runner's report: a cycle that gave no numbers has no extremes or indices.
        constexpr double none = std::numeric_limits<double>::quiet_NaN();
        for (auto* values : {&row.Pmin, &row.Pmax, &row.Vmin, &row.Vmax, &row.SV, &row.EF, &row.CO,
                             &row.SVI, &row.COI}) {
            values->fill(none);
        }
        row.BSA = none;
        for (auto* values : {&row.VR, &row.SW, &row.SWI, &row.VRI}) {
            values->fill(none);
        }
        row.MeanP.fill(none);
        row.Fmean.fill(none);
        row.Pmean.fill(none);
        row.backward.fill(none);
        row.forward.fill(none);
        row.regurgitantFraction.fill(none);
        row.forwardCO = none;
        for (auto* values : {&row.forwardSV, &row.forwardOutput, &row.forwardVR}) {
            values->fill(none);
        }
    }
    return row;
}
