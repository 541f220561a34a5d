// How long the user interface waits for a running patient's worker with every core busy
// with other work: Start/Stop's pause, a save of the running patient, and the close of
// a patient. Each figure is timed both the way the program does it now and the way it
// waited before: until the idle-priority worker had reached the top of a pass (Pause
// followed by WaitUntilHeld) and, at a close, until the worker's loop had returned.
//
// Counters p50, p99 and max are milliseconds over the iterations of one run.

#include "document/CPacientDoc.h"
#include "run/CQuorvanThread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One busy thread per processor this process may run on, at normal priority.
class FullLoad {
public:
    FullLoad() {
        cpu_set_t set;
        CPU_ZERO(&set);
        const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
        for (int i = 0; i < cpus; ++i) {
            m_threads.emplace_back([this] {
                volatile double x = 1;
                while (!m_stop.load(std::memory_order_relaxed)) {
                    x = x * 1.0000001 + 1e-9;
                }
            });
        }
    }
    ~FullLoad() {
        m_stop = true;
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }
    FullLoad(const FullLoad&) = delete;
    FullLoad& operator=(const FullLoad&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// Until the worker, let run, has got a processor and stepped (an idle worker on a busy
// machine may wait a while for that), then sometime within the next few milliseconds:
// so that it is caught anywhere in its passes, as it is after running for a while.
void Wander(const CPacientDoc& doc, std::mt19937& random) {
    const CQuorvanThread& thread = *const_cast<CPacientDoc&>(doc).Thread();
    const double before = thread.SimulatedTime();
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
    while (thread.SimulatedTime() == before && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 4000));
}

void Report(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) {
        return;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Arg 0: as the program does it; arg 1: waiting for the worker as before.
void BM_PauseUnderLoad(benchmark::State& state) {
    const bool waitForWorker = state.range(0) != 0;
    auto doc = CPacientDoc::CreateNew();
    std::mt19937 random(1);
    std::vector<double> ms;
    const FullLoad load;
    for (auto _ : state) {
        doc->Resume();
        Wander(*doc, random);
        const Clock::time_point start = Clock::now();
        doc->Pause();
        if (waitForWorker) {
            doc->Thread()->WaitUntilHeld();
        }
        const double took = Since(start);
        ms.push_back(took);
        state.SetIterationTime(took / 1000);
    }
    Report(state, ms);
}

void BM_SaveUnderLoad(benchmark::State& state) {
    const bool waitForWorker = state.range(0) != 0;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "quorvan-bench-save.ptn";
    auto doc = CPacientDoc::CreateNew();
    std::mt19937 random(2);
    std::vector<double> ms;
    std::string error;
    const FullLoad load;
    doc->Resume();
    for (auto _ : state) {
        Wander(*doc, random);
        const Clock::time_point start = Clock::now();
        if (waitForWorker) {
            doc->Pause();
            doc->Thread()->WaitUntilHeld();
        }
        if (!doc->OnSaveDocument(path, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        if (waitForWorker) {
            doc->Resume();
        }
        const double took = Since(start);
        ms.push_back(took);
        state.SetIterationTime(took / 1000);
    }
    Report(state, ms);
    std::filesystem::remove(path);
}

// The close of a running patient without graph windows: the program asks the worker to
// stop and lets the document go once the worker has ended; before, it waited for that.
void BM_CloseUnderLoad(benchmark::State& state) {
    const bool waitForWorker = state.range(0) != 0;
    std::mt19937 random(3);
    std::vector<double> ms;
    std::vector<std::unique_ptr<CPacientDoc>> closing;
    {
        const FullLoad load;
        for (auto _ : state) {
            auto doc = CPacientDoc::CreateNew();
            doc->Resume();
            Wander(*doc, random);
            const Clock::time_point start = Clock::now();
            if (waitForWorker) {
                doc.reset();
            } else {
                doc->Thread()->BeginStop();
                closing.push_back(std::move(doc));
            }
            const double took = Since(start);
            ms.push_back(took);
            state.SetIterationTime(took / 1000);
        }
    }
    closing.clear(); // the workers end once the load has gone
    Report(state, ms);
}

} // namespace

BENCHMARK(BM_PauseUnderLoad)->Arg(0)->Iterations(400)->UseManualTime()->ArgName("wait");
BENCHMARK(BM_PauseUnderLoad)->Arg(1)->Iterations(30)->UseManualTime()->ArgName("wait");
BENCHMARK(BM_SaveUnderLoad)->Arg(0)->Iterations(400)->UseManualTime()->ArgName("wait");
BENCHMARK(BM_SaveUnderLoad)->Arg(1)->Iterations(30)->UseManualTime()->ArgName("wait");
BENCHMARK(BM_CloseUnderLoad)->Arg(0)->Iterations(200)->UseManualTime()->ArgName("wait");
BENCHMARK(BM_CloseUnderLoad)->Arg(1)->Iterations(30)->UseManualTime()->ArgName("wait");

BENCHMARK_MAIN();
