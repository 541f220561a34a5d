#pragma once
// The equations of the membrane patch for one lane (double) or four (Vec4): gate rate
// functions, the ionic currents and the derivatives of the eight integrated variables.
// Internal to the chamber step; Membrane.h is the public one-lane face.

#include "ChamberParameters.h"
#include "Lanes.h"
#include "ModelCube.h"
#include "ModelExp.h"
#include "ModelLog.h"

#include <array>
#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace membrane {

// How an evaluation takes its exponentials, the cube of m and the logarithm of CCa.
// The plain way: the checked inline exponential and the library's pow and log, lane by
// lane.
struct LibraryFunctions {
    template <class T>
    [[gnu::always_inline]] static T Exp(T x) {
        return ModelExp(x);
    }
    template <class T>
    [[gnu::always_inline]] static T Cube(T m) {
        return EachLane(m, [](double x) { return std::pow(x, 3.0); });
    }
    template <class T>
    [[gnu::always_inline]] static T Log(T x) {
        return EachLane(x, [](double c) { return std::log(c); });
    }
};

// The same values without a library call in the common case. With kExpInRange the
// caller has made sure that every exponential's argument is below the inline
// exponential's limit (|V| < kExpSafePotential), so none is checked.
template <bool kExpInRange>
struct InlineFunctions {
    template <class T>
    [[gnu::always_inline]] static T Exp(T x) {
        if constexpr (kExpInRange) {
            return model_exp::FastExp(x);
        } else {
            return ModelExp(x);
        }
    }
    template <class T>
    [[gnu::always_inline]] static T Cube(T m) {
        return ModelCube(m);
    }
    template <class T>
    [[gnu::always_inline]] static T Log(T x) {
        return ModelLog(x);
    }
};

// Below this potential in magnitude (mV) every exponential argument of the model stays
// below 0.25 * (2000 + 85) = 521.25, well inside the inline exponential's limit.
inline constexpr double kExpSafePotential = 2000;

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
    std::array<T, kMembraneVariableCount> y; // by membrane_variable
    T INa, Is, IK, Ix, Ist;
};

template <class Fn = LibraryFunctions, class T>
[[gnu::always_inline]] inline Rates<T> RatesM(T V) {
    // alpha is 0/0 at exactly -47 mV; its limit there is 10.
    const T alpha = Select(V == -47.0, Splat<T>(10), (V + 47) / (1 - Fn::Exp(-0.1 * (V + 47))));
    return {alpha, 40 * Fn::Exp(-0.056 * (V + 72))};
}

template <class Fn = LibraryFunctions, class T>
[[gnu::always_inline]] inline Rates<T> RatesH(T V) {
    return {0.126 * Fn::Exp(-0.25 * (V + 77)), 1.7 / (Fn::Exp(-0.082 * (V + 22.5)) + 1)};
}

template <class Fn = LibraryFunctions, class T>
[[gnu::always_inline]] inline Rates<T> RatesJ(T V) {
    return {0.055 * Fn::Exp(-0.25 * (V + 78)) / (Fn::Exp(-0.2 * (V + 78)) + 1),
            0.3 / (Fn::Exp(-0.1 * (V + 32)) + 1)};
}

template <class Fn = LibraryFunctions, class T>
[[gnu::always_inline]] inline Rates<T> RatesD(T V) {
    return {0.095 * Fn::Exp(-0.01 * (V - 5)) / (Fn::Exp(-0.072 * (V - 5)) + 1),
            0.07 * Fn::Exp(-0.017 * (V + 44)) / (Fn::Exp(0.05 * (V + 44)) + 1)};
}

template <class Fn = LibraryFunctions, class T>
[[gnu::always_inline]] inline Rates<T> RatesF(T V) {
    return {0.012 * Fn::Exp(-0.008 * (V + 28)) / (Fn::Exp(0.15 * (V + 28)) + 1),
            0.0065 * Fn::Exp(-0.02 * (V + 30)) / (Fn::Exp(-0.2 * (V + 30)) + 1)};
}

template <class Fn = LibraryFunctions, class T>
[[gnu::always_inline]] inline Rates<T> RatesX1(T V) {
    return {0.005 * Fn::Exp(0.083 * (V + 50)) / (Fn::Exp(0.057 * (V + 50)) + 1),
            0.013 * Fn::Exp(-0.06 * (V + 20)) / (Fn::Exp(-0.04 * (V + 20)) + 1)};
}

template <class T>
[[gnu::always_inline]] inline T GateDerivative(Rates<T> rates, T y) {
    return (rates.alpha - (rates.alpha + rates.beta) * y) * kPerMsToPerS;
}

// Evaluates the model on Y at stage time t (s within the cycle): stores the five
// currents into Y and returns the derivatives per second.
template <class Fn = LibraryFunctions, class T>
[[gnu::always_inline]] inline std::array<T, kMembraneVariableCount>
Derivatives(const Parameters<T>& p, Point<T>& Y, T t) {
    using namespace membrane_variable;
    const auto& y = Y.y;
    const T V = y[Vm];
    const T ca = y[CCa];
    std::array<T, kMembraneVariableCount> d;
    d[gateM] = GateDerivative(RatesM<Fn>(V), y[gateM]);
    d[gateH] = GateDerivative(RatesH<Fn>(V), y[gateH]);
    d[gateJ] = GateDerivative(RatesJ<Fn>(V), y[gateJ]);
    d[gateD] = GateDerivative(RatesD<Fn>(V), y[gateD]);
    d[gateF] = GateDerivative(RatesF<Fn>(V), y[gateF]);
    d[gateX1] = GateDerivative(RatesX1<Fn>(V), y[gateX1]);

    const T m3 = Fn::Cube(y[gateM]);
    const T INa = (m3 * p.gNa * y[gateH] * y[gateJ] + p.gNaC) * (V - p.ENa);
    const T Es = -82.3 - 13.0287 * Fn::Log(ca);
    const T Is = y[gateD] * p.gS * y[gateF] * (V - Es);
    // The second potassium term is 0/0 at exactly -23 mV; its limit there is 5.
    const T IKRectifier =
        Select(V == -23.0, Splat<T>(5), 0.2 * (V + 23) / (1 - Fn::Exp(-0.04 * (V + 23))));
    const T IK = (4 * (Fn::Exp(0.04 * (V + 85)) - 1) /
                      (Fn::Exp(0.08 * (V + 53)) + Fn::Exp(0.04 * (V + 53))) +
                  IKRectifier) *
                 p.gK * 0.35;
    const T Ix = (Fn::Exp(0.04 * (V + 77)) - 1) * p.gX * y[gateX1] * 0.8 / Fn::Exp(0.04 * (V + 35));
    const T Ist = Select(p.StimStart <= t && t < p.StimStart + p.StimDuration, p.cIst, Splat<T>(0));

    d[Vm] = (Ist - INa - Is - IK - Ix) / p.Cm * kPerMsToPerS;
    d[CCa] = ((1e-06 - ca) * 0.07 - Is * 1e-06) * kPerMsToPerS;

    Y.INa = INa;
    Y.Is = Is;
    Y.IK = IK;
    Y.Ix = Ix;
    Y.Ist = Ist;
    return d;
}

} // namespace membrane

#pragma GCC diagnostic pop
