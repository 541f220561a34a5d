#include "RunStudy.h"

#include "ExitStatus.h"
#include "ParameterSettings.h"
#include "Progress.h"
#include "ReportStream.h"
#include "StudyReport.h"
#include "study/BasePatient.h"
#include "study/OrderedRun.h"
#include "study/PatientFile.h"
#include "study/RecordFolder.h"
#include "study/RepeatedParameter.h"
#include "study/UsableCores.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct PointResult {
    std::string row;
    PointOutcome outcome;
    std::string saveError;
};

// The report could not be written: the study ends there.
struct ReportGone {};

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
    std::string error;
    const std::unique_ptr<CPacientDoc> doc = base.Make();
    for (const SweepAxis& axis : options.sweeps) {
        for (const double value : axis.values) {
            error = WriteSettings(doc->Patient(), {{axis.name, ExactNumberText(value)}});
            if (!error.empty()) {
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
                     const std::vector<int>& valueWidths, uint64_t index) {
    StudyRow row;
    row.point = index;
    row.valueWidths = &valueWidths;
    row.values =
        options.sweeps.empty() ? std::vector<double>{} : PointValues(options.sweeps, index);
    row.untilSettled = options.settleTolerance.has_value();
    const std::unique_ptr<CPacientDoc> doc = base.Make();
    PatientModel& patient = doc->Patient();
    const std::string error = WriteSettings(patient, PointSettings(options, row.values));
    if (!error.empty()) {
        throw std::runtime_error(error);
    }
    patient.TakeEditedParameters();
    PointRun run{options.cycles, options.settleTolerance, {}};
    // A run until settled alone may record and be saved, as a run of fixed length may.
    if (!options.recordFolder.empty()) {
        run.recording.folder = options.recordFolder;
        run.recording.onFailure = [](const std::string& report) {
            SayOnStderr(("value files: " + report).c_str());
        };
    }
    std::optional<CycleRecord> last;
    row.outcome =
        RunStudyPoint(patient, run, [&](const CycleRecord& record) { last.emplace(record); });
    if (last) {
        row.last = &*last;
    }
    PointResult result{StudyRowText(options.format, options.sweeps, row), row.outcome, {}};
    if (!options.saveFile.empty() && row.outcome.refusal.empty()) {
        result.saveError = SavePatient(*doc, options.saveFile, row.outcome.cyclesRun);
    }
    return result;
}

} // namespace

int RunStudy(const CliOptions& options) {
    std::string openError;
    const std::optional<BasePatient> base = BasePatient::Open(options.patientFile, openError);
    if (!base) {
        SayOnStderr(openError.c_str());
        return kExitFileError;
    }
    if (const std::string error = CheckAxes(options, *base); !error.empty()) {
        SayOnStderr(error.c_str());
        return kExitUsageError;
    }
    // Before the run, which could take hours, rather than when it is over.
    if (!options.saveFile.empty()) {
        if (const std::string error = CheckSaveFile(options.saveFile); !error.empty()) {
            SayOnStderr(error.c_str());
            return kExitFileError;
        }
    }
    if (!options.recordFolder.empty()) {
        if (const std::string error = PrepareRecordFolder(options.recordFolder); !error.empty()) {
            SayOnStderr(error.c_str());
            return kExitFileError;
        }
    }
    const uint64_t total = options.sweeps.empty() ? 1 : PointCount(options.sweeps);
    const Shard shard = options.shard.value_or(Shard{});
    const uint64_t count = shard.Count(total);
    const int jobs = options.jobs > 0 ? options.jobs : UsableCores();

    const std::vector<int> valueWidths = TableValueWidths(options.sweeps);
    ReportStream report;
    WriteStudyHeader(stdout, options.format, options.sweeps);
    report.Check();
    Progress progress(static_cast<int>(count), "point");
    bool notFinite = false;
    bool notSettled = false;
    bool refused = false;
    bool fileFailed = false;
    uint64_t done = 0;
    try {
        RunInOrder<PointResult>(
            count, jobs,
            [&](uint64_t j) {
                return RunPoint(options, *base, valueWidths, shard.k + j * shard.n);
            },
            [&](uint64_t, PointResult result) {
                progress.Clear();
                std::fputs(result.row.c_str(), stdout);
                if (!report.Check()) {
                    throw ReportGone{};
                }
                const PointOutcome& o = result.outcome;
                if (!result.saveError.empty()) {
                    SayOnStderr(result.saveError.c_str());
                }
                fileFailed = fileFailed || !result.saveError.empty() || o.unrecorded != 0;
                refused = refused || !o.refusal.empty();
                notFinite = notFinite || o.firstNonFiniteCycle != 0;
                notSettled = notSettled || (options.settleTolerance && o.refusal.empty() &&
                                            o.firstNonFiniteCycle == 0 && !o.settled);
                progress.Update(static_cast<double>(++done));
            });
    } catch (const ReportGone&) {
        return kExitReportError;
    } catch (const std::exception& failure) {
        progress.Clear();
        SayOnStderr(failure.what());
        return kExitFileError;
    }
    progress.Clear();
    if (fileFailed) {
        report.Close();
        return kExitFileError;
    }
    if (!report.Close()) {
        return kExitReportError;
    }
    if (notFinite) {
        SayOnStderr("some points are no longer finite: see their rows");
        return kExitNotFinite;
    }
    if (notSettled) {
        const std::string message = "some runs did not settle within " +
                                    std::to_string(options.cycles) + " cycles: see their rows";
        SayOnStderr(message.c_str());
        return kExitNotSettled;
    }
    if (refused) {
        SayOnStderr("some points could not run: see their rows");
        return kExitPointRefused;
    }
    return 0;
}
