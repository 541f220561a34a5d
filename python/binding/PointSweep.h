#pragma once
// A study of the Python module: each point is the base patient with its own parameter
// values, run through the runner's study point on several threads, the results handed
// over in point order. A point gives the same numbers as the same patient run alone.

#include "PatientSession.h"

#include <filesystem>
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

// Refuses a bad name or value of any point (UnknownName, BadValue) and a base that
// cannot be read before anything runs; jobs < 1 runs on as many threads as there are
// processors.
std::vector<PointResult> RunSweep(const PatientSource& base, const std::vector<PointEdits>& points,
                                  const PointRun& run, int jobs);
