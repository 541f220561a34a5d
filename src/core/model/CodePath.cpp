/*
 * Holds one process-wide choice of code path, made from the processor's features on first use and
 * changeable afterwards.
 */
#include "CodePath.h"

#include <atomic>

namespace {

std::atomic<ModelCodePath>& Current() {
    static std::atomic<ModelCodePath> path{ProcessorHasVectorPath() ? ModelCodePath::Vector
                                                                    : ModelCodePath::Plain};
    return path;
}

} // namespace

bool ProcessorHasVectorPath() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

ModelCodePath CurrentModelCodePath() {
    return Current().load(std::memory_order_relaxed);
}

void SetModelCodePath(ModelCodePath path) {
    // A request for Vector is stored as Plain when the processor lacks AVX2.
    Current().store(ProcessorHasVectorPath() ? path : ModelCodePath::Plain,
                    std::memory_order_relaxed);
}
