#pragma once
// The catalogue of the quantities a graph window can plot: their labels, default axis
// ranges (in model units) and the factors that turn model units into the label's units.

#include <cstdint>

// Plot quantity type codes.
namespace plot_type {
inline constexpr uint32_t Time = 0;
inline constexpr uint32_t P = 1;
inline constexpr uint32_t V = 2;
inline constexpr uint32_t F = 3;
inline constexpr uint32_t Vm = 4;
inline constexpr uint32_t CCa = 5;
inline constexpr uint32_t IK = 6;
inline constexpr uint32_t Ix = 7;
inline constexpr uint32_t Is = 8;
inline constexpr uint32_t Ist = 9;
inline constexpr uint32_t INa = 10;
inline constexpr uint32_t Count = 11;
} // namespace plot_type

struct PlotQuantity {
    char label[24];    // at most 23 characters
    double defaultMin; // model units
    double defaultMax; // model units
    double factor;     // displayed value = model value * factor
};

// Fills quantity for the type code; false for a code outside the catalogue, which gets
// an empty label, the range 0 to 0 and the factor 1.
bool GetPlotQuantity(uint32_t type, PlotQuantity& quantity);

// The factor that turns the type's model units into its label's: 1 for a code outside the
// catalogue.
double DisplayFactor(uint32_t type);
