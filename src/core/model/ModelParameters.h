#pragma once
// The parameter and state blocks of the circulation, held in SI units.

#include "Topology.h"

#include <array>
#include <cstdint>

// Every editable parameter of the circulation, in declaration order. Indices follow the
// connection and slot ids of Topology.h.
struct ModelParameters {
    std::array<double, 3> FlowArea;      // m2, by cannula: connections 15, 16, 24
    std::array<double, 14> C;            // m3/Pa, by elastic slot
    std::array<double, 14> VU;           // m3, by elastic slot
    std::array<double, 23> R;            // Pa*s/m3, connections 0..16, then resistance::
    std::array<double, 8> L;             // Pa*s2/m3, by inertial slot
    std::array<double, 2> InertiaCoef;   // by outflow tract: connections 1, 7
    std::array<double, 2> ViscosityCoef; // by viscous wall: compartments Pa, Ao
    std::array<double, 4> ValveTime;     // s, by valve
    std::array<double, 4> Incompetence;  // fraction 0..1, by valve
    std::array<int32_t, 3> Activate; // 0 rotation pump, 1 Saa-Sv shunt, 2 dialysis; nonzero = on
    int32_t Speed;                   // rot/min, rotation pump
    double PAmpl;                    // mmHg, dialysis pump
    double DialysisPeriod;           // s
    double Frequency;                // beats per minute, despite its "[1/s]" label
    double Consistency;              // kg/m3
    double Weight;                   // kg
    double Height;                   // cm
};

// One state of the circulation. The integrated part is V and the inertial flows of F;
// everything else is derived or bookkeeping.
struct ModelState {
    int32_t StepInCycle = 0;
    double Time = 0;           // s within the cycle, StepInCycle * Dt of the last evaluation
    double CycleStartTime = 0; // s, total simulated time at which this cycle began
    double AvDelay = 0;
    double AvDelayLead = 0;
    double EjectionTime = 0;
    double CycleLength = 0;
    std::array<double, kConnectionCount> F{};  // m3/s
    std::array<double, kCompartmentCount> V{}; // m3
    std::array<double, kCompartmentCount> Vmin{};
    std::array<double, kCompartmentCount> Vmax{};
    std::array<double, kCompartmentCount> P{}; // Pa
    std::array<double, kCompartmentCount> Pmin{};
    std::array<double, kCompartmentCount> Pmax{};
};

// Start values of the per-cycle extreme trackers.
inline constexpr double kExtremeMinStart = 1.7976931348623157e308;
inline constexpr double kExtremeMaxStart = 2.2250738585072014e-308;
