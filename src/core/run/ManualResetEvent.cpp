#include "ManualResetEvent.h"

void ManualResetEvent::Set() {
    // Notified under the lock: once a waiter has seen the event set, Set has finished
    // with this object, and its owner may destroy it.
    std::lock_guard lock(m_mutex);
    m_bSet = true;
    m_changed.notify_all();
}

void ManualResetEvent::Reset() {
    std::lock_guard lock(m_mutex);
    m_bSet = false;
}

bool ManualResetEvent::IsSet() const {
    std::lock_guard lock(m_mutex);
    return m_bSet;
}

void ManualResetEvent::Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_bSet; });
}

bool ManualResetEvent::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_bSet; });
}
