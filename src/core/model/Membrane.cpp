/*
 * Runs the membrane equations for one chamber, using their templates with double. Each rate
 * function computes the whole set of exponentials of V and takes one gate's pair from it; the
 * derivative routine copies the chamber into a point and evaluates that.
 */
#include "Membrane.h"

#include "MembraneEquations.h"

namespace {

GateRates Plain(membrane::Rates<double> rates) {
    return {rates.alpha, rates.beta};
}

} // namespace

GateRates RatesM(double V) {
    const auto e = membrane::ExponentialsOf(V);
    return Plain(membrane::RatesM(V, e));
}
GateRates RatesH(double V) {
    const auto e = membrane::ExponentialsOf(V);
    return Plain(membrane::RatesH(e));
}
GateRates RatesJ(double V) {
    const auto e = membrane::ExponentialsOf(V);
    return Plain(membrane::RatesJ(e));
}
GateRates RatesD(double V) {
    const auto e = membrane::ExponentialsOf(V);
    return Plain(membrane::RatesD(e));
}
GateRates RatesF(double V) {
    const auto e = membrane::ExponentialsOf(V);
    return Plain(membrane::RatesF(e));
}
GateRates RatesX1(double V) {
    const auto e = membrane::ExponentialsOf(V);
    return Plain(membrane::RatesX1(e));
}

MembraneDerivatives ComputeMembraneDerivatives(const ChamberParameters& p, ChamberState& Y,
                                               double t) {
    const membrane::Parameters<double> lanes{p.Cm,   p.cIst, p.StimStart, p.StimDuration, p.gNa,
                                             p.gNaC, p.gS,   p.gK,        p.gX,           p.ENa};
    // Filled by position, so the order must stay that of membrane_variable; the five zeros are the
    // currents, which Derivatives overwrites.
    membrane::Point<double> point{
        {Y.gateM, Y.gateH, Y.gateJ, Y.gateD, Y.gateF, Y.gateX1, Y.Vm, Y.CCa}, 0, 0, 0, 0, 0};
    const MembraneDerivatives d = membrane::Derivatives(lanes, point, t);
    // Only the currents go back into Y; its gates, Vm and CCa stay as the caller set them.
    Y.INa = point.INa;
    Y.Is = point.Is;
    Y.IK = point.IK;
    Y.Ix = point.Ix;
    Y.Ist = point.Ist;
    return d;
}

double SodiumReversalPotential() {
    // ln 6.74 is about 1.908, so this is about +51 mV.
    return 26.713656008706018 * std::log(6.74);
}
