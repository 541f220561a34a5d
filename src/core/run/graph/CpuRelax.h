#pragma once
// One round of a wait that spins: tells the processor so, which spares the other thread
// of its core and the power a tight loop would take.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
