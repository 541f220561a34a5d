/*
 * Keeps one process-wide choice of code path, lowered to what the processor can run both at first
 * use and on every set.
 */
#include "CodePath.h"

#include <atomic>

namespace {

ModelCodePath Available(ModelCodePath path) {
    if (path == ModelCodePath::Vector && !ProcessorHasVectorPath()) {
        path = ModelCodePath::PlainFused;
    }
    // Runs second so that Vector without FMA drops through PlainFused to Plain.
    if (path == ModelCodePath::PlainFused && !ProcessorHasFusedMultiplyAdd()) {
        path = ModelCodePath::Plain;
    }
    return path;
}

std::atomic<ModelCodePath>& Current() {
    static std::atomic<ModelCodePath> path{Available(ModelCodePath::Vector)};
    return path;
}

} // namespace

bool ProcessorHasVectorPath() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool ProcessorHasFusedMultiplyAdd() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma");
}

ModelCodePath CurrentModelCodePath() {
    // Relaxed order suffices, as no other data is published through the path.
    return Current().load(std::memory_order_relaxed);
}

void SetModelCodePath(ModelCodePath path) {
    Current().store(Available(path), std::memory_order_relaxed);
}
