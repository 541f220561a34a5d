// The lock a worker and the user-interface thread share around a plot: it keeps its
// sections apart under contention, and a taker that has given up spinning sleeps until
// the holder lets go, however long that is.

#include "run/graph/SpinLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(SpinLock, KeepsSectionsApartUnderContention) {
    SpinLock lock;
    long counter = 0; // plain memory: only the lock orders its updates
    constexpr int kThreads = 4;
    constexpr int kRounds = 100000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard guard(lock);
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, long{kThreads} * kRounds);
}

TEST(SpinLock, ATakerSleepsUntilALongHolderLetsGo) {
    SpinLock lock;
    ASSERT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock());
    std::atomic<bool> released{false};
    std::atomic<bool> taken{false};
    std::thread taker([&] {
        // Far longer than its spinning: it sleeps, and is woken by the unlock.
        std::lock_guard guard(lock);
        EXPECT_TRUE(released.load());
        taken = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(taken.load());
    released = true;
    lock.unlock();
    taker.join();
    EXPECT_TRUE(taken.load());
    // Free again, for a taker that finds it so at once.
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}
