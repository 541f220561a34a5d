#pragma once
// A study of the Python module: each point is the base patient with its own parameter
// values, run through the runner's study point on several threads, the results handed
// over in point order. A point gives the same numbers as the same patient run alone.

#include "PatientSession.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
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

struct SweepResult {
    std::vector<PointResult> points; // in point order; all of them unless stopped
    bool stopped = false;            // poll asked to stop: the points before it
};

// Called on the calling thread about every tenth of a second with the count of points
// done; true stops the study within a cycle of every running point.
using SweepPoll = std::function<bool(uint64_t done)>;

// Refuses a bad name or value of any point (UnknownName, BadValue) and a base that
// cannot be read before anything runs; jobs is 1 to kMaxJobs.
SweepResult RunSweep(const PatientSource& base, const std::vector<PointEdits>& points,
                     const PointRun& run, int jobs, const SweepPoll& poll = {});
