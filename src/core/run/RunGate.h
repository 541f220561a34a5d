#pragma once
// Pause, resume and stop between the owner of a worker and the worker itself. The worker
// is held only where it holds no lock and the model is between steps: at the top of a
// pass, and while it waits for a graph view to draw, so a pause never waits for a view
// that can only draw once its own thread is free again.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class RunGate {
public:
    // Owner.
    void Resume();
    // Returns once the worker is held (or not in its loop at all).
    void Pause();
    bool IsRunning() const { return m_bRunning.load(std::memory_order_acquire) != 0; }
    // Releases a pause and asks the loop to end.
    void RequestStop();
    bool StopRequested() const { return m_bStop.load(std::memory_order_acquire) != 0; }

    // Worker. Before the loop: returns once the worker is let run (or stopped).
    void WaitForStart();
    // Top of a pass: one atomic load unless paused.
    void PausePoint() {
        if (m_bRunning.load(std::memory_order_acquire) == 0 && !StopRequested()) {
            Hold();
        }
    }
    // Around a wait for another thread: the worker counts as held meanwhile, and stays
    // held afterwards while a pause lasts.
    void BeginWait();
    void EndWait();
    // The loop has returned.
    void Ended();

private:
    enum class Worker { Outside, Stepping, Held };

    void Hold();
    bool Released() const { return IsRunning() || StopRequested(); }

    std::atomic<int32_t> m_bRunning{0};
    std::atomic<int32_t> m_bStop{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Worker m_worker = Worker::Outside; // guarded by m_mutex
};
