#include "ManualResetEvent.h"

void ManualResetEvent::Set() {
    // Notified under the lock: once Wait has returned, Set has finished with this object,
    // and its owner may destroy it. IsSet may see the event set a moment earlier.
    std::lock_guard lock(m_mutex);
    m_set.store(true, std::memory_order_release);
    m_changed.notify_all();
}

void ManualResetEvent::Reset() {
    // Without the lock: a waiter only ever waits for the event to be set, and no one needs
    // to be woken for a reset. So the worker's reset for every batch leaves the lock's cache
    // line with the window that sets the event.
    m_set.store(false, std::memory_order_relaxed);
}

bool ManualResetEvent::IsSet() const {
    // The worker asks once a batch, without the lock the window's Set holds.
    return m_set.load(std::memory_order_acquire);
}

void ManualResetEvent::Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_set.load(std::memory_order_relaxed); });
}

bool ManualResetEvent::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout,
                              [this] { return m_set.load(std::memory_order_relaxed); });
}
