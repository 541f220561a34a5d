#pragma once
// A window as the tests see it: records every post and invalidation in one log shared by
// all windows of a test, so the order across windows shows. Allocates nothing when
// called, and can draw each batch at once: copy the ready points, set the drawn event.

#include "run/WindowTarget.h"
#include "run/graph/GraphLink.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

struct WindowCall {
    int window;       // FakeWindow::id
    uint32_t message; // 0 for an invalidation
    bool erase;
};

class CallLog {
public:
    void Add(const WindowCall& call) {
        std::lock_guard lock(m_mutex);
        if (m_count < m_calls.size()) {
            m_calls[m_count] = call;
        }
        ++m_count;
        m_changed.notify_all();
    }

    std::vector<WindowCall> Calls() const {
        std::lock_guard lock(m_mutex);
        std::vector<WindowCall> calls;
        for (size_t i = 0; i < m_count && i < m_calls.size(); ++i) {
            calls.push_back(m_calls[i]);
        }
        return calls;
    }

    size_t Count(int window, uint32_t message) const {
        size_t n = 0;
        for (const WindowCall& call : Calls()) {
            n += call.window == window && call.message == message;
        }
        return n;
    }

    // Waits until window has had `count` posts of message; false on timeout.
    bool WaitFor(int window, uint32_t message, size_t count,
                 std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            size_t n = 0;
            for (size_t i = 0; i < m_count && i < m_calls.size(); ++i) {
                n += m_calls[i].window == window && m_calls[i].message == message;
            }
            return n >= count;
        });
    }

    void Clear() {
        std::lock_guard lock(m_mutex);
        m_count = 0;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::array<WindowCall, 8192> m_calls{};
    size_t m_count = 0;
};

class FakeWindow : public WindowTarget {
public:
    FakeWindow(CallLog& log, int id) : m_log(log), m_id(id) {}

    // A graph view that draws every batch as soon as it is posted.
    void DrawAtOnce(GraphPlot& plot) { m_pDrawnPlot = &plot; }

    void Post(uint32_t message) override {
        if (message == WM_GRAPH_BATCH && m_pDrawnPlot != nullptr) {
            // Between the message and the drawn event the ready areas are the view's.
            const GraphPlot& plot = *m_pDrawnPlot;
            for (size_t c = 0; c < plot.curves.size() && c < lastBatch.size(); ++c) {
                lastBatch[c] = plot.curves[c].ready;
            }
            ++batchesDrawn;
            m_log.Add({m_id, message, false});
            plot.link->drawn.Set();
            return;
        }
        m_log.Add({m_id, message, false});
    }

    void Invalidate(bool erase) override { m_log.Add({m_id, 0, erase}); }

    int id() const { return m_id; }

    std::array<std::array<GraphPoint, kGraphPointSlots>, 4> lastBatch{};
    int batchesDrawn = 0;

private:
    CallLog& m_log;
    int m_id;
    GraphPlot* m_pDrawnPlot = nullptr;
};
