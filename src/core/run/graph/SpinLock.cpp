#include "SpinLock.h"

#include "CpuRelax.h"

namespace {

// Rounds of waiting before the taker sleeps: some tens of microseconds, longer than any
// section this lock guards.
constexpr int kSpins = 2000;

} // namespace

void SpinLock::LockContended() {
    for (int i = 0; i < kSpins; ++i) {
        CpuRelax();
        if (m_state.load(std::memory_order_relaxed) == kFree && try_lock()) {
            return;
        }
    }
    // From here on the holder wakes a sleeper when it lets go.
    uint32_t state = m_state.exchange(kHeldWithSleepers, std::memory_order_acquire);
    while (state != kFree) {
        m_state.wait(kHeldWithSleepers, std::memory_order_relaxed);
        state = m_state.exchange(kHeldWithSleepers, std::memory_order_acquire);
    }
}
