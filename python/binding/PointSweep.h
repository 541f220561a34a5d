#pragma once
// A study of the Python module: each point is the base patient with its own parameter
// values, run through the runner's study point on worker threads, each result handed
// over as soon as its point has finished. A point gives the same numbers as the same
// patient run alone.

#include "PatientSession.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What every point starts from: the built-in patient, a patient file, or a file's bytes.
struct PatientSource {
    enum class Kind { Default, File, Bytes };
    Kind kind = Kind::Default;
    std::filesystem::path file;
    std::vector<uint8_t> bytes;

    std::unique_ptr<PatientSession> Make() const;
};

using PointEdits = std::vector<std::pair<std::string, double>>;

struct PointResult {
    RunResult run;
    std::string refusal; // the point cannot run (its heart rate); nothing ran
};

struct FinishedPoint {
    uint64_t index; // in the study's points
    PointResult result;
};

class PointSweep {
public:
    // Refuses a bad name or value of any point (UnknownName, BadValue) and a base that
    // cannot be read before anything runs; jobs is 1 to kMaxJobs. Then the points run,
    // in their order, on as many of the jobs threads as can be started, each with the
    // numerics given, whatever the base patient's were.
    PointSweep(const PatientSource& base, std::vector<PointEdits> points, const PointRun& run,
               const RunNumerics& numerics, int jobs, bool keepLast);
    PointSweep(const PointSweep&) = delete;
    PointSweep& operator=(const PointSweep&) = delete;
    // Stops as Stop does.
    ~PointSweep();

    // Waits up to `wait` for a point to finish, and returns every point finished since
    // the last call, in the order they finished; empty once Finished. The failure of a
    // point's run (no memory) stops the study and is thrown here.
    std::vector<FinishedPoint> Take(std::chrono::milliseconds wait);
    // Every point handed over, or the study stopped and its last results handed over.
    bool Finished();
    // The running points stop within a few thousand steps, their cycle in hand dropped,
    // and no other starts; returns the points that finished and were not taken yet, once
    // every thread has ended.
    std::vector<FinishedPoint> Stop();
    uint64_t Count() const { return m_points.size(); }

private:
    void Work();
    PointResult RunPoint(uint64_t index);

    PatientSource m_base;
    std::vector<PointEdits> m_points;
    PointRun m_run;
    RunNumerics m_numerics;
    bool m_keepLast;

    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_next{0}; // the next point to start
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<FinishedPoint> m_finished; // not taken yet
    uint64_t m_taken = 0;
    int m_running = 0; // threads still working
    std::exception_ptr m_failure;
    std::vector<std::thread> m_threads;
};
