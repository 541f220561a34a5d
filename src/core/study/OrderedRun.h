#pragma once
// Runs the tasks of a study on several threads and hands their results over in task
// order, whatever the order they finish in. The threads take tasks one at a time, and
// no more than a window of tasks runs ahead of the first result not yet handed over, so
// a study of a million points holds a few results at a time, not all of them.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// task(i) -> Result runs on a worker thread for every i from 0 to count - 1; deliver(i,
// result) runs on the calling thread, for i in order. An exception of a task or of
// deliver stops the handing out of further tasks and is thrown again here once every
// thread has ended. Where fewer threads can be started than jobs asks, the study runs on
// those that could (on the calling thread alone where none could).
template <class Result, class Task, class Deliver>
void RunInOrder(uint64_t count, int jobs, Task&& task, Deliver&& deliver) {
    if (jobs < 1) {
        jobs = 1;
    }
    const uint64_t window = static_cast<uint64_t>(jobs) * 16;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<uint64_t, Result> done;
    uint64_t next = 0;      // the next task to hand out
    uint64_t delivered = 0; // tasks handed over
    std::exception_ptr failure;

    auto work = [&] {
        while (true) {
            uint64_t i = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock,
                             [&] { return next >= count || failure || next < delivered + window; });
                if (next >= count || failure) {
                    return;
                }
                i = next++;
            }
            try {
                Result result = task(i);
                std::lock_guard lock(mutex);
                done.emplace(i, std::move(result));
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
            changed.notify_all();
        }
    };

    std::vector<std::thread> threads;
    const uint64_t spawn =
        count < static_cast<uint64_t>(jobs) ? count : static_cast<uint64_t>(jobs);
    threads.reserve(static_cast<size_t>(spawn));
    for (uint64_t t = 0; t < spawn; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            // The process may start no more threads (a memory or thread limit): the study
            // runs on those it has.
            break;
        }
    }
    if (threads.empty()) {
        // Not even one: the tasks run here, one after the other.
        for (uint64_t i = 0; i < count; ++i) {
            deliver(i, task(i));
        }
        return;
    }
    for (uint64_t i = 0; i < count; ++i) {
        Result result;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return done.count(i) != 0 || failure; });
            if (failure) {
                break;
            }
            auto found = done.find(i);
            result = std::move(found->second);
            done.erase(found);
            delivered = i + 1;
        }
        changed.notify_all();
        try {
            deliver(i, std::move(result));
        } catch (...) {
            std::lock_guard lock(mutex);
            failure = std::current_exception();
            break;
        }
    }
    changed.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
