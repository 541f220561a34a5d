#pragma once
// The workers' graph messages on their way to the user-interface thread. A posted batch
// waits here without waking that thread, which a worker pays for with a system call on
// every batch: it is delivered when a worker is about to need the window's answer
// (Expedite), or at the latest with the mailbox's next look, a few milliseconds on. One
// wake-up then serves every window with a batch waiting. Messages reach each receiver in
// the order posted.

#include <QBasicTimer>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

class GraphMailbox final : public QObject {
public:
    // The one mailbox, living on the user-interface thread; made by the first window that
    // takes its messages through it.
    static GraphMailbox& Instance();

    // Any thread: queues the message for the receiver.
    void Post(QObject& receiver, uint32_t message);
    // Any thread: has the user-interface thread deliver what is queued now.
    void Expedite();

    // User-interface thread: a receiver that takes its messages through the mailbox; one
    // that goes away drops what is still queued for it.
    void Attach();
    void Detach(QObject& receiver);
    // User-interface thread: delivers everything queued, in order.
    void DeliverNow();

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    GraphMailbox();

    struct Letter {
        QObject* receiver;
        uint32_t message;
    };

    std::mutex m_lock;
    std::deque<Letter> m_letters; // under m_lock
    std::atomic<bool> m_waiting{false};
    // A delivery event is on its way.
    std::atomic<bool> m_deliveryPosted{false};
    QBasicTimer m_look;
    int m_receivers = 0;
};
