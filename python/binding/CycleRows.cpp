#include "CycleRows.h"

CycleRow MakeCycleRow(const CycleRecord& record, int64_t cycleOffset) {
    const CCirculationModel& m = record.patient.Model;
    const HemodynamicIndices& h = m.Indices;
    CycleRow row;
    row.cycle = cycleOffset + record.cycle;
    row.start = record.start;
    row.steps = record.steps;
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
    return row;
}
