// The graph mailbox: letters from another thread reach their receivers in the order posted,
// without a wake-up each; Expedite delivers them at once unless the mailbox's own look, a
// few milliseconds on at most, comes in time; a receiver that goes away gets none of its
// letters. The clock of its looks ticks finer than a millisecond, and stops.

#include "QtTestMain.h"

#include "common/GraphMailbox.h"
#include "common/LookClock.h"
#include "common/QtWindowTarget.h"
#include "run/WindowTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Takes its messages through the mailbox and writes down what arrives.
class Receiver : public QObject {
public:
    Receiver() : target(*this, {}, QtWindowTarget::Delivery::Mailbox) {}
    bool event(QEvent* event) override {
        if (event->type() >= QEvent::User ||
            event->type() == QtWindowTarget::InvalidateEventType()) {
            arrived.push_back(static_cast<uint32_t>(event->type()));
            return true;
        }
        return QObject::event(event);
    }
    std::vector<uint32_t> arrived;
    QtWindowTarget target;
};

} // namespace

class GraphMailboxTest : public QObject {
    Q_OBJECT

private slots:
    void lettersArriveInOrderWhenExpedited();
    void theMailboxLooksOnItsOwn();
    void aReceiverThatGoesAwayGetsNothing();
    void aWorkerThatCanWaitForTheNextLookWakesNobody();
    void theLookClockTicksUntilStopped();
};

void GraphMailboxTest::lettersArriveInOrderWhenExpedited() {
    Receiver a;
    Receiver b;
    std::thread worker([&] {
        for (uint32_t i = 0; i < 100; ++i) {
            (i % 2 == 0 ? a : b).target.Post(WM_GRAPH_BATCH + (i % 3));
        }
        a.target.Invalidate(true);
        b.target.Expedite(std::chrono::nanoseconds(0));
    });
    worker.join();
    // Not before the user-interface thread looks at its events.
    QVERIFY(a.arrived.empty());
    QTRY_COMPARE_WITH_TIMEOUT(a.arrived.size(), size_t{51}, 5000);
    QCOMPARE(b.arrived.size(), size_t{50});
    for (uint32_t i = 0; i < 100; ++i) {
        const std::vector<uint32_t>& got = i % 2 == 0 ? a.arrived : b.arrived;
        QCOMPARE(got[i / 2], WM_GRAPH_BATCH + (i % 3));
    }
    QCOMPARE(a.arrived.back(), static_cast<uint32_t>(QtWindowTarget::InvalidateEventType()));
}

void GraphMailboxTest::theMailboxLooksOnItsOwn() {
    Receiver a;
    std::thread worker([&] { a.target.Post(WM_GRAPH_BATCH); });
    worker.join();
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(a.arrived.size(), size_t{1}, 5000);
    QVERIFY(clock.elapsed() < 1000);
}

void GraphMailboxTest::aReceiverThatGoesAwayGetsNothing() {
    Receiver kept;
    auto gone = std::make_unique<Receiver>();
    gone->target.Post(WM_GRAPH_BATCH);
    kept.target.Post(WM_GRAPH_BATCH);
    gone.reset();
    GraphMailbox::Instance().DeliverNow();
    QCOMPARE(kept.arrived.size(), size_t{1});
}

void GraphMailboxTest::aWorkerThatCanWaitForTheNextLookWakesNobody() {
    Receiver a;
    GraphMailbox& mailbox = GraphMailbox::Instance();
    // Its answer needed in a second: the look, at most 8 ms away, comes first.
    std::thread([&] {
        a.target.Post(WM_GRAPH_BATCH);
        a.target.Expedite(std::chrono::seconds(1));
    }).join();
    QCoreApplication::sendPostedEvents(&mailbox);
    QVERIFY(a.arrived.empty());
    QTRY_COMPARE_WITH_TIMEOUT(a.arrived.size(), size_t{1}, 5000);
    // Needed now: delivered by the event it posts, before any look.
    std::thread([&] {
        a.target.Post(WM_GRAPH_BATCH);
        a.target.Expedite(std::chrono::nanoseconds(0));
    }).join();
    QCoreApplication::sendPostedEvents(&mailbox);
    QCOMPARE(a.arrived.size(), size_t{2});
}

void GraphMailboxTest::theLookClockTicksUntilStopped() {
    int ticks = 0;
    LookClock clock([&ticks] { ++ticks; });
    QVERIFY(!clock.Running());
    clock.Start(std::chrono::microseconds(100));
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, 5000);
    clock.Start(std::chrono::microseconds(2000)); // a new interval goes on ticking
    const int before = ticks;
    QTRY_VERIFY_WITH_TIMEOUT(ticks > before, 5000);
    clock.Stop();
    QVERIFY(!clock.Running());
    const int stopped = ticks;
    QTest::qWait(30);
    QCOMPARE(ticks, stopped);
}

QUORVAN_QT_TEST_MAIN(GraphMailboxTest)
#include "GraphMailboxTest.moc"
