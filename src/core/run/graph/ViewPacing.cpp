#include "ViewPacing.h"

#include "CpuRelax.h"
#include "ServeGraph.h"
#include "run/RunGate.h"
#include "run/WindowTarget.h"

#include <chrono>

namespace {

// A window answers within some tens of microseconds, or a millisecond when it is busy
// painting: the worker looks that long before it sleeps, since a sleeping worker and the
// window that wakes it would each lose more than that to the wake-up.
constexpr std::chrono::microseconds kLookBeforeSleep(1000);

bool DrawnWithin(const ManualResetEvent& drawn, std::chrono::microseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (drawn.IsSet()) {
                return true;
            }
            CpuRelax();
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
    }
}

} // namespace

void ViewPacing::PostBatch() {
    m_link.drawn.Reset();
    m_link.handedOver = std::chrono::steady_clock::now();
    m_link.plot->view->Post(WM_GRAPH_BATCH);
}

void ViewPacing::AskForAnswer(int32_t count, int32_t batchSize) {
    if (Drawn()) {
        return;
    }
    // A window that takes its messages in on its own time takes them by then.
    m_link.plot->view->Expedite(count == HeldAt(batchSize)
                                    ? std::chrono::nanoseconds(0)
                                    : std::chrono::steady_clock::now() - m_link.handedOver);
}

void ViewPacing::WaitUntilDrawn(RunGate* gate) {
    if (Drawn()) {
        return;
    }
    if (gate != nullptr) {
        gate->BeginWait();
    }
    if (!DrawnWithin(m_link.drawn, kLookBeforeSleep)) {
        m_link.drawn.Wait();
    }
    if (gate != nullptr) {
        gate->EndWait();
    }
}
