// quorvan-sim: the headless batch runner. Runs a patient for a number of heart cycles
// and reports each completed cycle.

#include "CliOptions.h"
#include "CycleReport.h"
#include "ExitStatus.h"
#include "ParameterListing.h"
#include "ParameterSettings.h"
#include "Progress.h"
#include "QuorvanVersion.h"
#include "ReportStream.h"
#include "RunStudy.h"
#include "ScenarioListing.h"
#include "study/BatchRun.h"
#include "study/HeartRateCheck.h"
#include "study/PatientFile.h"
#include "study/RecordFolder.h"
#include "study/RunHazards.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

void Say(const std::string& message) {
    SayOnStderr(message.c_str());
}

int Refuse(const std::string& message) {
    Say(message);
    return kExitUsageError;
}

int Fail(const std::string& message) {
    Say(message);
    return kExitFileError;
}

BatchStop g_stop;

extern "C" void AskToStop(int signal) {
    g_stop.signal.store(signal, std::memory_order_relaxed);
}

// SIGTERM (a scheduler's time limit) and SIGINT (Ctrl-C) end a run between two appends of
// its value files and outside its save, never inside one: the run stops soon after, with
// its report, its value files of whole cycles and its save.
void StopOnTermAndInt() {
    struct sigaction action {};
    action.sa_handler = AskToStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    // A reader that goes away (| head) makes the report's writes fail; the run still
    // ends as asked, with its value files and its save.
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit is a full disk too: a failed write, not the end of the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const CliParse parse = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parse.error.empty()) {
        return Refuse(parse.error);
    }
    CliOptions options = parse.options;
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return ReportStream().Close() ? 0 : kExitReportError;
    }
    if (options.version) {
        std::printf("quorvan-sim %s\n", kQuorvanVersion);
        return ReportStream().Close() ? 0 : kExitReportError;
    }
    if (options.listParameters) {
        WriteParameterListing(stdout, options.format);
        return ReportStream().Close() ? 0 : kExitReportError;
    }
    const std::filesystem::path scenarios = ScenarioFolder(RunningProgramFolder());
    if (options.listScenarios) {
        std::string error;
        WriteScenarioListing(stdout, options.format, LoadScenarios(scenarios, error));
        if (!error.empty()) {
            Say(error);
        }
        return !ReportStream().Close() ? kExitReportError : error.empty() ? 0 : kExitFileError;
    }
    std::optional<Scenario> scenario;
    if (!options.scenario.empty()) {
        std::string error;
        scenario = FindScenario(scenarios, options.scenario, error);
        if (!scenario) {
            return Refuse("--scenario: " + error);
        }
        // A setting the scenario's parameter cannot hold refuses it, as --set would.
        if (PatientModel trial; !(error = ApplyScenario(*scenario, trial)).empty()) {
            return Refuse(error);
        }
        // The scenario's settings come first, so that --set changes the scenario.
        std::vector<ParameterSetting> settings;
        for (const ScenarioSetting& setting : scenario->settings) {
            settings.push_back({setting.name, setting.value});
        }
        settings.insert(settings.end(), options.settings.begin(), options.settings.end());
        options.settings = std::move(settings);
        options.comments = ScenarioComments(*scenario);
    }

    StopOnTermAndInt();
    if (options.IsStudy()) {
        return RunStudy(options, g_stop);
    }

    std::string openError;
    const std::unique_ptr<CPacientDoc> doc = OpenPatient(options.patientFile, openError);
    if (!doc) {
        return Fail(openError);
    }
    if (const std::string warning = OutOfLimitsWarning(*doc, options.patientFile);
        !warning.empty()) {
        Say("warning: " + warning);
    }
    if (!options.comments.empty()) {
        doc->Personal().Comments = options.comments;
    }
    PatientModel& patient = doc->Patient();
    if (const std::string error = WriteSettings(patient, options.settings); !error.empty()) {
        return Refuse(error);
    }
    patient.TakeEditedParameters();
    patient.Numerics = options.numerics;
    if (const std::string error = CheckHeartRate(patient); !error.empty()) {
        const std::string from =
            options.patientFile.empty() ? std::string() : "\"" + options.patientFile + "\": ";
        return Refuse(from + error);
    }
    // Before the run, which could take hours, rather than when it is over.
    if (!options.saveFile.empty()) {
        if (const std::string error = CheckSaveFile(options.saveFile); !error.empty()) {
            return Fail(error);
        }
    }

    BatchRecording recording;
    if (!options.recordFolder.empty()) {
        if (const std::string error = PrepareRecordFolder(
                options.recordFolder, [](const std::string& line) { SayOnStderr(line.c_str()); });
            !error.empty()) {
            return Fail(error);
        }
        recording.folder = options.recordFolder;
        recording.onFailure = [](const std::string& report) { Say("value files: " + report); };
        recording.onMended = [](const std::string& mended) { Say(mended); };
    }

    // What can be seen beforehand to make the values stop being finite.
    const std::vector<RunHazard> hazards = FindRunHazards(patient, patient.Numerics.step);
    for (const RunHazard& hazard : hazards) {
        Say("warning: " + hazard.text);
    }

    ReportStream report;
    const auto reporter = MakeReporter(options.format, stdout);
    reporter->Begin();
    report.Check();
    // Without a report there is nothing left to run for, unless files are asked for.
    const bool runWithoutReport = !options.saveFile.empty() || !options.recordFolder.empty();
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
                Say("the model is no longer finite from cycle " + std::to_string(record.cycle) +
                    " on: " + [&] {
                        const std::string cause = NonFiniteCause(patient, hazards);
                        return cause.empty() ? std::string(kNoFiniteValues) : cause;
                    }());
            }
            for (const CycleWarning& warning : record.warnings) {
                if (warned.insert(warning.key).second) {
                    progress.Clear();
                    Say("warning: cycle " + std::to_string(record.cycle) + ": " + warning.text);
                }
            }
            if (!report.FailedOnce()) {
                progress.Clear();
                reporter->Report(record);
                report.Check();
            }
            progress.Update(record.cycle);
            return !report.FailedOnce() || runWithoutReport;
        },
        recording, [&](double cyclesDone) { progress.Update(cyclesDone); }, &g_stop);
    progress.Clear();
    report.Close();
    const int stoppedBy = g_stop.signal.load(std::memory_order_relaxed);
    if (stoppedBy != 0) {
        Say(std::string("stopped by ") + (stoppedBy == SIGTERM ? "SIGTERM" : "SIGINT") + " after " +
            std::to_string(cyclesRun) + " of " + std::to_string(options.cycles) + " cycles" +
            (g_stop.midCycle.load() ? "; the cycle in hand was dropped" : ""));
    }

    bool fileFailed = unrecorded != 0; // a cycle missing from the value files
    if (!options.saveFile.empty()) {
        // Stopped inside a cycle, the stored cycle start is where the dropped cycle began.
        if (const std::string error =
                SavePatient(*doc, options.saveFile, g_stop.midCycle.load() ? 0 : cyclesRun);
            !error.empty()) {
            Say(error);
            fileFailed = true;
        }
    }
    if (fileFailed) {
        return kExitFileError;
    }
    if (report.FailedOnce()) {
        return kExitReportError;
    }
    if (firstNotFinite != 0) {
        return kExitNotFinite;
    }
    return stoppedBy != 0 ? kExitSignalBase + stoppedBy : 0;
}
