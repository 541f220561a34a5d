#pragma once
// The per-cycle clinical indices, in the clinical units they are shown in.

#include "Topology.h"

#include <array>

struct HemodynamicIndices {
    double BSA = 0;                              // m2
    std::array<double, kCompartmentCount> SV{};  // ml
    std::array<double, kCompartmentCount> EF{};  // %
    std::array<double, kCompartmentCount> CO{};  // l/min
    std::array<double, kCompartmentCount> SVI{}; // ml/m2
    std::array<double, kCompartmentCount> COI{}; // l/min m2
    std::array<double, 4> MeanP{};               // torr: RA, LA, Ao, Pa
    std::array<double, 2> VR{};                  // dyn s/cm5: pulmonary, systemic
    std::array<double, 2> SW{};                  // g m: right, left ventricle
    std::array<double, 2> SWI{};                 // g m/m2
    std::array<double, 2> VRI{};                 // dyn s/cm5 m2
};
