// The graph mailbox: letters from another thread reach their receivers in the order posted,
// without a wake-up each; Expedite delivers them at once, the mailbox's own look a few
// milliseconds on; a receiver that goes away gets none of its letters.

#include "QtTestMain.h"

#include "common/GraphMailbox.h"
#include "common/QtWindowTarget.h"
#include "run/WindowTarget.h"

#include <QElapsedTimer>
#include <QObject>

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
};

void GraphMailboxTest::lettersArriveInOrderWhenExpedited() {
    Receiver a;
    Receiver b;
    std::thread worker([&] {
        for (uint32_t i = 0; i < 100; ++i) {
            (i % 2 == 0 ? a : b).target.Post(WM_GRAPH_BATCH + (i % 3));
        }
        a.target.Invalidate(true);
        b.target.Expedite();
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

QUORVAN_QT_TEST_MAIN(GraphMailboxTest)
#include "GraphMailboxTest.moc"
