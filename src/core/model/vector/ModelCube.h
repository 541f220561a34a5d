#pragma once
// The cube of the sodium activation gate, inline for one or four lanes, as
// std::pow(m, 3.0) gives it but without a library call per lane (each would spill every
// live vector). The product m m m is carried exactly in two doubles and rounded once:
// the correctly rounded cube. The library agrees with it except, rarely, where the true
// cube lies very near a midpoint between two doubles; there, and outside
// 2^-300 < |m| < 2^300 (where a partial product could overflow or underflow), the
// library is asked itself.

#include "Lanes.h"

#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace model_cube {

// x as a sum of two halves of at most 26 significant bits (Veltkamp), so that the
// product of two halves is exact.
template <class T>
struct Halves {
    T high;
    T low;
};

template <class T>
[[gnu::always_inline]] inline Halves<T> Split(T x) {
    const T t = x * 134217729.0; // 2^27 + 1
    const T high = t - (t - x);
    return {high, x - high};
}

// a b - round(a b), exactly (Dekker), given the halves of a and b.
template <class T>
[[gnu::always_inline]] inline T ProductError(Halves<T> a, Halves<T> b, T product) {
    return ((a.high * b.high - product) + a.high * b.low + a.low * b.high) + a.low * b.low;
}

template <class T>
[[gnu::always_inline]] inline T Abs(T x) {
    return Select(x < 0, -x, x);
}

// Farther than this from a midpoint (in units in the last place) the library's cube is
// the correctly rounded one: its error stays below 0.007 units beyond the half unit of
// the rounding (measured on 20 million arguments), so a margin of more than two.
inline constexpr double kMidpointMargin = 1.0 / 64;

} // namespace model_cube

template <class T>
[[gnu::always_inline]] inline T ModelCube(T m) {
    using namespace model_cube;
    const Halves<T> hm = Split(m);
    const T square = m * m;
    const T squareError = ProductError(hm, hm, square);
    const T cube = square * m;
    const T cubeError = ProductError(Split(square), hm, cube);
    // m^3 = cube + cubeError + squareError m; the rounding of the last product lies far
    // below that of the sum.
    const T tail = cubeError + squareError * m;
    const T y = cube + tail;

    // The true cube's distance from y against y's unit in the last place; a power of two
    // (whose lower neighbour is nearer) counts as near.
    const T distance = (cube - y) + tail;
    const auto yBits = BitsOf(y);
    const T ulp = FromBits<T>(yBits & 0x7ff0000000000000ULL) * 0x1p-52;
    const T a = Abs(m);
    const auto easy = a > 0x1p-300 && a < 0x1p300 &&
                      Abs(distance) < ulp * (0.5 - kMidpointMargin) &&
                      (yBits & 0x000fffffffffffffULL) != 0;
    if constexpr (kLaneCount<T> == 1) {
        return easy ? y : std::pow(m, 3.0);
    } else {
        T result = y;
        for (int i = 0; i < kLaneCount<T>; ++i) {
            if (!easy[i]) {
                result[i] = std::pow(m[i], 3.0);
            }
        }
        return result;
    }
}

#pragma GCC diagnostic pop
