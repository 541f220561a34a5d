#include "RunStudy.h"

#include "ExitStatus.h"
#include "ParameterSettings.h"
#include "Progress.h"
#include "ReportStream.h"
#include "RunChecks.h"
#include "RunEnding.h"
#include "StudyReport.h"
#include "study/BasePatient.h"
#include "study/OrderedRun.h"
#include "study/PatientFile.h"
#include "study/RepeatedParameter.h"
#include "study/UsableCores.h"

#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct PointResult {
    std::string row;
    PointOutcome outcome;
    std::string saveError;
    bool started = true; // false: a stop came before the point began
};

// The points that failed in one way: how many, and the first of them in point order with
// what its failure said.
struct Failures {
    uint64_t count = 0;
    uint64_t firstPoint = 0;
    std::string firstDetail;

    // Only the first call keeps its point and detail, so points must be added in rising order for
    // firstPoint to be the lowest.
    void Add(uint64_t point, std::string detail) {
        if (count++ == 0) {
            firstPoint = point;
            firstDetail = std::move(detail);
        }
    }
    // "2 of 6; the first, point 1", or "1 of 6: point 1".
    std::string Share(uint64_t points) const {
        return std::to_string(count) + " of " + std::to_string(points) +
               (count == 1 ? ": point " : "; the first, point ") + std::to_string(firstPoint);
    }
};

// The report could not be written: the study ends there.
struct ReportGone {};

// The swept values come after the --set ones, so a sweep over a name also given with --set takes
// effect. values[a] belongs to sweeps[a]. Each value is turned into text to pass through the same
// parsing and checks as a typed setting.
std::vector<ParameterSetting> PointSettings(const CliOptions& options,
                                            const std::vector<double>& values) {
    std::vector<ParameterSetting> settings = options.settings;
    for (size_t a = 0; a < options.sweeps.size(); ++a) {
        settings.push_back({options.sweeps[a].name, ExactNumberText(values[a])});
    }
    return settings;
}

// Every swept name and value on a patient of the study, so that a bad one is refused
// before anything runs.
std::string CheckAxes(const CliOptions& options, const BasePatient& base) {
    const std::unique_ptr<CPacientDoc> doc = base.Make();
    // Every point takes them: a value they cannot hold refuses the study.
    if (std::string error = WriteSettings(doc->Patient(), options.settings); !error.empty()) {
        return error;
    }
    for (const SweepAxis& axis : options.sweeps) {
        for (const double value : axis.values) {
            EditFault fault = EditFault::None;
            const std::string error =
                WriteSettings(doc->Patient(), {{axis.name, ExactNumberText(value)}}, &fault);
            // A swept value a parameter cannot hold refuses only its points.
            if (!error.empty() && fault != EditFault::OutOfLimits) {
                // The runner's message names --set; here the value came from --sweep.
                return "--sweep" + error.substr(error.rfind("--set", 0) == 0 ? 5 : 0);
            }
        }
    }
    std::vector<std::string> names;
    for (const SweepAxis& axis : options.sweeps) {
        names.push_back(axis.name);
    }
    if (const std::string repeated = FindRepeatedParameter(doc->Patient(), names);
        !repeated.empty()) {
        return "--sweep: " + repeated;
    }
    return {};
}

PointResult RunPoint(const CliOptions& options, const BasePatient& base,
                     const std::vector<int>& valueWidths, uint64_t index, BatchStop& stop) {
    if (stop.Asked()) {
        PointResult notStarted;
        notStarted.started = false;
        notStarted.outcome.stopped = true;
        return notStarted;
    }
    StudyRow row;
    row.point = index;
    row.valueWidths = &valueWidths;
    row.values =
        options.sweeps.empty() ? std::vector<double>{} : PointValues(options.sweeps, index);
    row.untilSettled = options.settleTolerance.has_value();
    row.numerics = options.numerics;
    const std::unique_ptr<CPacientDoc> doc = base.Make();
    PatientModel& patient = doc->Patient();
    EditFault fault = EditFault::None;
    const std::string error = WriteSettings(patient, PointSettings(options, row.values), &fault);
    if (fault == EditFault::OutOfLimits) {
        // "--set R[9] = 0 is not allowed: ...": here the value is the point's.
        row.outcome.refusal = error.substr(error.rfind("--set ", 0) == 0 ? 6 : 0);
        return {StudyRowText(options.format, options.sweeps, row), row.outcome, {}};
    }
    if (!error.empty()) {
        throw std::runtime_error(error);
    }
    patient.TakeEditedParameters();
    patient.Numerics = options.numerics;
    PointRun run{options.cycles, options.settleTolerance, {}};
    run.method = options.settleMethod;
    // A run until settled alone may record and be saved, as a run of fixed length may.
    run.recording = RecordingOf(options);
    std::optional<CycleRecord> last;
    row.outcome = RunStudyPoint(
        patient, run, [&](const CycleRecord& record) { last.emplace(record); }, &stop);
    if (last) {
        row.last = &*last;
    }
    // A point a stop ended is dropped whole: no row of a run that did not finish.
    PointResult result{row.outcome.stopped ? std::string()
                                           : StudyRowText(options.format, options.sweeps, row),
                       row.outcome,
                       {}};
    if (!options.saveFile.empty() && row.outcome.refusal.empty()) {
        if (!options.comments.empty()) {
            doc->Personal().Comments = options.comments;
        }
        // Stopped inside a cycle, the stored cycle start is where the dropped cycle began.
        const bool midCycle = row.outcome.stopped && stop.midCycle.load();
        result.saveError =
            SavePatient(*doc, options.saveFile, midCycle ? 0 : row.outcome.cyclesRun);
    }
    return result;
}

} // namespace

int RunStudy(const CliOptions& options, BatchStop& stop) {
    std::string openError;
    const std::optional<BasePatient> base = BasePatient::Open(options.patientFile, openError);
    if (!base) {
        SayOnStderr(openError.c_str());
        return kExitFileError;
    }
    WarnOfValuesOutsideLimits(*base->Make(), options.patientFile);
    if (const std::string error = CheckAxes(options, *base); !error.empty()) {
        SayOnStderr(error.c_str());
        return kExitUsageError;
    }
    if (const int status = CheckOutputFiles(options); status != 0) {
        return status;
    }
    // A study of one point warns before it runs, as a run alone does.
    if (options.sweeps.empty()) {
        const std::unique_ptr<CPacientDoc> doc = base->Make();
        if (WriteSettings(doc->Patient(), options.settings).empty()) {
            doc->Patient().TakeEditedParameters();
            WarnOfHazards(doc->Patient(), options.numerics.step);
        }
    }
    const uint64_t total = options.sweeps.empty() ? 1 : PointCount(options.sweeps);
    const Shard shard = options.shard.value_or(Shard{});
    const uint64_t count = shard.Count(total);
    const int jobs = options.jobs > 0 ? options.jobs : UsableCores();

    // Only the table aligns its values.
    const std::vector<int> valueWidths = options.format == ReportFormat::Table
                                             ? TableValueWidths(options.sweeps)
                                             : std::vector<int>(options.sweeps.size(), 0);
    ReportStream report;
    WriteStudyHeader(stdout, options.format, options.sweeps, options.numerics);
    report.Check();
    Progress progress(static_cast<int>(count), "point");
    Failures notFinite;
    std::string notFiniteCause; // of the first point that is no longer finite
    int notFiniteCycle = 0;     // from which it is
    Failures notSettled;
    Failures refused;
    Failures warned;
    std::vector<PointWarning> warningsOfOne; // a study of one point tells them as a run does
    bool fileFailed = false;
    uint64_t done = 0;
    uint64_t dropped = 0;    // points in hand when a stop came
    uint64_t notStarted = 0; // points a stop kept from starting
    int cyclesOfOne = 0;     // cycles a study of one point ran
    try {
        RunInOrder<PointResult>(
            count, jobs,
            [&](uint64_t j) {
                return RunPoint(options, *base, valueWidths, shard.k + j * shard.n, stop);
            },
            [&](uint64_t j, PointResult result) {
                const PointOutcome& o = result.outcome;
                if (!result.saveError.empty()) {
                    progress.Clear();
                    SayOnStderr(result.saveError.c_str());
                }
                fileFailed = fileFailed || !result.saveError.empty() || o.unrecorded != 0;
                cyclesOfOne = o.cyclesRun;
                if (o.stopped) {
                    (result.started ? dropped : notStarted) += 1;
                    return;
                }
                progress.Clear();
                std::fputs(result.row.c_str(), stdout);
                if (!report.Check()) {
                    throw ReportGone{};
                }
                const uint64_t point = shard.k + j * shard.n;
                if (!o.warnings.empty()) {
                    const PointWarning& first = o.warnings.front();
                    warned.Add(point,
                               "cycle " + std::to_string(first.cycle) + ": " + first.warning.text);
                    warningsOfOne = o.warnings;
                }
                if (!o.refusal.empty()) {
                    refused.Add(point, o.refusal);
                } else if (o.firstNonFiniteCycle != 0) {
                    if (notFinite.count == 0) {
                        notFiniteCause = o.nonFiniteCause;
                        notFiniteCycle = o.firstNonFiniteCycle;
                    }
                    notFinite.Add(point, std::to_string(o.firstNonFiniteCycle));
                } else if (options.settleTolerance && !o.settled) {
                    notSettled.Add(point, {});
                }
                progress.Update(static_cast<double>(++done));
            });
    } catch (const ReportGone&) {
        return kExitReportError;
    } catch (const std::system_error& failure) {
        // A point's patient could not start its worker: the process may start no more
        // threads or map no more memory.
        progress.Clear();
        SayOnStderr(("the study stopped: a point could not start a thread (" +
                     std::string(failure.what()) +
                     "); run it with fewer --jobs or a higher memory or thread limit")
                        .c_str());
        return kExitFileError;
    } catch (const std::bad_alloc&) {
        // Under a memory limit a point's threads and patients take the room in turn: which
        // one finds none first varies from run to run.
        progress.Clear();
        SayOnStderr("the study stopped: out of memory; run it with fewer --jobs or a higher "
                    "memory limit");
        return kExitFileError;
    } catch (const std::exception& failure) {
        progress.Clear();
        SayOnStderr(failure.what());
        return kExitFileError;
    }
    progress.Clear();
    const bool reportClosed = report.Close();
    // Every cause its own line, whichever of them gives the status.
    const bool onePoint = options.sweeps.empty();
    if (notFinite.count != 0) {
        SayOnStderr((onePoint ? NotFiniteLine(notFiniteCycle, notFiniteCause)
                              : "some points are no longer finite (" + notFinite.Share(count) +
                                    ", from cycle " + notFinite.firstDetail + " on" +
                                    (notFiniteCause.empty() ? "" : ": " + notFiniteCause) +
                                    "): see their rows")
                        .c_str());
    }
    if (notSettled.count != 0) {
        const std::string within =
            " did not settle within " + std::to_string(options.cycles) + " cycles";
        SayOnStderr(
            (onePoint ? "the run" + within + ": see its row"
                      : "some runs" + within + " (" + notSettled.Share(count) + "): see their rows")
                .c_str());
    }
    if (warned.count != 0 && onePoint) {
        for (const PointWarning& w : warningsOfOne) {
            SayOnStderr(CycleWarningLine(w.cycle, w.warning.text));
        }
    } else if (warned.count != 0) {
        SayOnStderr(("warning: some points left what the model can represent (" +
                     warned.Share(count) + ", " + warned.firstDetail + "): see their rows")
                        .c_str());
    }
    if (refused.count != 0) {
        SayOnStderr((onePoint ? refused.firstDetail
                              : "some points could not run (" + refused.Share(count) + ": " +
                                    refused.firstDetail + "): see their rows")
                        .c_str());
    }
    const int stoppedBy = stop.signal.load(std::memory_order_relaxed);
    if (dropped + notStarted != 0) {
        const std::string by = SignalName(stoppedBy);
        if (onePoint) {
            SayOnStderr(("stopped by " + by + " after " + std::to_string(cyclesOfOne) +
                         " of at most " + std::to_string(options.cycles) +
                         " cycles, before the run had " +
                         (options.settleTolerance ? "settled" : "ended") +
                         (stop.midCycle.load() ? "; the cycle in hand was dropped" : ""))
                            .c_str());
        } else {
            SayOnStderr(("stopped by " + by + ": " + std::to_string(count - dropped - notStarted) +
                         " of " + std::to_string(count) + " points finished, their rows written; " +
                         std::to_string(dropped) + " in hand " + (dropped == 1 ? "was" : "were") +
                         " dropped and " + std::to_string(notStarted) + " not started")
                            .c_str());
        }
    }
    RunEnding ending;
    ending.fileFailed = fileFailed;
    ending.reportFailed = !reportClosed;
    ending.notFinite = notFinite.count != 0;
    ending.notSettled = notSettled.count != 0;
    ending.refused = refused.count != 0;
    // A stop that came after the last point had finished cut nothing short.
    ending.stoppedBy = dropped + notStarted != 0 ? stoppedBy : 0;
    return ExitStatusOf(ending);
}
