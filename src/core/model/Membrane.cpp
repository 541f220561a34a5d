#include "Membrane.h"

#include <cmath>

namespace {

// The published rate constants are per ms; the model integrates in seconds.
constexpr double kPerMsToPerS = 1000;

double GateDerivative(GateRates rates, double y) {
    return (rates.alpha - (rates.alpha + rates.beta) * y) * kPerMsToPerS;
}

} // namespace

GateRates RatesM(double V) {
    // alpha is 0/0 at exactly -47 mV; its limit there is 10.
    const double alpha = V == -47 ? 10 : (V + 47) / (1 - std::exp(-0.1 * (V + 47)));
    return {alpha, 40 * std::exp(-0.056 * (V + 72))};
}

GateRates RatesH(double V) {
    return {0.126 * std::exp(-0.25 * (V + 77)), 1.7 / (std::exp(-0.082 * (V + 22.5)) + 1)};
}

GateRates RatesJ(double V) {
    return {0.055 * std::exp(-0.25 * (V + 78)) / (std::exp(-0.2 * (V + 78)) + 1),
            0.3 / (std::exp(-0.1 * (V + 32)) + 1)};
}

GateRates RatesD(double V) {
    return {0.095 * std::exp(-0.01 * (V - 5)) / (std::exp(-0.072 * (V - 5)) + 1),
            0.07 * std::exp(-0.017 * (V + 44)) / (std::exp(0.05 * (V + 44)) + 1)};
}

GateRates RatesF(double V) {
    return {0.012 * std::exp(-0.008 * (V + 28)) / (std::exp(0.15 * (V + 28)) + 1),
            0.0065 * std::exp(-0.02 * (V + 30)) / (std::exp(-0.2 * (V + 30)) + 1)};
}

GateRates RatesX1(double V) {
    return {0.005 * std::exp(0.083 * (V + 50)) / (std::exp(0.057 * (V + 50)) + 1),
            0.013 * std::exp(-0.06 * (V + 20)) / (std::exp(-0.04 * (V + 20)) + 1)};
}

MembraneDerivatives ComputeMembraneDerivatives(const ChamberParameters& p, ChamberState& Y,
                                               double t) {
    const double V = Y.Vm;
    MembraneDerivatives d;
    d[0] = GateDerivative(RatesM(V), Y.gateM);
    d[1] = GateDerivative(RatesH(V), Y.gateH);
    d[2] = GateDerivative(RatesJ(V), Y.gateJ);
    d[3] = GateDerivative(RatesD(V), Y.gateD);
    d[4] = GateDerivative(RatesF(V), Y.gateF);
    d[5] = GateDerivative(RatesX1(V), Y.gateX1);

    const double INa = (std::pow(Y.gateM, 3.0) * p.gNa * Y.gateH * Y.gateJ + p.gNaC) * (V - p.ENa);
    const double Es = -82.3 - 13.0287 * std::log(Y.CCa);
    const double Is = Y.gateD * p.gS * Y.gateF * (V - Es);
    // The second potassium term is 0/0 at exactly -23 mV; its limit there is 5.
    const double IKRectifier = V == -23 ? 5 : 0.2 * (V + 23) / (1 - std::exp(-0.04 * (V + 23)));
    const double IK = (4 * (std::exp(0.04 * (V + 85)) - 1) /
                           (std::exp(0.08 * (V + 53)) + std::exp(0.04 * (V + 53))) +
                       IKRectifier) *
                      p.gK * 0.35;
    const double Ix =
        (std::exp(0.04 * (V + 77)) - 1) * p.gX * Y.gateX1 * 0.8 / std::exp(0.04 * (V + 35));
    const double Ist = (p.StimStart <= t && t < p.StimStart + p.StimDuration) ? p.cIst : 0;

    d[6] = (Ist - INa - Is - IK - Ix) / p.Cm * kPerMsToPerS;
    d[7] = ((1e-06 - Y.CCa) * 0.07 - Is * 1e-06) * kPerMsToPerS;

    Y.INa = INa;
    Y.Is = Is;
    Y.IK = IK;
    Y.Ix = Ix;
    Y.Ist = Ist;
    return d;
}

double SodiumReversalPotential() {
    return 26.713656008706018 * std::log(6.74);
}
