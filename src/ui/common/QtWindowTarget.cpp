/*
 * Turns a worker's calls into Qt events for one receiver, either straight through the event queue
 * or through the shared graph mailbox. A pending flag for each coalesced message, and one for the
 * repaint, is set when it is posted and cleared by Received; while it is set, further posts of the
 * same kind are dropped. A receiver that fails to call Received therefore gets that message once
 * and never again.
 */
#include "QtWindowTarget.h"

#include "GraphMailbox.h"

#include <QCoreApplication>

#include <cassert>

QtWindowTarget::QtWindowTarget(QObject& receiver, std::initializer_list<uint32_t> coalesced,
                               Delivery delivery)
    : m_receiver(receiver), m_delivery(delivery) {
    if (m_delivery == Delivery::Mailbox) {
        // Counts this receiver in, and the first one starts the mailbox's looks; the destructor
        // must match it with a Detach.
        GraphMailbox::Instance().Attach();
    }
    assert(coalesced.size() <= kMaxCoalesced);
    for (const uint32_t message : coalesced) {
        // A message that finds no room in the table is still delivered, but without coalescing.
        if (m_coalescedCount < kMaxCoalesced) {
            m_coalesced[static_cast<size_t>(m_coalescedCount++)].message = message;
        }
    }
}

QtWindowTarget::~QtWindowTarget() {
    if (m_delivery == Delivery::Mailbox) {
        // Takes out letters still queued, which the mailbox would otherwise send to a receiver
        // that is gone.
        GraphMailbox::Instance().Detach(m_receiver);
    }
}

QtWindowTarget::Coalesced* QtWindowTarget::Find(uint32_t message) {
    // Needs no lock: the table is filled in the constructor, and after that only the pending flags
    // change.
    for (int i = 0; i < m_coalescedCount; ++i) {
        if (m_coalesced[static_cast<size_t>(i)].message == message) {
            return &m_coalesced[static_cast<size_t>(i)];
        }
    }
    return nullptr;
}

const QtWindowTarget::Coalesced* QtWindowTarget::Find(uint32_t message) const {
    return const_cast<QtWindowTarget*>(this)->Find(message);
}

void QtWindowTarget::Post(uint32_t message) {
    if (Coalesced* slot = Find(message)) {
        // Setting and testing in one step lets just one of several workers posting at once queue
        // the message.
        if (slot->pending.exchange(1, std::memory_order_acq_rel) != 0) {
            return;
        }
    }
    if (m_delivery == Delivery::Mailbox) {
        GraphMailbox::Instance().Post(m_receiver, message);
        return;
    }
    QCoreApplication::postEvent(&m_receiver, new WindowMessageEvent(message));
}

void QtWindowTarget::Invalidate(bool /*erase*/) {
    // One pending repaint is as good as many.
    if (m_invalidatePending.exchange(1, std::memory_order_acq_rel) != 0) {
        return;
    }
    if (m_delivery == Delivery::Mailbox) {
        // Behind the batches posted before it, and at once: the window redraws.
        GraphMailbox::Instance().Post(m_receiver, static_cast<uint32_t>(InvalidateEventType()));
        // Zero asks for delivery now rather than at the next look.
        GraphMailbox::Instance().Expedite(std::chrono::nanoseconds(0));
        return;
    }
    QCoreApplication::postEvent(&m_receiver, new QEvent(InvalidateEventType()));
}

void QtWindowTarget::Expedite(std::chrono::nanoseconds needed) {
    // A directly posted event is already in the queue, so there is nothing to hurry.
    if (m_delivery == Delivery::Mailbox) {
        GraphMailbox::Instance().Expedite(needed);
    }
}

void QtWindowTarget::Received(uint32_t message) {
    // The repaint has its own flag outside the table.
    if (message == static_cast<uint32_t>(InvalidateEventType())) {
        m_invalidatePending.store(0, std::memory_order_release);
        return;
    }
    if (Coalesced* slot = Find(message)) {
        // Cleared before the receiver acts, so a post made while it works is queued anew instead
        // of being lost.
        slot->pending.store(0, std::memory_order_release);
    }
}

bool QtWindowTarget::IsPending(uint32_t message) const {
    const Coalesced* slot = Find(message);
    return slot != nullptr && slot->pending.load(std::memory_order_acquire) != 0;
}

QEvent::Type QtWindowTarget::InvalidateEventType() {
    // Registered once, on first use, so each later call returns the same number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
