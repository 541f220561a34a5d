#pragma once
// The workers' graph messages on their way to the user-interface thread. A posted batch
// waits here without waking that thread: a wake-up costs the worker a system call, and
// the system may put the woken thread on the worker's own processor, which a worker of
// idle priority then gives up. The mailbox instead looks on its own, every tenth of a
// millisecond while batches arrive and every few milliseconds while none do; a worker that
// would have to wait for a window's answer before the next look asks for a delivery at
// once (Expedite). One look serves every window with a batch waiting. Messages reach each
// receiver in the order posted.

#include "LookClock.h"
#include "run/graph/SpinLock.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

class GraphMailbox final : public QObject {
public:
    // The one mailbox, living on the user-interface thread; made by the first window that
    // takes its messages through it.
    static GraphMailbox& Instance();

    // Any thread: queues the message for the receiver.
    void Post(QObject& receiver, uint32_t message);
    // Any thread: has the user-interface thread deliver what is queued now, or within
    // `needed` where its next look comes by then.
    void Expedite(std::chrono::nanoseconds needed);

    // User-interface thread: a receiver that takes its messages through the mailbox; one
    // that goes away drops what is still queued for it.
    void Attach();
    void Detach(QObject& receiver);
    // User-interface thread: delivers everything queued, in order.
    void DeliverNow();

protected:
    bool event(QEvent* event) override;

private:
    GraphMailbox();
    void Look();

    struct Letter {
        QObject* receiver;
        uint32_t message;
    };

    SpinLock m_lock;
    // Under m_lock: the letters from m_first on are queued, those before it delivered; the
    // list keeps its room, so that a worker's post does not allocate.
    std::vector<Letter> m_letters;
    size_t m_first = 0;
    // A delivery event is on its way.
    std::atomic<bool> m_deliveryPosted{false};
    // When the next look is due, on the steady clock (ns); the longest time from now
    // while no look is.
    std::atomic<int64_t> m_nextLook{INT64_MAX};
    LookClock m_clock;
    int m_receivers = 0;
    bool m_deliveredSinceLook = false;
};
