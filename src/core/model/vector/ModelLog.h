#pragma once
// The natural logarithm of the calcium concentration, inline for four lanes: the
// membrane model takes one per chamber and stage, and a library call per lane would
// spill every live vector. It carries some 100 bits before the one rounding at the end,
// so it is the correctly rounded logarithm, which the library's is too but for
// arguments whose logarithm lies very near a midpoint between two doubles.

#include "Lanes.h"

#include <bit>
#include <cmath>
#include <cstdint>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace model_log {

__extension__ typedef __float128 Quad;

inline constexpr int kTableBits = 7;
inline constexpr int kTableSize = 1 << kTableBits;

// For the j-th of 128 intervals of [1, 2): its centre c = 1 + (j + 1/2) / 128 (nine
// significant bits), 1 / c rounded, and ln c as the sum of a double and its rounding
// error.
struct Intervals {
    double centre[kTableSize];
    double inverse[kTableSize];
    double logHigh[kTableSize];
    double logLow[kTableSize];
};

// ln c = 2 atanh(s) with s = (c - 1) / (c + 1) <= 1/5, summed in 113-bit arithmetic at
// compile time.
constexpr Quad QuadLog(Quad c) {
    const Quad s = (c - 1) / (c + 1);
    const Quad s2 = s * s;
    Quad power = s;
    Quad sum = 0;
    for (int n = 1; n < 120; n += 2) {
        sum += power / n;
        power *= s2;
    }
    return 2 * sum;
}

constexpr Intervals BuildIntervals() {
    Intervals t{};
    for (int j = 0; j < kTableSize; ++j) {
        const double c = 1 + (j + 0.5) / kTableSize;
        const Quad log = QuadLog(c);
        t.centre[j] = c;
        t.inverse[j] = 1 / c;
        t.logHigh[j] = static_cast<double>(log);
        t.logLow[j] = static_cast<double>(log - static_cast<Quad>(t.logHigh[j]));
    }
    return t;
}

inline constexpr Intervals kIntervals = BuildIntervals();

// ln 2 with 42 significant bits, so that k ln2High is exact for |k| < 2^11, and the rest.
inline constexpr Quad kLn2 = QuadLog(2);
inline constexpr double kLn2High =
    std::bit_cast<double>(std::bit_cast<uint64_t>(static_cast<double>(kLn2)) & ~uint64_t{0x7ff});
inline constexpr double kLn2Low = static_cast<double>(kLn2 - static_cast<Quad>(kLn2High));

template <class T>
[[gnu::always_inline]] inline T Lookup(const double (&table)[kTableSize], BitsOfType<T> j) {
    if constexpr (kLaneCount<T> == 1) {
        return table[j];
    } else {
        T y;
        for (int i = 0; i < kLaneCount<T>; ++i) {
            y[i] = table[j[i]];
        }
        return y;
    }
}

// ln x for 2^-1000 < x < 0.25. With x = 2^k f, f in [1, 2) and c the centre of f's
// interval: ln x = k ln2 + ln c + ln(1 + (f - c) / c), where f - c is exact and the
// quotient u is carried with its rounding error du.
template <class T>
struct Rounded {
    T value;
    T error; // the exact result minus value, to some 100 bits
};

template <class T>
[[gnu::always_inline]] inline Rounded<T> FastLog(T x) {
    const auto bits = BitsOf(x);
    const auto j = (bits >> (52 - kTableBits)) & (kTableSize - 1);
    // The biased exponent k + 1023 in the low bits of 2^52 gives k as a double.
    const T k = FromBits<T>((bits >> 52) | 0x4330000000000000ULL) - (0x1p52 + 1023);
    const T f = FromBits<T>((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
    const T c = Lookup<T>(kIntervals.centre, j);
    const T r = f - c;
    // u = r / c to within two units in its last place, and the remainder r - u c exactly
    // by a fused multiply-add (u c has at most 62 significant bits and lies within 2^-50
    // |u| of r, so the difference fits a double), so that du = (r - u c) / c carries the
    // rest of the quotient.
    const T inverse = Lookup<T>(kIntervals.inverse, j);
    const T u = r * inverse;
    const T du = MulAdd(-u, c, r) * inverse;
    // ln(1 + u) - u to u^8 (|u| <= 2^-8, remainder below 2^-72).
    T q = u * -0.125 + 0.14285714285714285;
    q = q * u - 0.16666666666666666;
    q = q * u + 0.2;
    q = q * u - 0.25;
    q = q * u + 0.3333333333333333;
    q = q * u - 0.5;
    const T series = u * u * q;

    // k ln2High + ln c + u, each sum with its exact rounding error (|k| >= 2, so every
    // first operand is the larger).
    const T a = k * kLn2High;
    const T b = Lookup<T>(kIntervals.logHigh, j);
    const T s1 = a + b;
    const T e1 = b - (s1 - a);
    const T s2 = s1 + u;
    const T e2 = u - (s2 - s1);
    const T tail =
        ((k * kLn2Low + Lookup<T>(kIntervals.logLow, j)) + (e1 + e2)) + (du - u * du + series);
    const T y = s2 + tail;
    return {y, (s2 - y) + tail};
}

// Farther than this from a midpoint between two doubles (in units in the last place)
// the library's logarithm is the correctly rounded one: its error stays below 0.0003
// units beyond the half unit of the rounding (measured on 20 million arguments with
// random bits), so a margin of more than ten.
inline constexpr double kMidpointMargin = 1.0 / 256;

} // namespace model_log

// ln x as std::log gives it: by FastLog inside 2^-1000 < x < 0.25, except where the
// true logarithm lies within 1/256 unit in the last place of a midpoint (one argument in
// a hundred), where the library may round the other way and is asked itself; so is it
// outside that range and for not-a-number.
template <class T>
[[gnu::always_inline]] inline T ModelLog(T x) {
    using namespace model_log;
    const Rounded<T> y = FastLog(x);
    // A power of two (whose neighbour nearer zero is nearer) counts as near.
    const auto yBits = BitsOf(y.value);
    const T ulp = FromBits<T>(yBits & 0x7ff0000000000000ULL) * 0x1p-52;
    const T distance = Select(y.error < 0, -y.error, y.error);
    const auto fast = x > 0x1p-1000 && x < 0.25 && distance < ulp * (0.5 - kMidpointMargin) &&
                      (yBits & 0x000fffffffffffffULL) != 0;
    if constexpr (kLaneCount<T> == 1) {
        return fast ? y.value : std::log(x);
    } else {
        T result = y.value;
        for (int i = 0; i < kLaneCount<T>; ++i) {
            if (!fast[i]) {
                result[i] = std::log(x[i]);
            }
        }
        return result;
    }
}

#pragma GCC diagnostic pop
