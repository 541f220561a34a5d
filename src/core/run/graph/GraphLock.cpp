#include "GraphLock.h"

#include "CpuRelax.h"

#include <chrono>
#include <thread>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

#if defined(__linux__)
long Membarrier(int command) {
    return ::syscall(SYS_membarrier, command, 0, 0);
}
#endif

// Registers the process for the expedited process-wide barrier, once; whether it may use it.
bool ProcessBarrierAvailable() {
#if defined(__linux__) && !defined(__SANITIZE_THREAD__)
    static const bool available = [] {
        const long commands = Membarrier(MEMBARRIER_CMD_QUERY);
        return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
               Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
    }();
    return available;
#else
    // The thread checker cannot see the process-wide barrier: it gets the usual ones.
    return false;
#endif
}

// Every thread of the process that is running now passes a full memory barrier before
// this returns; a thread not running passes one when it is next scheduled.
void ProcessBarrier() {
#if defined(__linux__)
    Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
#endif
}

// Rounds of spinning before a waiter yields its processor: some tens of microseconds,
// longer than any section the lock guards.
constexpr int kSpins = 2000;

} // namespace

GraphLock::GraphLock() : m_asymmetric(ProcessBarrierAvailable()) {}

void GraphLock::WorkerLockContended() {
    for (;;) {
        // The other side's sections are short, but its thread may lose its processor in one.
        for (int i = 0; i < kSpins && m_otherWants.load(std::memory_order_relaxed) != 0; ++i) {
            CpuRelax();
        }
        m_otherWants.wait(1, std::memory_order_relaxed);
        if (WorkerTryLock()) {
            return;
        }
    }
}

void GraphLock::WorkerAwaitRelease() {
    WorkerLock();
    WorkerUnlock();
    // A taker of the other side that has cleared its wish still lets go of the lock
    // between the takers of its side; that is its last touch of this object.
    m_others.lock();
    m_others.unlock();
}

void GraphLock::lock() {
    m_others.lock();
    if (m_asymmetric) {
        m_otherWants.store(1, std::memory_order_relaxed);
        // After it, a worker not yet inside sees the wish, and one inside is seen.
        ProcessBarrier();
    } else {
        m_otherWants.exchange(1, std::memory_order_seq_cst);
    }
    // The worker's sections last well under a microsecond, unless its thread loses its
    // processor in one: an idle-priority worker may wait a while for it.
    for (int i = 0; m_workerInside.load(std::memory_order_seq_cst) != 0; ++i) {
        if (i < kSpins) {
            CpuRelax();
        } else if (i < 2 * kSpins) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
}

void GraphLock::unlock() {
    // The worker may free the lock once it sees the last two done (WorkerAwaitRelease):
    // the wake-up touches no memory of it, and the other side's own lock is let go last.
    m_otherWants.store(0, std::memory_order_release);
    m_otherWants.notify_all();
    m_others.unlock();
}
