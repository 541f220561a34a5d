#include "GraphMailbox.h"

#include "QtWindowTarget.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <algorithm>

namespace {

// How often the mailbox looks without being asked (ms): what a batch a worker never asks
// for waits at most, after a pause or on curves that stopped moving.
constexpr int kLookInterval = 8;

QEvent::Type DeliveryEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

GraphMailbox::GraphMailbox() = default;

GraphMailbox& GraphMailbox::Instance() {
    // Made on the user-interface thread by the first window that attaches, and left for
    // the process's end: workers may post to it until their windows are gone.
    static GraphMailbox* const mailbox = new GraphMailbox;
    return *mailbox;
}

void GraphMailbox::Post(QObject& receiver, uint32_t message) {
    std::lock_guard guard(m_lock);
    m_letters.push_back(Letter{&receiver, message});
    m_waiting.store(true, std::memory_order_relaxed);
}

void GraphMailbox::Expedite() {
    if (!m_waiting.load(std::memory_order_relaxed)) {
        return;
    }
    if (m_deliveryPosted.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    QCoreApplication::postEvent(this, new QEvent(DeliveryEventType()));
}

void GraphMailbox::Attach() {
    if (m_receivers++ == 0) {
        m_look.start(kLookInterval, Qt::PreciseTimer, this);
    }
}

void GraphMailbox::Detach(QObject& receiver) {
    {
        std::lock_guard guard(m_lock);
        m_letters.erase(std::remove_if(m_letters.begin(), m_letters.end(),
                                       [&receiver](const Letter& letter) {
                                           return letter.receiver == &receiver;
                                       }),
                        m_letters.end());
    }
    if (--m_receivers == 0) {
        m_look.stop();
    }
}

void GraphMailbox::DeliverNow() {
    // Cleared first: a letter posted from here on asks for a delivery of its own.
    m_deliveryPosted.store(false, std::memory_order_release);
    size_t left = 0;
    {
        std::lock_guard guard(m_lock);
        left = m_letters.size();
    }
    // The letters there now, one at a time: a receiver going away while another one
    // handles its letter takes its own letters out first, and letters the workers post
    // meanwhile wait for their own delivery, so the user-interface thread is not held here.
    for (; left > 0; --left) {
        Letter letter{};
        {
            std::lock_guard guard(m_lock);
            if (m_letters.empty()) {
                break;
            }
            letter = m_letters.front();
            m_letters.pop_front();
        }
        WindowMessageEvent message(letter.message);
        QCoreApplication::sendEvent(letter.receiver, &message);
    }
    std::lock_guard guard(m_lock);
    if (m_letters.empty()) {
        m_waiting.store(false, std::memory_order_relaxed);
    } else {
        m_waiting.store(true, std::memory_order_relaxed);
    }
}

bool GraphMailbox::event(QEvent* event) {
    if (event->type() == DeliveryEventType()) {
        DeliverNow();
        return true;
    }
    return QObject::event(event);
}

void GraphMailbox::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_look.timerId()) {
        DeliverNow();
        return;
    }
    QObject::timerEvent(event);
}
