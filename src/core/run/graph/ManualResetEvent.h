#pragma once
// An event that stays set until it is reset, releasing every waiter while set.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet) : m_set(initiallySet) {}

    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Returns once the event is set.
    void Wait();
    // Returns whether the event was set within the timeout.
    bool WaitFor(std::chrono::milliseconds timeout);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Set under the mutex, reset and read without it.
    std::atomic<bool> m_set;
};
