/*
 * Replaces the program's global operator new and delete, counting requests and keeping the largest
 * size asked for in relaxed atomics that several threads may update at once.
 */
#include "AllocationWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_count{0};
std::atomic<std::size_t> g_largest{0};

} // namespace

long AllocationCount() {
    return g_count.load(std::memory_order_relaxed);
}

std::size_t LargestAllocation() {
    return g_largest.load(std::memory_order_relaxed);
}

void ResetLargestAllocation() {
    g_largest.store(0, std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    g_count.fetch_add(1, std::memory_order_relaxed);
    std::size_t largest = g_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads largest, so the loop also ends once another thread has stored a
    // size at least as big.
    while (size > largest &&
           !g_largest.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
    }
    // malloc(0) may return null, which would look like a failure here.
    if (void* p = std::malloc(size != 0 ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

// The memory came from malloc, so free is the matching release.
void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
