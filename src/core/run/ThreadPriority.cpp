/*
 * Switches a thread between Linux's idle and ordinary scheduling policies through one helper;
 * elsewhere both setters just return false.
 */
#include "ThreadPriority.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace {

bool SetPolicy([[maybe_unused]] std::thread::native_handle_type thread,
               [[maybe_unused]] int policy) {
#if defined(__linux__)
    sched_param param{};
    // Both policies accept only 0 here; another value makes the call fail with EINVAL.
    param.sched_priority = 0;
    return pthread_setschedparam(thread, policy, &param) == 0;
#else
    return false;
#endif
}

} // namespace

bool SetIdlePriority(std::thread::native_handle_type thread) {
#if defined(__linux__)
    return SetPolicy(thread, SCHED_IDLE);
#else
    return SetPolicy(thread, 0);
#endif
}

bool SetNormalPriority(std::thread::native_handle_type thread) {
#if defined(__linux__)
    return SetPolicy(thread, SCHED_OTHER);
#else
    return SetPolicy(thread, 0);
#endif
}

bool WorkersRunIdle() {
    // Read once, at the first call; later changes to the variable have no effect.
    static const bool idle = [] {
        const char* priority = std::getenv("QUORVAN_WORKER_PRIORITY");
        // Case counts: "Normal" still gives idle.
        return priority == nullptr || std::strcmp(priority, "normal") != 0;
    }();
    return idle;
}
