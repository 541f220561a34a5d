#pragma once
// Arithmetic on one value or on two side by side. The membrane model of two chambers is
// integrated in the two lanes of a vector: every lane sees exactly the IEEE operations
// of the one-chamber code, so the results are the same bit for bit, for half the
// instructions.

#include <cmath>
#include <cstdint>
#include <cstring>

// Vectors of four doubles are passed between these inline functions only, never across
// a call boundary, so the note that their ABI differs without AVX does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

using Vec2 = double __attribute__((vector_size(16)));
using Vec2Bits = uint64_t __attribute__((vector_size(16)));
using Vec2Mask = int64_t __attribute__((vector_size(16)));

using Vec4 = double __attribute__((vector_size(32)));
using Vec4Bits = uint64_t __attribute__((vector_size(32)));
using Vec4Mask = int64_t __attribute__((vector_size(32)));

template <class T>
inline constexpr int kLaneCount = sizeof(T) / sizeof(double);

// Bit pattern of a value, as unsigned integers of the same width.
[[gnu::always_inline]] inline uint64_t BitsOf(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}
[[gnu::always_inline]] inline Vec2Bits BitsOf(Vec2 x) {
    Vec2Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}
[[gnu::always_inline]] inline Vec4Bits BitsOf(Vec4 x) {
    Vec4Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}
[[gnu::always_inline]] inline Vec4 FromBits(Vec4Bits bits) {
    Vec4 x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}
[[gnu::always_inline]] inline double FromBits(uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}
[[gnu::always_inline]] inline Vec2 FromBits(Vec2Bits bits) {
    Vec2 x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// cond ? a : b, lane by lane.
template <class Mask, class T>
[[gnu::always_inline]] inline T Select(Mask cond, T a, T b) {
    return cond ? a : b;
}

template <class T>
[[gnu::always_inline]] inline T Splat(double x) {
    if constexpr (kLaneCount<T> == 1) {
        return x;
    } else {
        return T{} + x;
    }
}

// A library function applied lane by lane.
template <class T, class F>
[[gnu::always_inline]] inline T EachLane(T x, F f) {
    if constexpr (kLaneCount<T> == 1) {
        return f(x);
    } else {
        T y;
        for (int i = 0; i < kLaneCount<T>; ++i) {
            y[i] = f(x[i]);
        }
        return y;
    }
}

#pragma GCC diagnostic pop
