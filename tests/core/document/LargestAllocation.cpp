/*
 * The replaced operator new raises an atomic maximum to the requested size before allocating, so a
 * reset followed by some work leaves that work's largest request to be read.
 */
#include "LargestAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_largest{0};

} // namespace

std::size_t LargestAllocation() {
    return g_largest.load(std::memory_order_relaxed);
}

void ResetLargestAllocation() {
    g_largest.store(0, std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    std::size_t largest = g_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads largest, so the loop ends once another thread has stored a bigger
    // size.
    while (size > largest &&
           !g_largest.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
    }
    // malloc(0) may return null, which would look like exhausted memory.
    if (void* p = std::malloc(size != 0 ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
