#include "RunGate.h"

void RunGate::Resume() {
    std::lock_guard lock(m_mutex);
    m_bRunning.store(1, std::memory_order_release);
    m_changed.notify_all();
}

void RunGate::Pause() {
    std::unique_lock lock(m_mutex);
    m_bRunning.store(0, std::memory_order_release);
    m_changed.wait(lock, [this] { return m_worker != Worker::Stepping || StopRequested(); });
}

void RunGate::RequestStop() {
    std::lock_guard lock(m_mutex);
    m_bStop.store(1, std::memory_order_release);
    m_changed.notify_all();
}

void RunGate::WaitForStart() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return Released(); });
    m_worker = Worker::Stepping;
}

void RunGate::Hold() {
    std::unique_lock lock(m_mutex);
    m_worker = Worker::Held;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return Released(); });
    m_worker = Worker::Stepping;
}

void RunGate::BeginWait() {
    std::lock_guard lock(m_mutex);
    m_worker = Worker::Held;
    m_changed.notify_all();
}

void RunGate::EndWait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return Released(); });
    m_worker = Worker::Stepping;
}

void RunGate::Ended() {
    std::lock_guard lock(m_mutex);
    m_worker = Worker::Outside;
    m_changed.notify_all();
}
