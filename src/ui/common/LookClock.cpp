/*
 * Calls a function repeatedly from the event loop of the thread that made the clock. On Linux a
 * timer descriptor watched by a socket notifier gives intervals below a millisecond; elsewhere, or
 * when no descriptor can be had, a QTimer takes over. Start and Stop keep m_interval in step with
 * whichever source is in use, and zero there means stopped.
 */
#include "LookClock.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <utility>

#if defined(__linux__)
#include <sys/timerfd.h>
#include <unistd.h>
#endif

LookClock::LookClock(std::function<void()> tick) : m_tick(std::move(tick)) {
#if defined(__linux__)
    m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
#endif
    if (m_fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        m_notifier->setEnabled(false);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
#if defined(__linux__)
            // The read also clears the descriptor's ready state; without it the notifier would
            // fire again at once.
            uint64_t expirations = 0;
            // Ticks missed while the thread was busy are one tick.
            if (::read(m_fd, &expirations, sizeof expirations) <= 0) {
                return;
            }
#endif
            m_tick();
        });
        return;
    }
    m_timer = std::make_unique<QTimer>();
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { m_tick(); });
}

LookClock::~LookClock() {
    // The notifier must go before the descriptor it watches is closed.
    m_notifier.reset();
#if defined(__linux__)
    if (m_fd >= 0) {
        ::close(m_fd);
    }
#endif
}

void LookClock::Start(std::chrono::microseconds interval) {
    // Zero would read as stopped and would disarm the descriptor.
    interval = std::max(interval, std::chrono::microseconds(1));
    // An unchanged interval leaves the running timer alone, so repeated calls do not put off the
    // next tick.
    if (interval == m_interval) {
        return;
    }
    m_interval = interval;
    if (m_timer != nullptr) {
        // Rounded up to whole milliseconds: 100 µs becomes 1 ms, never 0. Interval() still returns
        // the 100 µs asked for.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(interval);
        m_timer->start(static_cast<int>(ms.count()));
        return;
    }
#if defined(__linux__)
    // The nanosecond field must stay below one second, so 1,500,000 µs is split into 1 s and
    // 500,000,000 ns.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval);
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(interval - seconds);
    itimerspec spec{};
    spec.it_interval.tv_sec = static_cast<time_t>(seconds.count());
    spec.it_interval.tv_nsec = static_cast<long>(nanoseconds.count());
    // The first tick comes one full interval from now; a zero value here would disarm the timer.
    spec.it_value = spec.it_interval;
    timerfd_settime(m_fd, 0, &spec, nullptr);
    m_notifier->setEnabled(true);
#endif
}

void LookClock::Stop() {
    // Reset so that a later Start with the same interval is not taken for unchanged.
    m_interval = std::chrono::microseconds(0);
    if (m_timer != nullptr) {
        m_timer->stop();
        return;
    }
#if defined(__linux__)
    const itimerspec stopped{};
    timerfd_settime(m_fd, 0, &stopped, nullptr);
    m_notifier->setEnabled(false);
#endif
}
