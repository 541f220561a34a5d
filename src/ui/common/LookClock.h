#pragma once
// A repeating tick on the user-interface thread with an interval finer than a millisecond,
// which Qt's timers do not have: the graph mailbox's looks while batches arrive.

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

class LookClock {
public:
    explicit LookClock(std::function<void()> tick);
    ~LookClock();
    LookClock(const LookClock&) = delete;
    LookClock& operator=(const LookClock&) = delete;

    // Ticks every interval from now on; a new interval replaces the one before.
    void Start(std::chrono::microseconds interval);
    void Stop();
    bool Running() const { return m_interval.count() != 0; }
    std::chrono::microseconds Interval() const { return m_interval; }

private:
    std::function<void()> m_tick;
    std::chrono::microseconds m_interval{0};
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_timer; // where the system has no timer descriptor
};
