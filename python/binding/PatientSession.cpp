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

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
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

// Keeps the values of every `every`-th step before the run steps it.
struct TraceHooks : NoPassHooks {
    const PatientModel& patient;
    int every;
    std::vector<double>& rows;

    void BeforeStep(double /*period*/, bool /*cycleStart*/) {
        if (patient.Model.State.StepInCycle % every == 0) {
            AppendTraceRow(patient, rows);
        }
    }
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

PatientSession::PatientSession(std::unique_ptr<CPacientDoc> doc) : m_doc(std::move(doc)) {}

std::unique_ptr<PatientSession> PatientSession::Open(const std::filesystem::path& path) {
    std::string error;
    errno = 0;
    std::unique_ptr<CPacientDoc> doc = OpenPatient(path.string(), error);
    if (!doc) {
        throw FileProblem(error, StatedErrorNumber(error, errno));
    }
    return std::unique_ptr<PatientSession>(new PatientSession(std::move(doc)));
}

std::unique_ptr<PatientSession> PatientSession::FromBytes(const std::vector<uint8_t>& bytes) {
    auto doc = std::make_unique<CPacientDoc>();
    try {
        MemorySource source(bytes);
        Archive archive(source);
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
    if (lookup.target.integer != nullptr) {
        return {static_cast<double>(*lookup.target.integer), true};
    }
    return {*lookup.target.real, false};
}

void PatientSession::Set(std::string_view name, double value) {
    const auto hold = Hold();
    WriteParameter(m_doc->Patient(), name, value);
    m_counters.editsPending = true;
}

void PatientSession::TakeEdits() {
    if (m_counters.editsPending) {
        m_doc->Patient().TakeEditedParameters();
        m_counters.editsPending = false;
    }
}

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
    RunningState::FromBytes(bytes).Restore(m_doc->Patient(), m_counters);
}

RunResult PatientSession::Run(const PointRun& run, const CycleCheck& check) {
    CheckCycleCount(run.maxCycles, "cycles");
    const auto hold = Hold();
    return Undoable([&] {
        TakeEdits();
        RunResult result;
        const int64_t before = m_counters.cyclesRun;
        result.reports.reserve(static_cast<size_t>(run.maxCycles));
        std::set<std::string> warned;
        struct Stop {};
        try {
            result.outcome = RunStudyPoint(m_doc->Patient(), run, [&](const CycleRecord& record) {
                result.reports.push_back(MakeCycleRow(record, before));
                for (const CycleWarning& warning : record.warnings) {
                    if (warned.insert(warning.key).second) {
                        result.warnings.push_back("cycle " + std::to_string(before + record.cycle) +
                                                  ": " + warning.text);
                    }
                }
                if (check && record.cycle < run.maxCycles && check()) {
                    throw Stop{};
                }
            });
        } catch (const Stop&) {
            // The patient is at the end of its last whole cycle, as after a shorter run.
            result.interrupted = true;
            result.outcome = PointOutcome{};
            result.outcome.cyclesRun = static_cast<int>(result.reports.size());
        }
        m_counters.cyclesRun += result.outcome.cyclesRun;
        m_lastOutcome = result.outcome;
        if (!result.outcome.refusal.empty()) {
            throw BadValue(result.outcome.refusal);
        }
        return result;
    });
}

TraceResult PatientSession::Trace(int cycles, int every, const CycleCheck& check) {
    CheckCycleCount(cycles, "cycles");
    if (every < 1) {
        throw BadValue("every must be at least 1, not " + std::to_string(every));
    }
    const auto hold = Hold();
    return Undoable([&] {
        TakeEdits();
        PatientModel& patient = m_doc->Patient();
        TraceResult result;
        result.outcome.refusal = CheckHeartRate(patient);
        if (!result.outcome.refusal.empty()) {
            m_lastOutcome = result.outcome;
            throw BadValue(result.outcome.refusal);
        }
        // Rows of a cycle as the recorder counts them, which is a step or two more than run.
        const double rowsPerCycle =
            std::trunc(patient.Model.State.CycleLength / kRunStepLength) + 3;
        if (rowsPerCycle > 0 && rowsPerCycle * cycles / every * TraceColumnCount() < 1e9) {
            result.rows.reserve(static_cast<size_t>(rowsPerCycle * cycles / every + cycles) *
                                static_cast<size_t>(TraceColumnCount()));
        }
        EnterRunLoop(patient);
        TraceHooks hooks{{}, patient, every, result.rows};
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            while (!RunPass(patient, hooks).cycleEnded) {
            }
            // As a run leaves the patient after each cycle.
            patient.Model.ComputeHemodynamicIndices();
            result.outcome.cyclesRun = cycle;
            if (!CycleStayedFinite(patient.Model)) {
                result.outcome.firstNonFiniteCycle = cycle;
                break;
            }
            if (check && cycle < cycles && check()) {
                result.interrupted = true;
                break;
            }
        }
        m_counters.cyclesRun += result.outcome.cyclesRun;
        m_lastOutcome = result.outcome;
        return result;
    });
}

std::string PatientSession::OutOfLimitsWarning(const std::string& file) {
    const auto hold = Hold();
    return ::OutOfLimitsWarning(*m_doc, file);
}

int64_t PatientSession::CyclesRun() {
    const auto hold = Hold();
    return m_counters.cyclesRun;
}

PointOutcome PatientSession::LastOutcome() {
    const auto hold = Hold();
    return m_lastOutcome;
}
