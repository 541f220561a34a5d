#pragma once
// One patient of the Python module: a patient document, run headless cycle by cycle on
// the caller's thread, continuing from where the last run stopped. Parameter edits go to
// the edited set and are taken at the start of the next run, as the runner takes --set.
// One call at a time: a call while another thread runs the patient is refused.

#include "CycleRows.h"
#include "RunningState.h"
#include "TraceRows.h"
#include "document/CPacientDoc.h"
#include "study/StudyPoint.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct RunResult {
    std::vector<CycleRow> reports; // of every cycle run, or of the last one alone
    PointOutcome outcome;
    // Each cause of a cycle warning once, at its first cycle: "cycle 3: the volume of ...".
    std::vector<std::string> warnings;
    bool interrupted = false; // stopped by the stop check
};

// What a trace keeps: `cycles` whole cycles, of each the steps 0, every, 2 * every, ...,
// or, with dt, the values at the multiples of dt in total simulated time (linearly
// between the two steps around each).
struct TraceRequest {
    int cycles = 1;
    int every = 1;
    double dt = 0; // 0: every `every`-th step
    TraceSignals signals = TraceSignals::All();
};

struct TraceResult {
    std::vector<double> rows; // kTraceTimeColumns + the signals' count values per row
    PointOutcome outcome;
    bool interrupted = false;
};

// Asked every few thousand steps of a run or trace (a fraction of a millisecond): true
// stops the call there. The cycle in hand is dropped: the patient keeps the cycles it
// completed, as after a shorter call, and so does the result.
using StopCheck = std::function<bool()>;

struct RunControl {
    StopCheck stop;
    bool keepLast = false; // only the last cycle's report is kept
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

    // Runs whole cycles; BadValue when the patient cannot run (its heart rate). A call
    // that throws leaves the patient as it was before it.
    RunResult Run(const PointRun& run, const RunControl& control = {});
    // Runs whole cycles and keeps the rows the request asks for; BadValue for a patient
    // that cannot run or a count out of range. A call that throws (no memory for the
    // rows) leaves the patient as it was before it.
    TraceResult Trace(const TraceRequest& request, const StopCheck& stop = {});

    // The whole running state, which the file's bytes leave out.
    std::vector<uint8_t> RunningStateBytes();
    // Puts the patient into a running state of RunningStateBytes (of a patient of the
    // same file); BadValue when the bytes are not one.
    void RestoreRunningState(const std::vector<uint8_t>& bytes);

    // The personal data, read or changed under the patient's hold.
    template <class Use>
    auto WithPersonal(Use&& use) {
        const auto hold = Hold();
        return use(m_doc->Personal());
    }

    int64_t CyclesRun();
    // One line naming the edited values the patient holds outside their hard limits (a
    // file may hold them), as from file; empty when there are none.
    std::string OutOfLimitsWarning(const std::string& file);
    PointOutcome LastOutcome();

    // How the next runs integrate the patient (valve scheme, step length).
    RunNumerics Numerics();
    void SetNumerics(const RunNumerics& numerics);

private:
    explicit PatientSession(std::unique_ptr<CPacientDoc> doc);
    std::unique_lock<std::mutex> Hold();
    // At the start of a run: the edits since the last into the active parameters.
    void TakeEdits();
    // Runs advance(), putting the patient back as it was when it throws.
    template <class Advance>
    auto Undoable(Advance&& advance);

    std::unique_ptr<CPacientDoc> m_doc;
    std::mutex m_busy;
    // editsPending starts true: the first run takes the file's values, as the runner does.
    SessionCounters m_counters;
    PointOutcome m_lastOutcome;
};

// BadValue unless cycles is a count of cycles a run may take, 0 to kMaxCycles.
void CheckCycleCount(int cycles, const char* what);

// Checks a value for a parameter and writes it into the patient's edited set; throws as
// PatientSession::Set.
void WriteParameter(PatientModel& patient, std::string_view name, double value);
