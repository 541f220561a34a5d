#pragma once
// Parameter and state blocks of one heart chamber and its membrane patch.

#include <cstdint>

enum class ChamberType : int32_t { RA = 0, RV = 1, LA = 2, LV = 3 };

struct ChamberParameters {
    double Cm = 0;           // uF/cm2, fixed at construction
    double cIst = 0;         // uA/cm2, stimulus amplitude
    double StimStart = 0;    // s after the cycle start, fixed at construction
    double StimDuration = 0; // s, fixed at construction
    double gNa = 0;          // mS/cm2
    double gNaC = 0;         // mS/cm2
    double gS = 0;           // mS/cm2
    double gK = 0;           // factor on the potassium current
    double gX = 0;           // factor on the time-dependent outward current
    double h = 0;            // m, wall thickness
    double r = 0;            // m, radius
    double E = 0;            // Pa, elastic modulus of the wall
    double kChem = 0;        // Pa per unit of CCa, active stress
    double ENa = 0;          // mV, fixed at construction
    double V0 = 0;           // m3, unstressed volume
    // The length-dependent activation: the active stress grows with the filling as
    // (V / Vref)^n exp(n (1 - V / Vref) / 5) (LengthActivation.h). 0 switches it off.
    double FrankStarling = 0; // the exponent n
    double Vref = 0;          // m3, the volume at which the factor is 1
};

struct ChamberState {
    int32_t StepInCycle = 0;
    double Time = 0; // s within the cycle, at the end of the last step
    double gateM = 0;
    double gateH = 0;
    double gateJ = 0;
    double gateD = 0;
    double gateF = 0;
    double gateX1 = 0;
    double INa = 0; // currents in uA/cm2: results of the last step's first stage
    double Is = 0;
    double IK = 0;
    double Ix = 0;
    double Ist = 0;
    double Vm = 0;  // mV
    double CCa = 0; // mol/l
};

// The integrated variables of the membrane patch, in the order of the membrane
// equations' points and of the chamber's stage increments.
namespace membrane_variable {
inline constexpr int gateM = 0;
inline constexpr int gateH = 1;
inline constexpr int gateJ = 2;
inline constexpr int gateD = 3;
inline constexpr int gateF = 4;
inline constexpr int gateX1 = 5;
inline constexpr int Vm = 6;
inline constexpr int CCa = 7;
} // namespace membrane_variable
inline constexpr int kMembraneVariableCount = 8;
