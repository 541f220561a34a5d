#pragma once
// The membrane action-potential model of one chamber: gate rate functions, ionic
// currents and the derivatives of the eight integrated variables.

#include "ChamberParameters.h"

#include <array>

// Derivatives per second, by membrane_variable (m, h, j, d, f, x1, Vm, CCa).
using MembraneDerivatives = std::array<double, kMembraneVariableCount>;

// Rate functions in 1/ms with the potential V in mV.
struct GateRates {
    double alpha;
    double beta;
};
GateRates RatesM(double V);
GateRates RatesH(double V);
GateRates RatesJ(double V);
GateRates RatesD(double V);
GateRates RatesF(double V);
GateRates RatesX1(double V);

// Evaluates the model on Y at stage time t (s within the cycle): stores the five currents
// into Y and returns the derivatives.
MembraneDerivatives ComputeMembraneDerivatives(const ChamberParameters& p, ChamberState& Y,
                                               double t);

// Sodium reversal potential, 26.713656008706018 * ln 6.74 mV.
double SodiumReversalPotential();
