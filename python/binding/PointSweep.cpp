#include "PointSweep.h"

#include "BindingErrors.h"
#include "study/RepeatedParameter.h"
#include "study/UsableCores.h"

#include <system_error>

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

PointSweep::PointSweep(const PatientSource& base, std::vector<PointEdits> points,
                       const PointRun& run, const RunNumerics& numerics, int jobs, bool keepLast)
    : m_base(base), m_points(std::move(points)), m_run(run), m_numerics(numerics),
      m_keepLast(keepLast) {
    CheckCycleCount(run.maxCycles, "cycles");
    if (jobs < 1 || jobs > kMaxJobs) {
        throw BadValue("jobs must be 1 to " + std::to_string(kMaxJobs) + ", not " +
                       std::to_string(jobs));
    }
    {
        // Every name and value once on the base, so that a bad one is refused before a
        // long study has begun.
        std::unique_ptr<PatientSession> probe = m_base.Make();
        if (m_base.kind == PatientSource::Kind::File) {
            // The file is read once: one replaced or removed meanwhile changes no point.
            m_base = {PatientSource::Kind::Bytes, {}, probe->ToBytes()};
        }
        PatientModel names;
        for (const PointEdits& edits : m_points) {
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
    const uint64_t spawn = std::min<uint64_t>(m_points.size(), static_cast<uint64_t>(jobs));
    std::lock_guard lock(m_mutex);
    for (uint64_t t = 0; t < spawn; ++t) {
        try {
            m_threads.emplace_back([this] { Work(); });
            ++m_running;
        } catch (const std::system_error&) {
            // The process may start no more threads (a memory or thread limit): the study
            // runs on those it has, or in Take where it has none.
            break;
        }
    }
}

PointSweep::~PointSweep() {
    Stop();
}

PointResult PointSweep::RunPoint(uint64_t index) {
    std::unique_ptr<PatientSession> patient = m_base.Make();
    patient->SetNumerics(m_numerics);
    PointResult result;
    RunControl control;
    control.stop = [this] { return m_stop.load(std::memory_order_relaxed); };
    control.keepLast = m_keepLast;
    try {
        // A value its parameter cannot hold refuses this point alone.
        for (const auto& [name, value] : m_points[index]) {
            patient->Set(name, value);
        }
        result.run = patient->Run(m_run, control);
    } catch (const BadValue& refused) {
        result.refusal = refused.what();
        result.run.outcome = patient->LastOutcome();
    }
    return result;
}

void PointSweep::Work() {
    while (!m_stop.load(std::memory_order_relaxed)) {
        const uint64_t index = m_next.fetch_add(1);
        if (index >= m_points.size()) {
            break;
        }
        try {
            PointResult result = RunPoint(index);
            if (result.run.interrupted) {
                break; // stopped inside the point: it did not finish
            }
            std::lock_guard lock(m_mutex);
            m_finished.push_back({index, std::move(result)});
        } catch (...) {
            std::lock_guard lock(m_mutex);
            if (!m_failure) {
                m_failure = std::current_exception();
            }
            m_stop.store(true);
        }
        m_changed.notify_all();
    }
    {
        std::lock_guard lock(m_mutex);
        --m_running;
    }
    m_changed.notify_all();
}

std::vector<FinishedPoint> PointSweep::Take(std::chrono::milliseconds wait) {
    std::vector<FinishedPoint> taken;
    if (m_threads.empty()) {
        // No thread could be started: one point here, on the calling thread.
        const uint64_t index = m_next.fetch_add(1);
        if (!m_stop.load() && index < m_points.size()) {
            PointResult result = RunPoint(index);
            if (!result.run.interrupted) {
                taken.push_back({index, std::move(result)});
            }
        }
    } else {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, wait, [&] { return !m_finished.empty() || m_running == 0; });
        taken.swap(m_finished);
        if (m_running == 0 && m_failure) {
            std::exception_ptr failure = m_failure;
            m_failure = nullptr;
            lock.unlock();
            Stop();
            std::rethrow_exception(failure);
        }
    }
    m_taken += taken.size();
    return taken;
}

bool PointSweep::Finished() {
    std::lock_guard lock(m_mutex);
    const bool ended = m_threads.empty() ? m_next.load() >= m_points.size() : m_running == 0;
    return m_finished.empty() && ended && !m_failure;
}

std::vector<FinishedPoint> PointSweep::Stop() {
    m_stop.store(true);
    for (std::thread& thread : m_threads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    std::lock_guard lock(m_mutex);
    std::vector<FinishedPoint> left;
    left.swap(m_finished);
    m_taken += left.size();
    m_next.store(m_points.size());
    return left;
}
