#pragma once
// A lock for sections of well under a microsecond that a worker and the user-interface
// thread share. A taker that finds it held spins a while before it sleeps: a worker put to
// sleep loses to its wake-up far more time than such a section lasts, and the system may
// give its processor to another thread meanwhile. Lockable, so std::lock_guard and
// std::unique_lock take it.

#include <atomic>
#include <cstdint>

class SpinLock {
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock() {
        if (!try_lock()) {
            LockContended();
        }
    }

    bool try_lock() {
        uint32_t expected = kFree;
        return m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                               std::memory_order_relaxed);
    }

    void unlock() {
        if (m_state.exchange(kFree, std::memory_order_release) == kHeldWithSleepers) {
            m_state.notify_one();
        }
    }

private:
    void LockContended();

    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 1;
    static constexpr uint32_t kHeldWithSleepers = 2;
    std::atomic<uint32_t> m_state{kFree};
};
