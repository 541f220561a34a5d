#pragma once
// The Qt side of a window as the worker sees it: a message or an invalidate becomes an
// event posted to the receiver, which handles it on the user-interface thread. Posting is
// safe from any thread; the receiver must outlive every worker that holds this target.
//
// Messages marked as coalesced are posted only while none of them is pending, so a
// patient whose cycles are very short cannot flood the event queue: the receiver calls
// Received() before it acts on one, and the next post goes out again.
//
// A graph view's target goes through the graph mailbox (GraphMailbox.h): its messages and
// invalidates reach it in the order posted, a little later, and without a wake-up of the
// user-interface thread for each.

#include "run/WindowTarget.h"

#include <QEvent>
#include <QObject>

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>

// The event a posted message arrives as; its type is the message's number.
class WindowMessageEvent final : public QEvent {
public:
    explicit WindowMessageEvent(uint32_t message)
        : QEvent(static_cast<QEvent::Type>(message)), m_message(message) {}
    uint32_t Message() const { return m_message; }

private:
    uint32_t m_message;
};

class QtWindowTarget final : public WindowTarget {
public:
    enum class Delivery { Posted, Mailbox };

    QtWindowTarget(QObject& receiver, std::initializer_list<uint32_t> coalesced = {},
                   Delivery delivery = Delivery::Posted);
    ~QtWindowTarget();
    QtWindowTarget(const QtWindowTarget&) = delete;
    QtWindowTarget& operator=(const QtWindowTarget&) = delete;

    void Post(uint32_t message) override;
    // Posted as an InvalidateEventType() event; the receiver calls update() for it.
    void Invalidate(bool erase) override;
    void Expedite(std::chrono::nanoseconds needed) override;

    // User-interface thread, before acting on a coalesced message.
    void Received(uint32_t message);
    bool IsPending(uint32_t message) const;

    // The event type of an invalidate; erase is not told apart, as a Qt repaint always
    // paints the whole dirty area.
    static QEvent::Type InvalidateEventType();
    static bool IsWindowMessage(const QEvent& event, uint32_t message) {
        return event.type() == static_cast<QEvent::Type>(message);
    }

private:
    struct Coalesced {
        uint32_t message = 0;
        std::atomic<int32_t> pending{0};
    };
    static constexpr int kMaxCoalesced = 4;

    Coalesced* Find(uint32_t message);
    const Coalesced* Find(uint32_t message) const;

    QObject& m_receiver;
    Delivery m_delivery;
    std::array<Coalesced, kMaxCoalesced> m_coalesced;
    int m_coalescedCount = 0;
    std::atomic<int32_t> m_invalidatePending{0};
};
