#pragma once
// The per-cycle clinical indices, in the clinical units they are shown in.

#include "Topology.h"

#include <array>

// Slots of MeanP: the pressures the resistances and the stroke work are taken between.
namespace mean_pressure {
inline constexpr int RA = 0;
inline constexpr int LA = 1;
inline constexpr int Ao = 2;
inline constexpr int Pa = 3;
} // namespace mean_pressure

// Slots of VR and VRI: the two vascular beds.
namespace vascular_bed {
inline constexpr int Pulmonary = 0;
inline constexpr int Systemic = 1;
} // namespace vascular_bed

// Slots of SW and SWI: the two ventricles.
namespace ventricle {
inline constexpr int RV = 0;
inline constexpr int LV = 1;
} // namespace ventricle

struct HemodynamicIndices {
    double BSA = 0;                              // m2
    std::array<double, kCompartmentCount> SV{};  // ml
    std::array<double, kCompartmentCount> EF{};  // %
    std::array<double, kCompartmentCount> CO{};  // l/min
    std::array<double, kCompartmentCount> SVI{}; // ml/m2
    std::array<double, kCompartmentCount> COI{}; // l/min m2
    std::array<double, 4> MeanP{};               // torr, by mean_pressure
    std::array<double, 2> VR{};                  // dyn s/cm5, by vascular_bed
    std::array<double, 2> SW{};                  // g m, by ventricle
    std::array<double, 2> SWI{};                 // g m/m2
    std::array<double, 2> VRI{};                 // dyn s/cm5 m2
};
