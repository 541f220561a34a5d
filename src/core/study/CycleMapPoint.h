#pragma once
// The continuous state of a patient at a cycle start, as one point of the cycle map: the
// twenty volumes, the eight inertial flows and each chamber's six gates, membrane
// potential and calcium, each divided by its natural size (1 ml, 1 ml/s, 1e-3 for a gate,
// 1 mV, 1e-7 mol/l) so that a difference of 1 weighs alike in every one. The valves and
// the simulated time are not part of it: they stay as the last cycle left them.

#include "model/PatientModel.h"

#include <array>

inline constexpr int kMembraneMapValues = 8; // gates m, h, j, d, f, x1, Vm, CCa
inline constexpr int kCycleMapValues = kCompartmentCount + kInertialCount + 4 * kMembraneMapValues;

using CycleMapPoint = std::array<double, kCycleMapValues>;

// The patient's continuous state, scaled.
CycleMapPoint ReadCycleMapPoint(const PatientModel& patient);

// Moves the patient's continuous state from `from` (what ReadCycleMapPoint read from it)
// to `to`: only values that differ change, so a compartment a device leaves still keeps
// its volume to the bit. The total blood volume stays what it was: the volumes that
// moved take back whatever rounding the move left in their sum, each in proportion to
// its move.
void MoveCycleMapPoint(PatientModel& patient, const CycleMapPoint& from, const CycleMapPoint& to);

// The sum of the twenty volumes, m3.
double TotalBloodVolume(const CCirculationModel& model);

// Euclidean length of a - b.
double CycleMapDistance(const CycleMapPoint& a, const CycleMapPoint& b);

bool IsFinitePoint(const CycleMapPoint& point);
