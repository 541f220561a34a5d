#pragma once
// What can be seen from a patient's parameters before it runs to make its values stop
// being finite, so that a run warns beforehand and a run that does stop says why:
// - a step too long for the stiffest part of the circulation: the fourth-order
//   Runge-Kutta step is stable only while the step times the rate of the fastest mode
//   (decay or oscillation) stays below about 2.78;
// - a rotary pump without a stable operating point: at some speeds the pump's
//   characteristic, a cubic in the speed through four measured curves, never falls to
//   zero flow and rises again with the head, so the pump becomes a negative resistance
//   that empties its inlet.
// Values the parameters cannot hold at all (a patient file may hold them) are told when
// the file opens, and named again as a cause when the values stop being finite.

#include "model/PatientModel.h"

#include <string>
#include <vector>

struct RunHazard {
    std::string key;  // the same for the same cause ("step", "pump", "limits")
    std::string text; // one line for the user
};

// The RK4 step's stability bound: |step * rate| of the fastest mode, on the negative real
// axis 2.785, on the imaginary axis 2.828; the smaller one for either.
inline constexpr double kRungeKuttaBound = 2.78;

// The fastest mode of the circulation, estimated from each compartment's compliance and
// the resistances, inertances and wall viscosity of its connections (at the volumes of
// State, for the vessels whose conductance grows with their filling).
struct StiffestMode {
    double rate = 0;   // 1/s
    std::string where; // "the Aorta (C[4] = 5e-10 m3/Pa with its wall viscosity ...)"
};
StiffestMode FindStiffestMode(const PatientModel& patient);

// The pump at this speed: empty when its characteristic falls to zero flow at some head;
// otherwise why it has no stable operating point.
std::string PumpWithoutOperatingPoint(int32_t speed);

// Every cause a run of the patient with its Active parameters and a step of `step`
// seconds could meet, in the order above; none for a sound patient. Before a run, the
// step the run will take (the run sets Model.Dt when it enters its loop); after, Model.Dt.
std::vector<RunHazard> FindRunHazards(const PatientModel& patient, double step);

// Why the patient's values are no longer finite, as the end of "no longer finite from
// cycle N on: ...": the hazards' texts and the Active values outside their hard limits;
// empty when none of them is seen.
std::string NonFiniteCause(const PatientModel& patient, const std::vector<RunHazard>& hazards);

// What a cycle that is no longer finite means, where no cause is seen.
inline constexpr const char* kNoFiniteValues = "its extremes and indices are not numbers";
