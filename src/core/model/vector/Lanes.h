#pragma once
// Arithmetic on one value or on four side by side. The membrane models of the four
// chambers are integrated in the four lanes of a vector: every lane sees exactly the
// IEEE operations of the one-chamber code, so the results are the same bit for bit.

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Vectors of four doubles are passed between these inline functions only, never across
// a call boundary, so the note that their ABI differs without AVX does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

using Vec4 = double __attribute__((vector_size(32)));
using Vec4Bits = uint64_t __attribute__((vector_size(32)));

template <class T>
inline constexpr int kLaneCount = sizeof(T) / sizeof(double);

// The unsigned integers of the same width as T, for its bit patterns.
template <class T>
using BitsOfType = std::conditional_t<kLaneCount<T> == 1, uint64_t, Vec4Bits>;

template <class T>
[[gnu::always_inline]] inline BitsOfType<T> BitsOf(T x) {
    BitsOfType<T> bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

template <class T>
[[gnu::always_inline]] inline T FromBits(BitsOfType<T> bits) {
    T x;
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

// a * b + c with one rounding. One lane: the library's correctly rounded fma, a single
// instruction in code compiled for FMA. Four lanes: the FMA instruction, so only code
// compiled for AVX2 and FMA may use it.
[[gnu::always_inline]] inline double MulAdd(double a, double b, double c) {
#if defined(__wasm__)
    // WebAssembly has no fused multiply-add, and the C library's computes one in
    // software, which made a step twenty times slower: the browser edition rounds the
    // product and the sum apart, so its last digits may differ from the native paths'.
    return a * b + c;
#else
    return std::fma(a, b, c);
#endif
}

[[gnu::target("avx2,fma")]] inline Vec4 MulAdd(Vec4 a, Vec4 b, Vec4 c) {
    return _mm256_fmadd_pd(a, b, c);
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
