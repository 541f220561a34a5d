#pragma once
// Runs a patient for a number of complete heart cycles through the run's own pass.

#include "CycleRecord.h"
#include "model/PatientModel.h"
#include "run/CycleFinite.h" // CycleStayedFinite

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// Value files of a batch run: recorded from the first cycle into folder, through the
// worker's own recorder; none when folder is empty.
struct BatchRecording {
    std::filesystem::path folder;
    // Told once for every cycle that did not reach one or more of the files.
    std::function<void(const std::string& report)> onFailure;
    // Told what was cut where an append found a torn end (another run, recording into
    // the same folder, killed as it appended).
    std::function<void(const std::string& mended)> onMended;
};

// A stop asked from outside the run, by a signal or by the caller's own test: seen within
// a few thousand steps. The cycles already appended stay whole; the cycle in hand is
// dropped, not appended in part. The points of a study share one, each on its own thread.
struct BatchStop {
    std::atomic<int> signal{0}; // the number of the signal that asked, set by its handler
    // Asked where the signal is looked at, when set: true stops the run as a signal does.
    std::function<bool()> asked;
    std::atomic<bool> midCycle{false}; // a run stopped inside a cycle, not at a cycle end

    bool Asked() const { return signal.load(std::memory_order_relaxed) != 0 || (asked && asked()); }
};

// Steps between two calls of a run's progress inside a cycle: many times a second, and
// rare enough to cost nothing.
inline constexpr int64_t kProgressSteps = int64_t{1} << 16;

// The most cycles one run is asked for: quorvan-sim --cycles, a run of the Python module.
inline constexpr int kMaxCycles = 1000000;

// Enters the run loop and runs `cycles` complete cycles; after each one the indices of
// that cycle are computed and onCycle receives it; the run ends early when onCycle
// returns false. With recording, every cycle run is appended to the value files, the
// last one when the run ends. onProgress, when given, is told the cycles done so far,
// a fraction within a cycle, every kProgressSteps steps of a long cycle. With stop, a
// signal it is given ends the run early. Returns the number of cycles that could not be
// written.
uint64_t RunCycles(PatientModel& patient, int cycles,
                   const std::function<bool(const CycleRecord&)>& onCycle,
                   const BatchRecording& recording = {},
                   const std::function<void(double cyclesDone)>& onProgress = {},
                   BatchStop* stop = nullptr);
