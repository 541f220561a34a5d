/*
 * Keeps one patient document for Python and reads, edits, saves, runs and traces it. Once a
 * session exists, its methods take the hold before they touch the patient, so calls from two
 * threads never overlap. Set only marks edits as pending; the next Run or Trace takes them inside
 * Undoable, which captures state and counters first and puts them back if the call throws. Run
 * leaves the stepping to RunStudyPoint and hears of each cycle through a callback, while Trace
 * steps with RunPass and lets a TraceRecorder collect the rows. Both advance the same counters, so
 * cycle numbers and total time continue from call to call.
 */
#include "PatientSession.h"

#include "BindingErrors.h"
#include "NameSuggestion.h"
#include "TraceRows.h"
#include "document/Archive.h"
#include "document/MemoryStream.h"
#include "model/ParameterEdit.h"
#include "model/ParameterNames.h"
#include "model/RunPass.h"
#include "study/BatchRun.h"
#include "study/HeartRateCheck.h"
#include "study/PatientFile.h"
#include "study/RunHazards.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <set>

namespace {

std::unique_ptr<CPacientDoc> NewDocument() {
    std::unique_ptr<CPacientDoc> doc = CPacientDoc::CreateNew();
    if (!doc) {
        throw std::runtime_error("cannot prepare the built-in patient");
    }
    return doc;
}

// The system's error number of a failure whose message states it ("... No such file or
// directory"), so that Python raises the OSError subclass it names; 0 otherwise.
int StatedErrorNumber(const std::string& message, int error) {
    return error != 0 && message.find(std::strerror(error)) != std::string::npos ? error : 0;
}

// Where the next cycle starts: what the model's next step would store as the cycle
// start, so that a patient saved after a run runs on from its end. The same copy as a
// runner's save.
void StoreCycleEnd(PatientModel& patient) {
    CCirculationModel::CopyIntegrated(patient.Model.State, patient.Model.CycleStart);
    for (CHeartChamber* chamber : patient.FileOrder()) {
        CHeartChamber::CopyIntegrated(chamber->State, chamber->CycleStart);
    }
}

// Steps between two looks at a stop: a fraction of a millisecond.
constexpr int64_t kStopLookSteps = 4096;

// Keeps the rows a trace asks for, from the state before each step.
class TraceRecorder : public NoPassHooks {
public:
    // Looks up the address of each signal's value once, so that a step only reads through
    // pointers. The patient, request and rows are held by reference and must outlive the recorder.
    // The step and cycle numbers go on from the session's counters.
    TraceRecorder(const PatientModel& patient, const TraceRequest& request,
                  const SessionCounters& counters, std::vector<double>& rows)
        : m_patient(patient), m_request(request), m_rows(rows),
          m_columns(kTraceTimeColumns + request.signals.signals.size()), m_step(counters.stepsRun),
          m_cycle(counters.cyclesRun + 1), m_h(patient.Model.Dt) {
        const std::vector<const double*> all = SignalSources(patient);
        for (const int signal : request.signals.signals) {
            // A negative index turns into a huge unsigned one, so at() throws for it as for one
            // past the end.
            m_sources.push_back(all.at(static_cast<size_t>(signal)));
        }
        m_now.resize(m_sources.size());
        m_before.resize(m_sources.size());
        if (request.dt > 0) {
            // The first point of the grid at or after the trace's first step.
            const double first = static_cast<double>(m_step) * m_h;
            m_nextGrid = static_cast<int64_t>(std::ceil(first / request.dt));
            // The division may round down to a whole number and leave ceil one point short, so the
            // product is checked again. With step 10, a step length of 0.001 and dt 0.004, the
            // quotient 2.5 gives point 3, at 0.012.
            while (static_cast<double>(m_nextGrid) * request.dt < first) {
                ++m_nextGrid;
            }
        }
    }

    void BeforeStep(double /*period*/, bool /*cycleStart*/) {
        const int32_t inCycle = m_patient.Model.State.StepInCycle;
        // Multiplied afresh from the step count rather than summed, so that rounding errors do not
        // build up over a long trace.
        const double time = static_cast<double>(m_step) * m_h;
        const double cycleTime = inCycle * m_h;
        if (m_request.dt > 0) {
            Grid(time, cycleTime);
        } else if (inCycle % m_request.every == 0) {
            double* out = Row(time, cycleTime, m_cycle);
            for (size_t i = 0; i < m_sources.size(); ++i) {
                out[i] = *m_sources[i] * m_request.signals.scales[i];
            }
        }
        ++m_step;
    }
    void AtCycleEnd() { ++m_cycle; }

    int64_t Step() const { return m_step; }

private:
    // Appends a row, fills its time columns and returns where the signals go. The pointer holds
    // only until the next call, because resize may move the storage.
    double* Row(double time, double cycleTime, int64_t cycle) {
        const size_t at = m_rows.size();
        m_rows.resize(at + m_columns);
        double* out = m_rows.data() + at;
        out[0] = time;
        out[1] = static_cast<double>(cycle);
        out[2] = cycleTime;
        return out + kTraceTimeColumns;
    }

    // The grid's points up to this step's time: this step's values where one falls on it,
    // else the line between the step before and this one.
    void Grid(double time, double cycleTime) {
        for (size_t i = 0; i < m_sources.size(); ++i) {
            m_now[i] = *m_sources[i] * m_request.signals.scales[i];
        }
        // One step can pass several grid points when dt is shorter than the step. With steps at 0
        // and 0.25 and dt 0.1, the second call writes 0.1 and 0.2, with f at 0.4 and 0.8, and
        // leaves 0.3 for the next.
        while (true) {
            const double at = static_cast<double>(m_nextGrid) * m_request.dt;
            if (at > time) {
                break;
            }
            if (at == time) {
                double* out = Row(at, cycleTime, m_cycle);
                std::copy(m_now.begin(), m_now.end(), out);
            } else if (m_haveBefore) {
                const double f = (at - m_beforeTime) / m_h;
                // A point between two steps belongs to the earlier one's cycle and counts on from
                // its cycle time, so a point just before a new cycle still falls into the old one.
                double* out = Row(at, m_beforeCycleTime + (at - m_beforeTime), m_beforeCycle);
                for (size_t i = 0; i < m_now.size(); ++i) {
                    out[i] = m_before[i] + f * (m_now[i] - m_before[i]);
                }
            }
            ++m_nextGrid;
        }
        // Swapping saves a copy; the old values left in m_now are all overwritten at the next
        // call.
        m_before.swap(m_now);
        m_beforeTime = time;
        m_beforeCycleTime = cycleTime;
        m_beforeCycle = m_cycle;
        m_haveBefore = true;
    }

    const PatientModel& m_patient;
    const TraceRequest& m_request;
    std::vector<double>& m_rows;
    size_t m_columns;
    std::vector<const double*> m_sources;
    int64_t m_step;  // the step about to be taken, counted over the patient's life
    int64_t m_cycle; // the cycle it belongs to
    double m_h;
    // The time grid: its next point, and the step before this one.
    int64_t m_nextGrid = 0;
    std::vector<double> m_now;
    std::vector<double> m_before;
    double m_beforeTime = 0;
    double m_beforeCycleTime = 0;
    int64_t m_beforeCycle = 0;
    bool m_haveBefore = false;
};

} // namespace

void CheckCycleCount(int cycles, const char* what) {
    if (cycles < 0 || cycles > kMaxCycles) {
        throw BadValue(std::string(what) + " must be 0 to " + std::to_string(kMaxCycles) +
                       ", not " + std::to_string(cycles));
    }
}

void WriteParameter(PatientModel& patient, std::string_view name, double value) {
    const ParameterEdit edit = EditParameter(patient, name, value);
    // An unknown name also gets the nearest known one. Faults without a case of their own end as
    // BadValue, and so would a newly added one.
    switch (edit.fault) {
    case EditFault::None:
        return;
    case EditFault::UnknownName:
        throw UnknownName(WithSuggestion(name, edit.message));
    case EditFault::OutOfLimits:
        throw OutOfLimits(edit.message);
    default:
        throw BadValue(edit.message);
    }
}

PatientSession::PatientSession() : PatientSession(NewDocument()) {}

// Each caller passes a document that is not null, which the other methods rely on when they use
// m_doc unchecked.
PatientSession::PatientSession(std::unique_ptr<CPacientDoc> doc) : m_doc(std::move(doc)) {}

std::unique_ptr<PatientSession> PatientSession::Open(const std::filesystem::path& path) {
    std::string error;
    // Cleared first, so that a number left by some earlier call is not taken for the cause of this
    // failure.
    errno = 0;
    std::unique_ptr<CPacientDoc> doc = OpenPatient(path.string(), error);
    if (!doc) {
        throw FileProblem(error, StatedErrorNumber(error, errno));
    }
    // The constructor is private, out of reach of make_unique, hence the plain new.
    return std::unique_ptr<PatientSession>(new PatientSession(std::move(doc)));
}

std::unique_ptr<PatientSession> PatientSession::FromBytes(const std::vector<uint8_t>& bytes) {
    auto doc = std::make_unique<CPacientDoc>();
    try {
        MemorySource source(bytes);
        Archive archive(source);
        // The same Serialize serves both directions: it reads here, from an archive over a source,
        // and writes in ToBytes, to one over a sink. A failed read throws away the half-filled
        // document, and no session is made.
        doc->Serialize(archive);
    } catch (const std::exception& e) {
        // The reader's own words name the fault; say what the bytes are not only once.
        const std::string what = e.what();
        throw BadValue(what.find("not a readable patient file") != std::string::npos
                           ? what
                           : "not a readable patient file: " + what);
    }
    return std::unique_ptr<PatientSession>(new PatientSession(std::move(doc)));
}

// Refuses at once instead of waiting. The caller must keep the returned lock in a variable for the
// whole call, since its destructor frees the patient. The mutex is not recursive, so a method that
// has the hold must not call another that takes it.
std::unique_lock<std::mutex> PatientSession::Hold() {
    std::unique_lock hold(m_busy, std::try_to_lock);
    if (!hold.owns_lock()) {
        throw PatientBusy("the patient is busy in a call on another thread; a patient takes "
                          "one call at a time");
    }
    return hold;
}

std::vector<uint8_t> PatientSession::ToBytes() {
    const auto hold = Hold();
    // While no cycle has been counted, the cycle start stays as it is.
    if (m_counters.cyclesRun > 0) {
        StoreCycleEnd(m_doc->Patient());
    }
    MemorySink sink;
    Archive archive(sink);
    m_doc->Serialize(archive);
    return sink.Bytes();
}

void PatientSession::Save(const std::filesystem::path& path) {
    const auto hold = Hold();
    errno = 0;
    const std::string error = SavePatient(*m_doc, path.string(), m_counters.cyclesRun > 0 ? 1 : 0);
    if (!error.empty()) {
        throw FileProblem(error, StatedErrorNumber(error, errno));
    }
}

ParameterValue PatientSession::Get(std::string_view name) {
    const auto hold = Hold();
    const ParameterLookup lookup = FindEditedParameter(m_doc->Patient(), name);
    if (!lookup.ok()) {
        throw UnknownName(WithSuggestion(name, lookup.error));
    }
    // A target is either an integer or a real. The real pointer is read without a test, so a
    // successful lookup has to set one of the two.
    if (lookup.target.integer != nullptr) {
        return {static_cast<double>(*lookup.target.integer), true};
    }
    return {*lookup.target.real, false};
}

void PatientSession::Set(std::string_view name, double value) {
    const auto hold = Hold();
    WriteParameter(m_doc->Patient(), name, value);
    // Reached only when the write succeeded; a refused value leaves the flag as it was.
    m_counters.editsPending = true;
}

// Needs the hold, and runs after Undoable's capture, so that a later throw also brings back the
// pending flag and the next run takes the edits again.
void PatientSession::TakeEdits() {
    if (m_counters.editsPending) {
        m_doc->Patient().TakeEditedParameters();
        m_counters.editsPending = false;
    }
}

// The return type is deduced from the body, so this definition has to stand before Run and Trace,
// which use it. Whatever is thrown is caught, and the same exception goes on to the caller after
// the restore.
template <class Advance>
auto PatientSession::Undoable(Advance&& advance) {
    // The outcome stays as the failed call set it: it says why.
    const RunningState before = RunningState::Capture(m_doc->Patient(), m_counters);
    try {
        return advance();
    } catch (...) {
        before.Restore(m_doc->Patient(), m_counters);
        throw;
    }
}

std::vector<uint8_t> PatientSession::RunningStateBytes() {
    const auto hold = Hold();
    return RunningState::Capture(m_doc->Patient(), m_counters).Bytes();
}

void PatientSession::RestoreRunningState(const std::vector<uint8_t>& bytes) {
    const auto hold = Hold();
    // Bytes that FromBytes rejects throw before Restore touches the patient.
    RunningState::FromBytes(bytes).Restore(m_doc->Patient(), m_counters);
}

RunResult PatientSession::Run(const PointRun& run, const RunControl& control) {
    CheckCycleCount(run.maxCycles, "cycles");
    const auto hold = Hold();
    return Undoable([&] {
        TakeEdits();
        PatientModel& patient = m_doc->Patient();
        RunResult result;
        // Added to the cycle numbers of this run, so that reports and warnings count over the
        // patient's life: after 10 earlier cycles, the run's cycle 3 is reported as cycle 13.
        const int64_t before = m_counters.cyclesRun;
        // The cast relies on CheckCycleCount above having ruled out a negative count.
        result.reports.reserve(control.keepLast ? 1 : static_cast<size_t>(run.maxCycles));
        std::set<std::string> warned;
        // What the parameters show beforehand of values that will stop being finite.
        for (const RunHazard& hazard : FindRunHazards(patient, patient.Numerics.step)) {
            result.warnings.push_back("before the run: " + hazard.text);
        }
        // Where a stop inside a cycle puts the patient back: the end of its last whole one.
        std::optional<RunningState> whole;
        if (control.stop) {
            // Captured after TakeEdits, so that a stop in the first cycle takes back the cycle but
            // not the edits.
            whole = RunningState::Capture(patient, m_counters);
        }
        int64_t steps = 0;
        BatchStop stop;
        // Once asked, the run stops and stays stopped: the test is not asked again.
        stop.asked = [&] {
            if (!result.interrupted) {
                // An empty std::function would throw here, which is why RunStudyPoint gets a null
                // pointer instead of this test when there is no stop check.
                result.interrupted = control.stop();
            }
            return result.interrupted;
        };
        result.outcome = RunStudyPoint(
            patient, run,
            [&](const CycleRecord& record) {
                if (control.keepLast) {
                    result.reports.clear();
                }
                result.reports.push_back(MakeCycleRow(record, before));
                // Summed from reported cycles and added to the counters after the run, so a cycle
                // dropped by a stop adds no steps.
                steps += record.steps;
                for (const CycleWarning& warning : record.warnings) {
                    // insert tells whether the key is new, so a cause that returns in later cycles
                    // is listed once.
                    if (warned.insert(warning.key).second) {
                        result.warnings.push_back("cycle " + std::to_string(before + record.cycle) +
                                                  ": " + warning.text);
                    }
                }
                // Empty without a stop check, which spares such a run a capture per cycle.
                if (whole) {
                    whole = RunningState::Capture(patient, m_counters);
                }
            },
            control.stop ? &stop : nullptr);
        if (result.interrupted) {
            // The patient is at the end of its last whole cycle, as after a shorter run.
            if (stop.midCycle) {
                // Restore writes counters as well. They go into a copy, because m_counters is
                // advanced below by the completed cycles.
                SessionCounters unchanged = m_counters;
                whole->Restore(patient, unchanged);
            }
            const int completed = result.outcome.cyclesRun;
            // Only the number of completed cycles is kept; anything else the stopped run had put
            // into its outcome is dropped.
            result.outcome = PointOutcome{};
            result.outcome.cyclesRun = completed;
        }
        m_counters.cyclesRun += result.outcome.cyclesRun;
        m_counters.stepsRun += steps;
        // Set before the throw below, so that LastOutcome can still tell the refusal after
        // Undoable has put back the patient and the counters.
        m_lastOutcome = result.outcome;
        if (!result.outcome.refusal.empty()) {
            throw BadValue(result.outcome.refusal);
        }
        return result;
    });
}

TraceResult PatientSession::Trace(const TraceRequest& request, const StopCheck& stop) {
    CheckCycleCount(request.cycles, "cycles");
    // The recorder takes a remainder by every and the row estimate divides by it, so zero must not
    // get through.
    if (request.every < 1) {
        throw BadValue("every must be at least 1, not " + std::to_string(request.every));
    }
    // The negated comparison also catches NaN. Zero passes and means that every chooses the rows.
    if (!(request.dt >= 0) || !std::isfinite(request.dt)) {
        throw BadValue("dt must be a positive number of seconds");
    }
    const auto hold = Hold();
    return Undoable([&] {
        TakeEdits();
        PatientModel& patient = m_doc->Patient();
        TraceResult result;
        // Tested before the run loop is entered or a step taken; the refusal is stored in
        // m_lastOutcome first because the throw discards result.
        result.outcome.refusal = CheckHeartRate(patient);
        if (!result.outcome.refusal.empty()) {
            m_lastOutcome = result.outcome;
            throw BadValue(result.outcome.refusal);
        }
        // Comes before the step length and cycle length are read and the recorder is built, so
        // that they see the patient as the steps will.
        EnterRunLoop(patient);
        const double h = patient.Model.Dt;
        const size_t columns = kTraceTimeColumns + request.signals.signals.size();
        // Rows of a cycle as the recorder counts them, which is a step or two more than run.
        const double perCycle =
            request.dt > 0 ? std::trunc(patient.Model.State.CycleLength / request.dt) + 2
                           : (std::trunc(patient.Model.State.CycleLength / h) + 3) / request.every;
        const double rows = perCycle * request.cycles + request.cycles;
        // Huge estimates, infinity and NaN fail this test, so the cast stays in range; the rows
        // then grow as they are written.
        if (rows > 0 && rows * static_cast<double>(columns) < 1e9) {
            result.rows.reserve(static_cast<size_t>(rows) * columns);
        }
        TraceRecorder recorder(patient, request, m_counters, result.rows);
        std::optional<RunningState> whole;
        if (stop) {
            whole = RunningState::Capture(patient, m_counters);
        }
        // Together with wholeStep this marks the end of the last completed cycle. A stop cuts the
        // rows back to it, and with no completed cycle the step counter keeps its old value.
        size_t wholeRows = 0;
        int64_t wholeStep = recorder.Step();
        int64_t sinceLook = 0;
        for (int cycle = 1; cycle <= request.cycles && !result.interrupted; ++cycle) {
            while (!RunPass(patient, recorder).cycleEnded) {
                // The count carries over from one cycle to the next, so looks inside cycles keep
                // their spacing however short the cycles are.
                if (++sinceLook == kStopLookSteps) {
                    sinceLook = 0;
                    if (stop && stop()) {
                        result.interrupted = true;
                        // Leaves only the inner loop; the test after it drops the unfinished
                        // cycle.
                        break;
                    }
                }
            }
            if (result.interrupted) {
                // The cycle in hand is dropped, its rows and its state.
                SessionCounters unchanged = m_counters;
                // whole is sure to be set here, since only a stop check can interrupt and its
                // presence made the first capture.
                whole->Restore(patient, unchanged);
                result.rows.resize(wholeRows);
                break;
            }
            // As a run leaves the patient after each cycle.
            patient.Model.ComputeHemodynamicIndices();
            // Recorded before the test for finite values, so a cycle that fails it still counts as
            // run and keeps its rows.
            result.outcome.cyclesRun = cycle;
            wholeRows = result.rows.size();
            wholeStep = recorder.Step();
            if (!CycleStayedFinite(patient.Model)) {
                result.outcome.firstNonFiniteCycle = cycle;
                result.outcome.nonFiniteCause =
                    NonFiniteCause(patient, FindRunHazards(patient, patient.Model.Dt));
                break;
            }
            // Not asked after the last cycle, where a stop would mark a complete trace as
            // interrupted. A stop here falls between cycles, so nothing has to be restored.
            if (stop && cycle < request.cycles) {
                if (stop()) {
                    result.interrupted = true;
                    break;
                }
                whole = RunningState::Capture(patient, m_counters);
            }
        }
        m_counters.cyclesRun += result.outcome.cyclesRun;
        // Assigned, not added as in Run, because the recorder started from stepsRun and its step
        // number is already the total.
        m_counters.stepsRun = wholeStep;
        m_lastOutcome = result.outcome;
        return result;
    });
}

std::string PatientSession::OutOfLimitsWarning(const std::string& file) {
    const auto hold = Hold();
    // The leading colons pick the free function; without them the name would find this member.
    return ::OutOfLimitsWarning(*m_doc, file);
}

RunNumerics PatientSession::Numerics() {
    const auto hold = Hold();
    return m_doc->Patient().Numerics;
}

void PatientSession::SetNumerics(const RunNumerics& numerics) {
    const auto hold = Hold();
    // Goes straight into the patient, not by way of the pending edits.
    m_doc->Patient().Numerics = numerics;
}

int64_t PatientSession::CyclesRun() {
    const auto hold = Hold();
    return m_counters.cyclesRun;
}

PointOutcome PatientSession::LastOutcome() {
    const auto hold = Hold();
    // The copy is made before the hold is released, so a run on another thread cannot change it
    // halfway.
    return m_lastOutcome;
}
