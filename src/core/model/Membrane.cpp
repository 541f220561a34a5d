/*
 * Runs the shared membrane equations for one chamber in plain doubles, with the default
 * LibraryFunctions, repacking arguments and results between the public structs and the lane
 * templates.
 */
#include "Membrane.h"

#include "MembraneEquations.h"

namespace {

GateRates Plain(membrane::Rates<double> rates) {
    return {rates.alpha, rates.beta};
}

} // namespace

GateRates RatesM(double V) {
    return Plain(membrane::RatesM(V));
}
GateRates RatesH(double V) {
    return Plain(membrane::RatesH(V));
}
GateRates RatesJ(double V) {
    return Plain(membrane::RatesJ(V));
}
GateRates RatesD(double V) {
    return Plain(membrane::RatesD(V));
}
GateRates RatesF(double V) {
    return Plain(membrane::RatesF(V));
}
GateRates RatesX1(double V) {
    return Plain(membrane::RatesX1(V));
}

MembraneDerivatives ComputeMembraneDerivatives(const ChamberParameters& p, ChamberState& Y,
                                               double t) {
    // Filled by position, so the order must follow the members of membrane::Parameters.
    const membrane::Parameters<double> lanes{p.Cm,   p.cIst, p.StimStart, p.StimDuration, p.gNa,
                                             p.gNaC, p.gS,   p.gK,        p.gX,           p.ENa};
    // The zeros are placeholders: Derivatives reads only the eight variables and writes all five
    // currents.
    membrane::Point<double> point{
        {Y.gateM, Y.gateH, Y.gateJ, Y.gateD, Y.gateF, Y.gateX1, Y.Vm, Y.CCa}, 0, 0, 0, 0, 0};
    const MembraneDerivatives d = membrane::Derivatives(lanes, point, t);
    Y.INa = point.INa;
    Y.Is = point.Is;
    Y.IK = point.IK;
    Y.Ix = point.Ix;
    Y.Ist = point.Ist;
    return d;
}

double SodiumReversalPotential() {
    // ln 6.74 is about 1.908, which gives about 50.97 mV.
    return 26.713656008706018 * std::log(6.74);
}
