#include "PointSweep.h"

#include "BindingErrors.h"
#include "study/OrderedRun.h"
#include "study/RepeatedParameter.h"
#include "study/UsableCores.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

std::unique_ptr<PatientSession> PatientSource::Make() const {
    switch (kind) {
    case Kind::File:
        return PatientSession::Open(file);
    case Kind::Bytes:
        return PatientSession::FromBytes(bytes);
    case Kind::Default:
        break;
    }
    return std::make_unique<PatientSession>();
}

SweepResult RunSweep(const PatientSource& source, const std::vector<PointEdits>& points,
                     const PointRun& run, int jobs, const SweepPoll& poll) {
    CheckCycleCount(run.maxCycles, "cycles");
    if (jobs < 1 || jobs > kMaxJobs) {
        throw BadValue("jobs must be 1 to " + std::to_string(kMaxJobs) + ", not " +
                       std::to_string(jobs));
    }
    PatientSource base = source;
    {
        // Every name and value once on the base, so that a bad one is refused before a
        // long study has begun.
        std::unique_ptr<PatientSession> probe = base.Make();
        if (base.kind == PatientSource::Kind::File) {
            // The file is read once: one replaced or removed meanwhile changes no point.
            base = {PatientSource::Kind::Bytes, {}, probe->ToBytes()};
        }
        PatientModel names;
        for (const PointEdits& edits : points) {
            std::vector<std::string> pointNames;
            for (const auto& [name, value] : edits) {
                try {
                    probe->Set(name, value);
                } catch (const OutOfLimits&) {
                    // The point is refused when its turn comes; the others run.
                }
                pointNames.push_back(name);
            }
            if (const std::string repeated = FindRepeatedParameter(names, pointNames);
                !repeated.empty()) {
                throw BadValue(repeated);
            }
        }
    }
    struct Stopped {};
    std::atomic<bool> stop{false};
    const CycleCheck stopped = [&] { return stop.load(std::memory_order_relaxed); };
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    std::exception_ptr failure;
    SweepResult sweep;
    sweep.points.reserve(points.size());

    // The study runs on a thread of its own, so that this one can poll while it waits.
    std::thread conductor([&] {
        try {
            RunInOrder<PointResult>(
                points.size(), jobs,
                [&](uint64_t i) {
                    if (stopped()) {
                        throw Stopped{};
                    }
                    std::unique_ptr<PatientSession> patient = base.Make();
                    PointResult result;
                    try {
                        for (const auto& [name, value] : points[i]) {
                            patient->Set(name, value);
                        }
                        result.run = patient->Run(run, stopped);
                    } catch (const BadValue& refused) {
                        result.refusal = refused.what();
                        result.run.outcome = patient->LastOutcome();
                    }
                    if (result.run.interrupted) {
                        throw Stopped{};
                    }
                    return result;
                },
                [&](uint64_t, PointResult result) {
                    {
                        std::lock_guard lock(mutex);
                        sweep.points.push_back(std::move(result));
                    }
                    changed.notify_all();
                });
        } catch (const Stopped&) {
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        changed.notify_all();
    });

    try {
        size_t seen = 0;
        bool done = false;
        while (!done) {
            {
                std::unique_lock lock(mutex);
                changed.wait_for(lock, std::chrono::milliseconds(100),
                                 [&] { return finished || sweep.points.size() != seen; });
                done = finished;
                seen = sweep.points.size();
            }
            if (poll && !stop.load() && poll(seen)) {
                stop.store(true);
            }
        }
    } catch (...) {
        stop.store(true);
        conductor.join();
        throw;
    }
    conductor.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
    sweep.stopped = stop.load();
    return sweep;
}
