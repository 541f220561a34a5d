#pragma once
// One patient of the Python module: a patient document, run headless cycle by cycle on
// the caller's thread, continuing from where the last run stopped. Parameter edits go to
// the edited set and are taken at the start of the next run, as the runner takes --set.
// One call at a time: a call while another thread runs the patient is refused.

#include "CycleRows.h"
#include "document/CPacientDoc.h"
#include "study/StudyPoint.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

struct RunResult {
    std::vector<CycleRow> reports;
    PointOutcome outcome;
};

struct TraceResult {
    std::vector<double> rows; // TraceColumnCount() values per row
    PointOutcome outcome;
};

struct ParameterValue {
    double value;
    bool integer;
};

class PatientSession {
public:
    // The built-in default patient.
    PatientSession();
    // The patient of a file; FileProblem when it cannot be read.
    static std::unique_ptr<PatientSession> Open(const std::filesystem::path& path);
    // The patient of a file's bytes; BadValue when they are not a patient file.
    static std::unique_ptr<PatientSession> FromBytes(const std::vector<uint8_t>& bytes);

    // The file's bytes, as Save writes them.
    std::vector<uint8_t> ToBytes();
    // Replaces path only once the whole file is written; FileProblem otherwise.
    void Save(const std::filesystem::path& path);

    // The edited value of a parameter by its runner name; UnknownName.
    ParameterValue Get(std::string_view name);
    // UnknownName, or BadValue for a value that is not finite or not whole where the
    // parameter is an integer. Taken at the start of the next run.
    void Set(std::string_view name, double value);

    // Runs whole cycles; BadValue when the patient cannot run (its heart rate).
    RunResult Run(const PointRun& run);
    // Runs `cycles` whole cycles and keeps the values of steps 0, every, 2 * every, ... of
    // each; BadValue for a patient that cannot run or a count out of range.
    TraceResult Trace(int cycles, int every);

    // The personal data, read or changed under the patient's hold.
    template <class Use>
    auto WithPersonal(Use&& use) {
        const auto hold = Hold();
        return use(m_doc->Personal());
    }

    int64_t CyclesRun();
    PointOutcome LastOutcome();

private:
    explicit PatientSession(std::unique_ptr<CPacientDoc> doc);
    std::unique_lock<std::mutex> Hold();
    // At the start of a run: the edits since the last into the active parameters.
    void TakeEdits();

    std::unique_ptr<CPacientDoc> m_doc;
    std::mutex m_busy;
    bool m_editsPending = true; // the first run takes the file's values, as the runner does
    int64_t m_cyclesRun = 0;
    PointOutcome m_lastOutcome;
};

// BadValue unless cycles is a count of cycles a run may take, 0 to kMaxCycles.
void CheckCycleCount(int cycles, const char* what);

// Checks a value for a parameter and writes it into the patient's edited set; throws as
// PatientSession::Set.
void WriteParameter(PatientModel& patient, std::string_view name, double value);
