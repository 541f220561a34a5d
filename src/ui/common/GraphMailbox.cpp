#include "GraphMailbox.h"

#include "QtWindowTarget.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <mutex>
#include <utility>

namespace {

// The mailbox looks more often while batches arrive and less often while none do: the
// interval halves after a look that found letters and doubles after one that found none.
// At its shortest it is well within the time a worker running flat out takes to fill a
// window's next batch, so that it rarely waits for the window; at its longest it is what a
// batch no worker asks for waits at most, after a pause or on curves that have stopped.
constexpr std::chrono::microseconds kShortestLook(100);
constexpr std::chrono::microseconds kLongestLook(8000);

int64_t SteadyNanoseconds(std::chrono::nanoseconds from) {
    return (std::chrono::steady_clock::now() + from).time_since_epoch().count();
}

QEvent::Type DeliveryEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

GraphMailbox::GraphMailbox() : m_clock([this] { Look(); }) {}

GraphMailbox& GraphMailbox::Instance() {
    // Made on the user-interface thread by the first window that attaches, and left for
    // the process's end: workers may post to it until their windows are gone.
    static GraphMailbox* const mailbox = new GraphMailbox;
    return *mailbox;
}

void GraphMailbox::Post(QObject& receiver, uint32_t message) {
    std::lock_guard guard(m_lock);
    m_letters.push_back(Letter{&receiver, message});
}

void GraphMailbox::Expedite(std::chrono::nanoseconds needed) {
    // A look that comes in time spares the worker the system call that wakes this thread.
    if (needed.count() > 0 &&
        m_nextLook.load(std::memory_order_relaxed) <= SteadyNanoseconds(needed)) {
        return;
    }
    if (m_deliveryPosted.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    QCoreApplication::postEvent(this, new QEvent(DeliveryEventType()));
}

void GraphMailbox::Attach() {
    if (m_receivers++ == 0) {
        m_clock.Start(kLongestLook);
        m_nextLook.store(SteadyNanoseconds(kLongestLook), std::memory_order_relaxed);
    }
}

void GraphMailbox::Detach(QObject& receiver) {
    {
        std::lock_guard guard(m_lock);
        m_letters.erase(std::remove_if(m_letters.begin() + static_cast<ptrdiff_t>(m_first),
                                       m_letters.end(),
                                       [&receiver](const Letter& letter) {
                                           return letter.receiver == &receiver;
                                       }),
                        m_letters.end());
    }
    if (--m_receivers == 0) {
        m_clock.Stop();
        m_nextLook.store(INT64_MAX, std::memory_order_relaxed);
    }
}

void GraphMailbox::DeliverNow() {
    // Cleared first: a letter posted from here on asks for a delivery of its own.
    m_deliveryPosted.store(false, std::memory_order_release);
    size_t left = 0;
    {
        std::lock_guard guard(m_lock);
        // What the last delivery left behind moves to the front, so the list never grows
        // while letters keep coming.
        m_letters.erase(m_letters.begin(), m_letters.begin() + static_cast<ptrdiff_t>(m_first));
        m_first = 0;
        left = m_letters.size();
    }
    // The letters there now, one at a time: a receiver going away while another one
    // handles its letter takes its own letters out first, and letters the workers post
    // meanwhile wait for the next look, so the user-interface thread is not held here.
    for (; left > 0; --left) {
        Letter letter{};
        {
            std::lock_guard guard(m_lock);
            if (m_first == m_letters.size()) {
                break;
            }
            letter = m_letters[m_first++];
        }
        WindowMessageEvent message(letter.message);
        QCoreApplication::sendEvent(letter.receiver, &message);
        m_deliveredSinceLook = true;
    }
}

void GraphMailbox::Look() {
    const std::chrono::microseconds interval = m_clock.Interval();
    DeliverNow();
    // Letters a worker asked to have delivered since the last look count too: they came
    // in between looks that were too far apart.
    const bool delivered = std::exchange(m_deliveredSinceLook, false);
    const std::chrono::microseconds next =
        delivered ? std::max(interval / 2, kShortestLook) : std::min(interval * 2, kLongestLook);
    m_clock.Start(next);
    m_nextLook.store(SteadyNanoseconds(next), std::memory_order_relaxed);
}

bool GraphMailbox::event(QEvent* event) {
    if (event->type() == DeliveryEventType()) {
        DeliverNow();
        return true;
    }
    return QObject::event(event);
}
