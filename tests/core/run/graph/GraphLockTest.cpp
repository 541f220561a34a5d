// The plot's lock between its worker, whose side takes no locked instruction, and the
// window's side: sections stay apart under contention from both sides, and a taker of
// either side waits for a holder of the other for as long as it holds. (Under the thread
// checker the lock takes the usual barriers on both sides, so these run in that form too.)

#include "run/graph/GraphLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(GraphLock, KeepsTheWorkersAndTheWindowsSectionsApart) {
    GraphLock lock;
    // Plain memory: only the lock orders the updates, and a torn section shows as a and b
    // apart.
    long a = 0;
    long b = 0;
    std::atomic<bool> apart{false};
    constexpr long kWorkerRounds = 1000000;
    constexpr long kOtherRounds = 20000;
    constexpr int kOthers = 2;
    const auto section = [&] {
        if (a != b) {
            apart = true;
        }
        ++a;
        ++b;
    };
    std::thread worker([&] {
        for (long i = 0; i < kWorkerRounds; ++i) {
            const GraphLock::WorkerGuard guard(lock);
            section();
        }
    });
    std::vector<std::thread> others;
    for (int t = 0; t < kOthers; ++t) {
        others.emplace_back([&] {
            for (long i = 0; i < kOtherRounds; ++i) {
                std::lock_guard guard(lock);
                section();
            }
        });
    }
    worker.join();
    for (std::thread& other : others) {
        other.join();
    }
    EXPECT_FALSE(apart.load());
    EXPECT_EQ(a, kWorkerRounds + kOthers * kOtherRounds);
    EXPECT_EQ(b, a);
}

namespace {

// With the lock held (by the test's thread), `take` on a thread of its own gets in only once
// `release` has let go, 50 ms later: far longer than any spinning, so the taker has gone to
// sleep or to its naps by then.
void ExpectTheTakerToWaitForTheHolder(const std::function<void()>& take,
                                      const std::function<void()>& release) {
    std::atomic<bool> released{false};
    std::atomic<bool> taken{false};
    std::thread taker([&] {
        take();
        EXPECT_TRUE(released.load());
        taken = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(taken.load());
    released = true;
    release();
    taker.join();
    EXPECT_TRUE(taken.load());
}

} // namespace

TEST(GraphLock, TheWindowWaitsForAWorkerInsideAndTheWorkerForTheWindow) {
    GraphLock lock;
    lock.WorkerLock();
    ExpectTheTakerToWaitForTheHolder([&] { std::lock_guard guard(lock); },
                                     [&] { lock.WorkerUnlock(); });
    lock.lock();
    ExpectTheTakerToWaitForTheHolder([&] { const GraphLock::WorkerGuard guard(lock); },
                                     [&] { lock.unlock(); });
}
