#pragma once
// The equations of the membrane patch for one lane (double) or four (Vec4): gate rate
// functions, the ionic currents and the derivatives of the eight integrated variables.
// Internal to the chamber step; Membrane.h is the public one-lane face.

#include "ChamberParameters.h"
#include "vector/Lanes.h"
#include "vector/ModelCube.h"
#include "vector/ModelExp.h"
#include "vector/ModelLog.h"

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
#if defined(__wasm__)
        // WebAssembly's library pow is a general one, a twelfth of the browser's step; the
        // inline cube is the correctly rounded cube, which the native library's pow gives.
        return ModelCube(m);
#else
        return EachLane(m, [](double x) { return std::pow(x, 3.0); });
#endif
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

// Every exponential of the potential one evaluation takes, computed together before any
// of them is used: they are independent of each other, so the processor overlaps them
// instead of waiting for each one's quotient in turn. The arguments are written exactly
// as the rate laws below state them, so the values are the same to the bit.
template <class T>
struct Exponentials {
    T m1, m2;         // gate m
    T h1, h2;         // gate h
    T j1, j2, j3;     // gate j
    T d1, d2, d3, d4; // gate d
    T f1, f2, f3, f4; // gate f
    T x1, x2, x3, x4; // gate x1
    T k1, k2, k3, k4; // potassium current
    T x5, x6;         // time-independent outward current
};

#if defined(__wasm__)
// The browser's one-lane exponentials. The two dozen of the laws have eighteen rates a
// among them: each rate's exp(a V) is taken once, and each law's exp(a (V + c)) is that
// times exp(a c). This rounds otherwise than the laws' own form (the browser's results
// stay within 3e-11 of the native program's over 20 cycles) and makes its step a fifth
// faster. Within |V| < kExpSafePotential no factor overflows.
struct ExponentialShifts {
    double m1 = std::exp(-0.1 * 47), j3 = std::exp(-0.1 * 32);
    double h1 = std::exp(-0.25 * 77), j1 = std::exp(-0.25 * 78);
    double j2 = std::exp(-0.2 * 78), f4 = std::exp(-0.2 * 30);
    double x4 = std::exp(-0.04 * 20), k1 = std::exp(-0.04 * 23);
    double k2 = std::exp(0.04 * 85), k4 = std::exp(0.04 * 53), x5 = std::exp(0.04 * 77),
           x6 = std::exp(0.04 * 35);
};
inline const ExponentialShifts kExponentialShifts{};

template <class Fn>
[[gnu::always_inline]] inline Exponentials<double> SharedExponentialsOf(double V) {
    const ExponentialShifts& c = kExponentialShifts;
    const double tenth = Fn::Exp(-0.1 * V);
    const double quarter = Fn::Exp(-0.25 * V);
    const double fifth = Fn::Exp(-0.2 * V);
    const double down = Fn::Exp(-0.04 * V);
    const double up = Fn::Exp(0.04 * V);
    Exponentials<double> e;
    e.m1 = tenth * c.m1;
    e.m2 = Fn::Exp(-0.056 * (V + 72));
    e.h1 = quarter * c.h1;
    e.h2 = Fn::Exp(-0.082 * (V + 22.5));
    e.j1 = quarter * c.j1;
    e.j2 = fifth * c.j2;
    e.j3 = tenth * c.j3;
    e.d1 = Fn::Exp(-0.01 * (V - 5));
    e.d2 = Fn::Exp(-0.072 * (V - 5));
    e.d3 = Fn::Exp(-0.017 * (V + 44));
    e.d4 = Fn::Exp(0.05 * (V + 44));
    e.f1 = Fn::Exp(-0.008 * (V + 28));
    e.f2 = Fn::Exp(0.15 * (V + 28));
    e.f3 = Fn::Exp(-0.02 * (V + 30));
    e.f4 = fifth * c.f4;
    e.x1 = Fn::Exp(0.083 * (V + 50));
    e.x2 = Fn::Exp(0.057 * (V + 50));
    e.x3 = Fn::Exp(-0.06 * (V + 20));
    e.x4 = down * c.x4;
    e.k1 = down * c.k1;
    e.k2 = up * c.k2;
    e.k4 = up * c.k4;
    e.k3 = e.k4 * e.k4; // exp(0.08 (V + 53))
    e.x5 = up * c.x5;
    e.x6 = up * c.x6;
    return e;
}
#endif

template <class Fn = LibraryFunctions, class T>
[[gnu::always_inline]] inline Exponentials<T> ExponentialsOf(T V) {
#if defined(__wasm__)
    if constexpr (kLaneCount<T> == 1) {
        return SharedExponentialsOf<Fn>(V);
    }
#endif
    Exponentials<T> e;
    e.m1 = Fn::Exp(-0.1 * (V + 47));
    e.m2 = Fn::Exp(-0.056 * (V + 72));
    e.h1 = Fn::Exp(-0.25 * (V + 77));
    e.h2 = Fn::Exp(-0.082 * (V + 22.5));
    e.j1 = Fn::Exp(-0.25 * (V + 78));
    e.j2 = Fn::Exp(-0.2 * (V + 78));
    e.j3 = Fn::Exp(-0.1 * (V + 32));
    e.d1 = Fn::Exp(-0.01 * (V - 5));
    e.d2 = Fn::Exp(-0.072 * (V - 5));
    e.d3 = Fn::Exp(-0.017 * (V + 44));
    e.d4 = Fn::Exp(0.05 * (V + 44));
    e.f1 = Fn::Exp(-0.008 * (V + 28));
    e.f2 = Fn::Exp(0.15 * (V + 28));
    e.f3 = Fn::Exp(-0.02 * (V + 30));
    e.f4 = Fn::Exp(-0.2 * (V + 30));
    e.x1 = Fn::Exp(0.083 * (V + 50));
    e.x2 = Fn::Exp(0.057 * (V + 50));
    e.x3 = Fn::Exp(-0.06 * (V + 20));
    e.x4 = Fn::Exp(-0.04 * (V + 20));
    e.k1 = Fn::Exp(-0.04 * (V + 23));
    e.k2 = Fn::Exp(0.04 * (V + 85));
    e.k3 = Fn::Exp(0.08 * (V + 53));
    e.k4 = Fn::Exp(0.04 * (V + 53));
    e.x5 = Fn::Exp(0.04 * (V + 77));
    e.x6 = Fn::Exp(0.04 * (V + 35));
    return e;
}

// The gates' opening and closing rates (per ms) from the exponentials of V.
template <class T>
[[gnu::always_inline]] inline Rates<T> RatesM(T V, const Exponentials<T>& e) {
    // alpha is 0/0 at exactly -47 mV; its limit there is 10.
    const T alpha = Select(V == -47.0, Splat<T>(10), (V + 47) / (1 - e.m1));
    return {alpha, 40 * e.m2};
}

template <class T>
[[gnu::always_inline]] inline Rates<T> RatesH(const Exponentials<T>& e) {
    return {0.126 * e.h1, 1.7 / (e.h2 + 1)};
}

template <class T>
[[gnu::always_inline]] inline Rates<T> RatesJ(const Exponentials<T>& e) {
    return {0.055 * e.j1 / (e.j2 + 1), 0.3 / (e.j3 + 1)};
}

template <class T>
[[gnu::always_inline]] inline Rates<T> RatesD(const Exponentials<T>& e) {
    return {0.095 * e.d1 / (e.d2 + 1), 0.07 * e.d3 / (e.d4 + 1)};
}

template <class T>
[[gnu::always_inline]] inline Rates<T> RatesF(const Exponentials<T>& e) {
    return {0.012 * e.f1 / (e.f2 + 1), 0.0065 * e.f3 / (e.f4 + 1)};
}

template <class T>
[[gnu::always_inline]] inline Rates<T> RatesX1(const Exponentials<T>& e) {
    return {0.005 * e.x1 / (e.x2 + 1), 0.013 * e.x3 / (e.x4 + 1)};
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
    const Exponentials<T> e = ExponentialsOf<Fn>(V);
    std::array<T, kMembraneVariableCount> d;
    d[gateM] = GateDerivative(RatesM(V, e), y[gateM]);
    d[gateH] = GateDerivative(RatesH(e), y[gateH]);
    d[gateJ] = GateDerivative(RatesJ(e), y[gateJ]);
    d[gateD] = GateDerivative(RatesD(e), y[gateD]);
    d[gateF] = GateDerivative(RatesF(e), y[gateF]);
    d[gateX1] = GateDerivative(RatesX1(e), y[gateX1]);

    const T m3 = Fn::Cube(y[gateM]);
    const T INa = (m3 * p.gNa * y[gateH] * y[gateJ] + p.gNaC) * (V - p.ENa);
    const T Es = -82.3 - 13.0287 * Fn::Log(ca);
    const T Is = y[gateD] * p.gS * y[gateF] * (V - Es);
    // The second potassium term is 0/0 at exactly -23 mV; its limit there is 5.
    const T IKRectifier = Select(V == -23.0, Splat<T>(5), 0.2 * (V + 23) / (1 - e.k1));
    const T IK = (4 * (e.k2 - 1) / (e.k3 + e.k4) + IKRectifier) * p.gK * 0.35;
    const T Ix = (e.x5 - 1) * p.gX * y[gateX1] * 0.8 / e.x6;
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
