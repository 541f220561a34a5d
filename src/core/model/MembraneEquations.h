#pragma once
// The equations of the membrane patch for one lane (double) or four (Vec4): gate rate
// functions, the ionic currents and the derivatives of the eight integrated variables.
// Internal to the chamber step; Membrane.h is the public one-lane face.

#include "Lanes.h"
#include "ModelExp.h"

#include <array>
#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace membrane {

// The published rate constants are per ms; the model integrates in seconds.
inline constexpr double kPerMsToPerS = 1000;

template <class T>
struct Rates {
    T alpha;
    T beta;
};

template <class T>
struct Parameters {
    T Cm, cIst, StimStart, StimDuration, gNa, gNaC, gS, gK, gX, ENa;
};

// The integrated variables in the order m, h, j, d, f, x1, Vm, CCa, and the currents
// an evaluation leaves behind.
template <class T>
struct Point {
    std::array<T, 8> y;
    T INa, Is, IK, Ix, Ist;
};

template <class T>
[[gnu::always_inline]] inline Rates<T> RatesM(T V) {
    // alpha is 0/0 at exactly -47 mV; its limit there is 10.
    const T alpha = Select(V == -47.0, Splat<T>(10), (V + 47) / (1 - ModelExp(-0.1 * (V + 47))));
    return {alpha, 40 * ModelExp(-0.056 * (V + 72))};
}

template <class T>
[[gnu::always_inline]] inline Rates<T> RatesH(T V) {
    return {0.126 * ModelExp(-0.25 * (V + 77)), 1.7 / (ModelExp(-0.082 * (V + 22.5)) + 1)};
}

template <class T>
[[gnu::always_inline]] inline Rates<T> RatesJ(T V) {
    return {0.055 * ModelExp(-0.25 * (V + 78)) / (ModelExp(-0.2 * (V + 78)) + 1),
            0.3 / (ModelExp(-0.1 * (V + 32)) + 1)};
}

template <class T>
[[gnu::always_inline]] inline Rates<T> RatesD(T V) {
    return {0.095 * ModelExp(-0.01 * (V - 5)) / (ModelExp(-0.072 * (V - 5)) + 1),
            0.07 * ModelExp(-0.017 * (V + 44)) / (ModelExp(0.05 * (V + 44)) + 1)};
}

template <class T>
[[gnu::always_inline]] inline Rates<T> RatesF(T V) {
    return {0.012 * ModelExp(-0.008 * (V + 28)) / (ModelExp(0.15 * (V + 28)) + 1),
            0.0065 * ModelExp(-0.02 * (V + 30)) / (ModelExp(-0.2 * (V + 30)) + 1)};
}

template <class T>
[[gnu::always_inline]] inline Rates<T> RatesX1(T V) {
    return {0.005 * ModelExp(0.083 * (V + 50)) / (ModelExp(0.057 * (V + 50)) + 1),
            0.013 * ModelExp(-0.06 * (V + 20)) / (ModelExp(-0.04 * (V + 20)) + 1)};
}

template <class T>
[[gnu::always_inline]] inline T GateDerivative(Rates<T> rates, T y) {
    return (rates.alpha - (rates.alpha + rates.beta) * y) * kPerMsToPerS;
}

// Evaluates the model on Y at stage time t (s within the cycle): stores the five
// currents into Y and returns the derivatives per second.
template <class T>
[[gnu::always_inline]] inline std::array<T, 8> Derivatives(const Parameters<T>& p, Point<T>& Y,
                                                           T t) {
    const T V = Y.y[6];
    const T CCa = Y.y[7];
    std::array<T, 8> d;
    d[0] = GateDerivative(RatesM(V), Y.y[0]);
    d[1] = GateDerivative(RatesH(V), Y.y[1]);
    d[2] = GateDerivative(RatesJ(V), Y.y[2]);
    d[3] = GateDerivative(RatesD(V), Y.y[3]);
    d[4] = GateDerivative(RatesF(V), Y.y[4]);
    d[5] = GateDerivative(RatesX1(V), Y.y[5]);

    const T m3 = EachLane(Y.y[0], [](double m) { return std::pow(m, 3.0); });
    const T INa = (m3 * p.gNa * Y.y[1] * Y.y[2] + p.gNaC) * (V - p.ENa);
    const T Es = -82.3 - 13.0287 * EachLane(CCa, [](double c) { return std::log(c); });
    const T Is = Y.y[3] * p.gS * Y.y[4] * (V - Es);
    // The second potassium term is 0/0 at exactly -23 mV; its limit there is 5.
    const T IKRectifier =
        Select(V == -23.0, Splat<T>(5), 0.2 * (V + 23) / (1 - ModelExp(-0.04 * (V + 23))));
    const T IK = (4 * (ModelExp(0.04 * (V + 85)) - 1) /
                      (ModelExp(0.08 * (V + 53)) + ModelExp(0.04 * (V + 53))) +
                  IKRectifier) *
                 p.gK * 0.35;
    const T Ix = (ModelExp(0.04 * (V + 77)) - 1) * p.gX * Y.y[5] * 0.8 / ModelExp(0.04 * (V + 35));
    const T Ist = Select(p.StimStart <= t && t < p.StimStart + p.StimDuration, p.cIst, Splat<T>(0));

    d[6] = (Ist - INa - Is - IK - Ix) / p.Cm * kPerMsToPerS;
    d[7] = ((1e-06 - CCa) * 0.07 - Is * 1e-06) * kPerMsToPerS;

    Y.INa = INa;
    Y.Is = Is;
    Y.IK = IK;
    Y.Ix = Ix;
    Y.Ist = Ist;
    return d;
}

} // namespace membrane

#pragma GCC diagnostic pop
