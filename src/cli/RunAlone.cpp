/*
 * Runs one patient for a fixed number of cycles and reports each cycle as it completes. What can
 * refuse the run is checked first: the patient file, the settings, the heart rate, then the output
 * files. RunCycles then drives a callback that writes the report, the warnings and the progress
 * line, and says whether going on is still worthwhile. What went wrong is gathered in a RunEnding,
 * which gives the exit status.
 */
#include "RunAlone.h"

#include "CycleReport.h"
#include "ExitStatus.h"
#include "ParameterSettings.h"
#include "Progress.h"
#include "ReportStream.h"
#include "RunChecks.h"
#include "RunEnding.h"
#include "study/HeartRateCheck.h"
#include "study/PatientFile.h"

#include <set>
#include <string>
#include <vector>

int RunAlone(const CliOptions& options, BatchStop& stop) {
    std::string openError;
    const std::unique_ptr<CPacientDoc> doc = OpenPatient(options.patientFile, openError);
    if (!doc) {
        SayOnStderr(openError);
        return kExitFileError;
    }
    // Comes before the settings are written, so the warning is about the values as the file has
    // them.
    WarnOfValuesOutsideLimits(*doc, options.patientFile);
    if (!options.comments.empty()) {
        doc->Personal().Comments = options.comments;
    }
    PatientModel& patient = doc->Patient();
    if (const std::string error = WriteSettings(patient, options.settings); !error.empty()) {
        SayOnStderr(error);
        return kExitUsageError;
    }
    patient.TakeEditedParameters();
    patient.Numerics = options.numerics;
    if (const std::string error = CheckHeartRate(patient); !error.empty()) {
        const std::string from =
            options.patientFile.empty() ? std::string() : "\"" + options.patientFile + "\": ";
        SayOnStderr(from + error);
        return kExitUsageError;
    }
    // Comes after the usage checks, so that a refused setting or heart rate leaves the record
    // folder unprepared.
    if (const int status = CheckOutputFiles(options); status != 0) {
        return status;
    }
    const BatchRecording recording = RecordingOf(options);
    const std::vector<RunHazard> hazards = WarnOfHazards(patient, patient.Numerics.step);

    ReportStream report;
    const auto reporter = MakeReporter(options.format, stdout);
    reporter->Begin();
    report.Check();
    // Without a report there is nothing left to run for, unless files are asked for.
    const bool runWithoutReport = !options.saveFile.empty() || !options.recordFolder.empty();
    // 0 means that no cycle so far has stopped being finite; the cause is told only at the first
    // that has.
    int firstNotFinite = 0;
    std::set<std::string> warned; // each cause is told once, at its first cycle
    int cyclesRun = 0;
    Progress progress(options.cycles);
    const uint64_t unrecorded = RunCycles(
        patient, options.cycles,
        [&](const CycleRecord& record) {
            cyclesRun = record.cycle;
            if (!record.finite && firstNotFinite == 0) {
                firstNotFinite = record.cycle;
                progress.Clear();
                SayOnStderr(NotFiniteLine(record.cycle, NonFiniteCause(patient, hazards)));
            }
            for (const CycleWarning& warning : record.warnings) {
                // insert gives true only for a key not seen before: a cause met at cycles 3, 4 and
                // 5 is told at 3.
                if (warned.insert(warning.key).second) {
                    progress.Clear();
                    SayOnStderr(CycleWarningLine(record.cycle, warning.text));
                }
            }
            // After a failed write no further record is reported, though the cycles go on when
            // files are asked for.
            if (!report.FailedOnce()) {
                progress.Clear();
                reporter->Report(record);
                report.Check();
            }
            progress.Update(record.cycle);
            return !report.FailedOnce() || runWithoutReport;
        },
        recording, [&](double cyclesDone) { progress.Update(cyclesDone); }, &stop);
    progress.Clear();

    RunEnding ending;
    // The final flush can fail where the checks before it passed, so the outcome of the report is
    // known only here.
    ending.reportFailed = !report.Close();
    ending.notFinite = firstNotFinite != 0;
    ending.stoppedBy = stop.signal.load(std::memory_order_relaxed);
    if (ending.stoppedBy != 0) {
        SayOnStderr("stopped by " + SignalName(ending.stoppedBy) + " after " +
                    std::to_string(cyclesRun) + " of " + std::to_string(options.cycles) +
                    " cycles" + (stop.midCycle.load() ? "; the cycle in hand was dropped" : ""));
    }
    ending.fileFailed = unrecorded != 0; // a cycle missing from the value files
    // The save is made even after a failed report or a stop, with the count of completed cycles.
    if (!options.saveFile.empty()) {
        // Stopped inside a cycle, the stored cycle start is where the dropped cycle began.
        if (const std::string error =
                SavePatient(*doc, options.saveFile, stop.midCycle.load() ? 0 : cyclesRun);
            !error.empty()) {
            SayOnStderr(error);
            ending.fileFailed = true;
        }
    }
    return ExitStatusOf(ending);
}
