// The processor intrinsics the core's x86 vector path names. WebAssembly runs the plain
// path (it reports no AVX2), so the vector path is compiled but never called; its fused
// multiply-add is spelled here lane by lane so that it compiles.
#pragma once

using CompatVec4 = double __attribute__((vector_size(32)));

inline CompatVec4 _mm256_fmadd_pd(CompatVec4 a, CompatVec4 b, CompatVec4 c) {
    return a * b + c;
}

inline void _mm_pause() {}
