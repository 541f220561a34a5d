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

// 2^(j / 64) as the sum of a double and its rounding error, high[j] at 2j and low[j] at
// 2j + 1 side by side, so that one 16-byte load gives both. Printed with "%a" by
// print_exp_table (tests/core/model): a Taylor series of exp(j ln2 / 64) to y^39 / 39!
// summed in x86-64's long double of 64 significant bits, high its rounding to double and
// low the rounding of the rest, so that high + low carries 2^(j/64) to some 64 bits.
// Fixed here because a long double of another width (113 bits on 64-bit ARM) gives other
// low parts and an exponential that differs in the last place; model_tests recompute
// them where long double has 64 bits.
// clang-format off
alignas(16) inline constexpr std::array<double, 2 * kTableSize> kPowerPairs = {
    0x1p+0, 0x0p+0, // 2^(0/64)
    0x1.02c9a3e778061p+0, -0x1.1ap-56, // 2^(1/64)
    0x1.059b0d3158574p+0, 0x1.d7p-55, // 2^(2/64)
    0x1.0874518759bc8p+0, 0x1.14p-57, // 2^(3/64)
    0x1.0b5586cf9890fp+0, 0x1.8a8p-54, // 2^(4/64)
    0x1.0e3ec32d3d1a2p+0, 0x1.2p-59, // 2^(5/64)
    0x1.11301d0125b51p+0, -0x1.6dp-54, // 2^(6/64)
    0x1.1429aaea92dep+0, -0x1.33p-54, // 2^(7/64)
    0x1.172b83c7d517bp+0, -0x1.19p-55, // 2^(8/64)
    0x1.1a35beb6fcb75p+0, 0x1.e6p-55, // 2^(9/64)
    0x1.1d4873168b9aap+0, 0x1.e08p-54, // 2^(10/64)
    0x1.2063b88628cd6p+0, 0x1.ddp-55, // 2^(11/64)
    0x1.2387a6e756238p+0, 0x1.9a8p-54, // 2^(12/64)
    0x1.26b4565e27cddp+0, 0x1.2ep-55, // 2^(13/64)
    0x1.29e9df51fdee1p+0, 0x1.61p-55, // 2^(14/64)
    0x1.2d285a6e4030bp+0, 0x1.008p-54, // 2^(15/64)
    0x1.306fe0a31b715p+0, 0x1.72p-55, // 2^(16/64)
    0x1.33c08b26416ffp+0, 0x1.328p-54, // 2^(17/64)
    0x1.371a7373aa9cbp+0, -0x1.638p-54, // 2^(18/64)
    0x1.3a7db34e59ff7p+0, -0x1.5cp-56, // 2^(19/64)
    0x1.3dea64c123422p+0, 0x1.acp-55, // 2^(20/64)
    0x1.4160a21f72e2ap+0, -0x1.fp-58, // 2^(21/64)
    0x1.44e086061892dp+0, 0x1.9p-59, // 2^(22/64)
    0x1.486a2b5c13cdp+0, 0x1.3ap-56, // 2^(23/64)
    0x1.4bfdad5362a27p+0, 0x1.d8p-56, // 2^(24/64)
    0x1.4f9b2769d2ca7p+0, -0x1.4b8p-54, // 2^(25/64)
    0x1.5342b569d4f82p+0, -0x1.07p-55, // 2^(26/64)
    0x1.56f4736b527dap+0, 0x1.9b8p-54, // 2^(27/64)
    0x1.5ab07dd485429p+0, 0x1.64p-54, // 2^(28/64)
    0x1.5e76f15ad2148p+0, 0x1.bbp-54, // 2^(29/64)
    0x1.6247eb03a5585p+0, -0x1.398p-54, // 2^(30/64)
    0x1.6623882552225p+0, -0x1.bb8p-54, // 2^(31/64)
    0x1.6a09e667f3bcdp+0, -0x1.bd8p-54, // 2^(32/64)
    0x1.6dfb23c651a2fp+0, -0x1.b8p-57, // 2^(33/64)
    0x1.71f75e8ec5f74p+0, -0x1.17p-55, // 2^(34/64)
    0x1.75feb564267c9p+0, -0x1.03p-54, // 2^(35/64)
    0x1.7a11473eb0187p+0, -0x1.42p-55, // 2^(36/64)
    0x1.7e2f336cf4e62p+0, 0x1.04p-56, // 2^(37/64)
    0x1.82589994cce13p+0, -0x1.d5p-54, // 2^(38/64)
    0x1.868d99b4492edp+0, -0x1.fdp-54, // 2^(39/64)
    0x1.8ace5422aa0dbp+0, 0x1.6f8p-54, // 2^(40/64)
    0x1.8f1ae99157736p+0, 0x1.5dp-55, // 2^(41/64)
    0x1.93737b0cdc5e5p+0, -0x1.78p-57, // 2^(42/64)
    0x1.97d829fde4e5p+0, -0x1.d2p-54, // 2^(43/64)
    0x1.9c49182a3f09p+0, 0x1.c8p-56, // 2^(44/64)
    0x1.a0c667b5de565p+0, -0x1.368p-54, // 2^(45/64)
    0x1.a5503b23e255dp+0, -0x1.d4p-54, // 2^(46/64)
    0x1.a9e6b5579fdbfp+0, 0x1.0fp-54, // 2^(47/64)
    0x1.ae89f995ad3adp+0, 0x1.7ap-54, // 2^(48/64)
    0x1.b33a2b84f15fbp+0, -0x1.24p-57, // 2^(49/64)
    0x1.b7f76f2fb5e47p+0, -0x1.58p-56, // 2^(50/64)
    0x1.bcc1e904bc1d2p+0, 0x1.25p-55, // 2^(51/64)
    0x1.c199bdd85529cp+0, 0x1.1p-55, // 2^(52/64)
    0x1.c67f12e57d14bp+0, 0x1.28p-54, // 2^(53/64)
    0x1.cb720dcef9069p+0, 0x1.52p-56, // 2^(54/64)
    0x1.d072d4a07897cp+0, -0x1.cb8p-54, // 2^(55/64)
    0x1.d5818dcfba487p+0, 0x1.2dp-55, // 2^(56/64)
    0x1.da9e603db3285p+0, 0x1.c18p-54, // 2^(57/64)
    0x1.dfc97337b9b5fp+0, -0x1.1a8p-54, // 2^(58/64)
    0x1.e502ee78b3ff6p+0, 0x1.3cp-55, // 2^(59/64)
    0x1.ea4afa2a490dap+0, -0x1.e98p-54, // 2^(60/64)
    0x1.efa1bee615a27p+0, 0x1.dep-54, // 2^(61/64)
    0x1.f50765b6e454p+0, 0x1.9e8p-54, // 2^(62/64)
    0x1.fa7c1819e90d8p+0, 0x1.73p-55, // 2^(63/64)
};
// clang-format on

inline constexpr double kFastLimit = 708.0;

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
