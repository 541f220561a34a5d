#pragma once
// The lock of one graph window's plot. The patient's worker takes it in every pass, the
// user-interface thread only when it changes or reads the plot's mapping: so the worker's
// side costs no locked instruction and no memory barrier, and the other side pays for
// both. Where the system can make every thread of the process pass a memory barrier, a
// taker of the other side has it do so after announcing itself, which orders the worker's
// plain store and load as a barrier of its own would; elsewhere both sides take the usual
// barriers. Lockable (the other side), so std::lock_guard and std::unique_lock take it.

#include "SpinLock.h"

#include <atomic>
#include <cstdint>

class GraphLock {
public:
    GraphLock();
    GraphLock(const GraphLock&) = delete;
    GraphLock& operator=(const GraphLock&) = delete;

    // The worker's side: one thread, the link's worker, never nested with the other side.
    void WorkerLock() {
        if (!WorkerTryLock()) {
            WorkerLockContended();
        }
    }
    void WorkerUnlock() { m_workerInside.store(0, std::memory_order_release); }
    // The worker's last use of the lock, before it frees it: returns once no taker of the
    // other side holds it or is still letting go of it.
    void WorkerAwaitRelease();

    // Any other thread.
    void lock();
    void unlock();

    // The worker's side as a scoped guard.
    class WorkerGuard {
    public:
        explicit WorkerGuard(GraphLock& lock) : m_lock(lock) { m_lock.WorkerLock(); }
        ~WorkerGuard() { m_lock.WorkerUnlock(); }
        WorkerGuard(const WorkerGuard&) = delete;
        WorkerGuard& operator=(const WorkerGuard&) = delete;

    private:
        GraphLock& m_lock;
    };

private:
    bool WorkerTryLock() {
        if (m_asymmetric) {
            m_workerInside.store(1, std::memory_order_relaxed);
            // The other side's process-wide barrier stands in for a processor barrier
            // here; the compiler must still keep the store before the load.
            std::atomic_signal_fence(std::memory_order_seq_cst);
        } else {
            m_workerInside.exchange(1, std::memory_order_seq_cst);
        }
        if (m_otherWants.load(m_asymmetric ? std::memory_order_acquire
                                           : std::memory_order_seq_cst) == 0) {
            return true;
        }
        m_workerInside.store(0, std::memory_order_release);
        return false;
    }
    void WorkerLockContended();

    // Whether the other side's process-wide barrier is available; fixed at construction,
    // before either side takes the lock.
    const bool m_asymmetric;
    std::atomic<uint32_t> m_workerInside{0};
    std::atomic<uint32_t> m_otherWants{0};
    SpinLock m_others; // keeps takers of the other side apart
};
