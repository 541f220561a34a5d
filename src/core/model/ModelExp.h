#pragma once
// The natural exponential of the membrane model, inline and for one or four lanes, so
// that the two dozen exponentials of every rate evaluation need no library call. It
// agrees with std::exp to within one unit in the last place (bit for bit in nearly all
// cases); outside the range the potentials reach (|x| >= 708, infinities, not-a-number)
// it is std::exp itself.

#include "Lanes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace model_exp {

inline constexpr int kTableBits = 6;
inline constexpr int kTableSize = 1 << kTableBits;

// 2^(j / 64) as the sum of a double and its rounding error.
struct PowersOfTwo {
    double high[kTableSize];
    double low[kTableSize];
};

// Built at compile time in extended precision (a Taylor series of exp(j ln2 / 64) far
// beyond double precision), so that high + low carries 2^(j/64) to some 64 bits.
constexpr PowersOfTwo BuildPowersOfTwo() {
    constexpr long double kLn2 = 0.693147180559945309417232121458176568L;
    PowersOfTwo table{};
    for (int j = 0; j < kTableSize; ++j) {
        const long double y = kLn2 * j / kTableSize;
        long double term = 1;
        long double sum = 1;
        for (int n = 1; n < 40; ++n) {
            term = term * y / n;
            sum += term;
        }
        table.high[j] = static_cast<double>(sum);
        table.low[j] = static_cast<double>(sum - table.high[j]);
    }
    return table;
}

inline constexpr PowersOfTwo kPowersOfTwo = BuildPowersOfTwo();
inline constexpr double kFastLimit = 708.0;

// 2^(j / 64) as its two doubles side by side, high at 2j and low at 2j + 1, so that one
// 16-byte load gives both.
constexpr std::array<double, 2 * kTableSize> BuildPowerPairs() {
    std::array<double, 2 * kTableSize> pairs{};
    for (int j = 0; j < kTableSize; ++j) {
        pairs[2 * j] = kPowersOfTwo.high[j];
        pairs[2 * j + 1] = kPowersOfTwo.low[j];
    }
    return pairs;
}

alignas(16) inline constexpr std::array<double, 2 * kTableSize> kPowerPairs = BuildPowerPairs();

// high[j] and low[j] in every lane, given 2j: per lane one load of the pair, the four
// pairs then rearranged into the two vectors.
template <class T>
[[gnu::always_inline]] inline void LookupPowers(BitsOfType<T> twiceJ, T& high, T& low) {
    if constexpr (kLaneCount<T> == 1) {
        high = kPowerPairs[twiceJ];
        low = kPowerPairs[twiceJ + 1];
    } else {
        using Pair = double __attribute__((vector_size(16)));
        Pair p[4];
        for (int i = 0; i < 4; ++i) {
            std::memcpy(&p[i], &kPowerPairs[twiceJ[i]], sizeof p[i]);
        }
        const T evenLanes = __builtin_shufflevector(p[0], p[2], 0, 1, 2, 3); // h0 l0 h2 l2
        const T oddLanes = __builtin_shufflevector(p[1], p[3], 0, 1, 2, 3);  // h1 l1 h3 l3
        high = __builtin_shufflevector(evenLanes, oddLanes, 0, 4, 2, 6);
        low = __builtin_shufflevector(evenLanes, oddLanes, 1, 5, 3, 7);
    }
}

// exp(x) for |x| < kFastLimit.
template <class T>
[[gnu::always_inline]] inline T FastExp(T x) {
    // x = (64 k + j) ln2 / 64 + r with |r| <= ln2 / 128. The integer n = 64 k + j lands in
    // the low bits of `shifted`. The high part of ln2 / 64 has trailing zero bits, so
    // x - nd * kStepHigh is exact; r takes the low part with one rounding, whose error
    // rError carries.
    constexpr double kStepsPerUnit = 92.33248261689366; // 64 / ln2
    constexpr double kStepHigh = 0x1.62e42feep-7;
    constexpr double kStepLow = 0x1.a39ef35793c76p-39;
    constexpr double kRoundShift = 0x1.8p52;
    const T shifted = MulAdd(x, Splat<T>(kStepsPerUnit), Splat<T>(kRoundShift));
    const T nd = shifted - kRoundShift;
    const T high = MulAdd(nd, Splat<T>(-kStepHigh), x);
    const T r = MulAdd(nd, Splat<T>(-kStepLow), high);
    const T rError = MulAdd(nd, Splat<T>(-kStepLow), high - r);

    // exp(r) - 1 as a Taylor series to r^6 / 6!, whose remainder is below 2^-70.
    T q = MulAdd(Splat<T>(1.3888888888888889e-03), r, Splat<T>(8.3333333333333332e-03));
    q = MulAdd(q, r, Splat<T>(4.1666666666666664e-02));
    q = MulAdd(q, r, Splat<T>(1.6666666666666666e-01));
    q = MulAdd(q, r, Splat<T>(0.5));
    const T expm1R = r + MulAdd(r * r, q, rError);

    const auto n = BitsOf(shifted);
    T high2;
    T low2;
    LookupPowers<T>((n << 1) & (2 * kTableSize - 2), high2, low2);
    // 2^(j/64) exp(r), with the only rounding of any size in the last addition.
    const T mantissa = high2 + MulAdd(high2, expm1R, low2);
    // Times 2^k, added to the exponent bits: the low twelve bits of k = n >> 6 shifted
    // into the exponent field, the shift's own bits falling off the top (wrapping
    // arithmetic). Every result of this range is normal (exp(-708) > 2^-1022), so this is
    // exactly the product with 2^k.
    return FromBits<T>(BitsOf(mantissa) + ((n >> kTableBits) << 52));
}

} // namespace model_exp

[[gnu::always_inline]] inline double ModelExp(double x) {
    return std::fabs(x) < model_exp::kFastLimit ? model_exp::FastExp(x) : std::exp(x);
}

template <class T>
requires(kLaneCount<T> > 1) [[gnu::always_inline]] inline T ModelExp(T x) {
    T y = model_exp::FastExp(x);
    for (int i = 0; i < kLaneCount<T>; ++i) {
        if (!(std::fabs(x[i]) < model_exp::kFastLimit)) {
            y[i] = std::exp(x[i]);
        }
    }
    return y;
}

#pragma GCC diagnostic pop
