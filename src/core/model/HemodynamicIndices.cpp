/*
 * Derives the clinical figures from the volume and pressure extremes in State and the rate and
 * body size in Active. Volumes and mean pressures come first, since the resistances divide by
 * ventricular output and the stroke work multiplies stroke volume.
 */
#include "CCirculationModel.h"

#include <cmath>
#include <mutex>

using namespace compartment;

void CCirculationModel::ComputeHemodynamicIndices() {
    const std::lock_guard lock(CycleStartMutex);
    HemodynamicIndices& h = Indices;
    const ModelState& s = State;
    const double HR = Active.Frequency;

    // Du Bois, height in cm and weight in kg.
    h.BSA = 0.007184 * std::pow(Active.Height, 0.725) * std::pow(Active.Weight, 0.425);

    for (int i = 0; i < kCompartmentCount; ++i) {
        // Volumes are in m3: extremes of 120e-6 and 50e-6 give 70 ml, an EF of 58.3 % and, at a
        // rate of 70 per minute, 4.9 l/min.
        h.SV[i] = (s.Vmax[i] - s.Vmin[i]) * 1000000;
        h.EF[i] = (1 - s.Vmin[i] / s.Vmax[i]) * 100;
        h.CO[i] = HR * h.SV[i] * 0.001;
        h.SVI[i] = h.SV[i] / h.BSA;
        h.COI[i] = h.CO[i] / h.BSA;
    }

    // (2 diastolic + systolic) / 3, from Pa to torr.
    auto mean = [&s](int i) { return (2 * s.Pmin[i] + s.Pmax[i]) * 0.0025000000953674354; };
    namespace mp = mean_pressure;
    h.MeanP[mp::RA] = mean(RA);
    h.MeanP[mp::LA] = mean(LA);
    h.MeanP[mp::Ao] = mean(Ao);
    h.MeanP[mp::Pa] = mean(Pa);

    // torr min/l times 80 gives dyn s/cm5.
    namespace bed = vascular_bed;
    h.VR[bed::Pulmonary] = (h.MeanP[mp::Pa] - h.MeanP[mp::LA]) * 80 / h.CO[RV];
    h.VR[bed::Systemic] = (h.MeanP[mp::Ao] - h.MeanP[mp::RA]) * 80 / h.CO[LV];
    for (int k = 0; k < 2; ++k) {
        // Resistance is inverse to flow, so indexing multiplies by BSA where the flows are divided
        // by it.
        h.VRI[k] = h.VR[k] * h.BSA;
    }

    // torr ml times 0.0136 gives g m.
    h.SW[ventricle::RV] = (h.MeanP[mp::Pa] - h.MeanP[mp::RA]) * h.SV[RV] * 0.0136;
    h.SW[ventricle::LV] = (h.MeanP[mp::Ao] - h.MeanP[mp::LA]) * h.SV[LV] * 0.0136;
    for (int k = 0; k < 2; ++k) {
        h.SWI[k] = h.SW[k] / h.BSA;
    }
}
