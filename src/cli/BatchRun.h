#pragma once
// Runs a patient for a number of complete heart cycles through the run's own pass.

#include "CycleReport.h"
#include "model/PatientModel.h"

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
};

// Enters the run loop and runs `cycles` complete cycles; after each one the indices of
// that cycle are computed and onCycle receives it. With recording, every cycle run is
// appended to the value files, the last one when the run ends. Returns the number of
// cycles that could not be written.
uint64_t RunCycles(PatientModel& patient, int cycles,
                   const std::function<void(const CycleRecord&)>& onCycle,
                   const BatchRecording& recording = {});
