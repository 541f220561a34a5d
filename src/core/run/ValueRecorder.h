#pragma once
// Records every step of complete heart cycles and appends each cycle, thinned to about a
// thousand rows, to the ten value files. Runs on the worker's thread inside two hooks of
// the pass: the cycle start, which writes the previous cycle and starts a new one, and
// the step, which copies the current values.

#include "ValueFiles.h"
#include "model/PatientModel.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

// One cycle being recorded, in one allocation: of each step, the 25 flows, 20 pressures,
// 20 volumes and seven values of each chamber. Only the rows that reach the files are
// kept: rows 0, s, 2s, ... of n (s = ValueStride(n)), zero until their step is recorded.
struct ValueBuffers {
    ValueBuffers(int32_t rows, double cycleStartTime, double stepLength = kDefaultStepLength);

    // Where array a's row `line` (the step line * s) begins.
    double* Row(ValueArray a, int32_t line) {
        return values.get() + offset[static_cast<int>(a)] +
               static_cast<std::ptrdiff_t>(line) * columns[static_cast<int>(a)];
    }
    const double* Array(ValueArray a) const { return values.get() + offset[static_cast<int>(a)]; }

    int32_t n;            // rows of the cycle: trunc(cycle length / Dt) + 3
    int32_t s;            // stride
    int32_t lines;        // rows kept
    double t0;            // CycleStartTime of the cycle
    double dt;            // the step length the cycle ran with
    bool complete = true; // recording stayed on through the cycle
    int32_t nextStep = 0; // the next step whose values are kept
    std::array<int, kValueArrayCount> columns{};
    std::array<std::ptrdiff_t, kValueArrayCount> offset{};
    std::unique_ptr<double[]> values;
};

// Appends the cycle to the ten files in folder, holding the process-wide lock. A torn end
// an append cut back first is told in mended, when given. Returns an empty text, or one
// line saying what went wrong.
std::string WriteValueFiles(const ValueBuffers& buffers, const std::filesystem::path& folder,
                            TextBuffer& text, std::string* mended = nullptr);

// What the owner of a recorder can learn about its files.
struct ValueFileStatus {
    uint64_t cyclesWritten = 0; // cycles appended to every file
    uint64_t cyclesFailed = 0;  // cycles that did not reach one or more of the files
    std::string lastError;      // the report of the last failed cycle
    uint64_t mends = 0;         // torn ends found and cut back as the cycles were appended
    std::string lastMend;       // what the last of them said
};

class ValueRecorder {
public:
    explicit ValueRecorder(std::filesystem::path folder = kValueFolder);

    // Cycle-start hook: appends the cycle in hand if it was recorded throughout, then
    // starts a new one of n rows at cycleStartTime, stepped by stepLength. Returns the
    // report of the append.
    std::string CycleStart(int32_t n, double cycleStartTime,
                           double stepLength = kDefaultStepLength);

    // Step hook: copies the values of the step stepInCycle into the cycle in hand.
    void Step(const PatientModel& patient, int32_t stepInCycle) {
        if (m_buffers != nullptr && stepInCycle == m_buffers->nextStep) {
            CopyRow(patient);
        }
    }

    // A pass with recording off: the cycle in hand will not be appended.
    void Interrupt() {
        if (m_buffers != nullptr) {
            m_buffers->complete = false;
        }
    }

    // Appends the cycle in hand as the next cycle start would, and drops it; for a run
    // that ends at a cycle end. Returns the report of the append.
    std::string Finish();

    bool HasCycle() const { return m_buffers != nullptr; }
    const std::filesystem::path& Folder() const { return m_folder; }
    // Callable from any thread.
    ValueFileStatus Status() const;

private:
    void CopyRow(const PatientModel& patient);
    std::string Append();

    std::filesystem::path m_folder;
    std::unique_ptr<ValueBuffers> m_buffers;
    TextBuffer m_text; // room for the lines of one file, kept between cycles
    mutable std::mutex m_statusMutex;
    ValueFileStatus m_status; // guarded by m_statusMutex
};
