// quorvan-sim: the headless batch runner. Runs a patient for a number of heart cycles
// and reports each completed cycle, or runs a study and reports each of its points.
// main's steps: read the command line, answer what asks for no run, take a scenario,
// then hand the run or the study on; each tells its own errors and gives the status.

#include "CliOptions.h"
#include "ExitStatus.h"
#include "ParameterListing.h"
#include "ParameterSettings.h"
#include "QuorvanVersion.h"
#include "ReportStream.h"
#include "RunAlone.h"
#include "RunStudy.h"
#include "ScenarioListing.h"
#include "study/BatchRun.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

BatchStop g_stop;

extern "C" void AskToStop(int signal) {
    g_stop.signal.store(signal, std::memory_order_relaxed);
}

// A reader that goes away (| head) makes the report's writes fail; the run still ends as
// asked, with its value files and its save. A file-size limit is a full disk too: a
// failed write, not the end of the process.
void OutliveFailedWrites() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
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

// The exit status once the report on standard output is closed.
int Closed(int status) {
    return ReportStream().Close() ? status : kExitReportError;
}

// --help, --version and the listings ask for no run: their exit status, or none.
std::optional<int> AnswerQuery(const CliOptions& options) {
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return Closed(0);
    }
    if (options.version) {
        std::printf("quorvan-sim %s\n", kQuorvanVersion);
        return Closed(0);
    }
    if (options.listParameters) {
        WriteParameterListing(stdout, options.format);
        return Closed(0);
    }
    if (options.listScenarios) {
        std::string error;
        WriteScenarioListing(stdout, options.format,
                             LoadScenarios(ScenarioFolder(RunningProgramFolder()), error));
        if (!error.empty()) {
            SayOnStderr(error);
        }
        return Closed(error.empty() ? 0 : kExitFileError);
    }
    return std::nullopt;
}

// --scenario: its settings before the --set edits, so that --set changes the scenario,
// and its comments for the patient. Empty, or why the scenario is refused.
std::string TakeScenario(CliOptions& options) {
    if (options.scenario.empty()) {
        return {};
    }
    std::string error;
    const std::optional<Scenario> scenario =
        FindScenario(ScenarioFolder(RunningProgramFolder()), options.scenario, error);
    if (!scenario) {
        return "--scenario: " + error;
    }
    // A setting the scenario's parameter cannot hold refuses it, as --set would.
    if (PatientModel trial; !(error = ApplyScenario(*scenario, trial)).empty()) {
        return error;
    }
    std::vector<ParameterSetting> settings;
    for (const ScenarioSetting& setting : scenario->settings) {
        settings.push_back({setting.name, setting.value});
    }
    settings.insert(settings.end(), options.settings.begin(), options.settings.end());
    options.settings = std::move(settings);
    options.comments = ScenarioComments(*scenario);
    // A scenario settles at its own tolerance and within its own limit, unless told.
    if (options.settleTolerance && !options.settleToleranceGiven) {
        options.settleTolerance = scenario->settleTolerance;
        if (!options.cyclesGiven) {
            options.cycles = scenario->settleLimit;
        }
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    OutliveFailedWrites();
    const CliParse parse = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parse.error.empty()) {
        SayOnStderr(parse.error);
        return kExitUsageError;
    }
    CliOptions options = parse.options;
    if (const std::optional<int> answered = AnswerQuery(options)) {
        return *answered;
    }
    if (const std::string refusal = TakeScenario(options); !refusal.empty()) {
        SayOnStderr(refusal);
        return kExitUsageError;
    }
    StopOnTermAndInt();
    return options.IsStudy() ? RunStudy(options, g_stop) : RunAlone(options, g_stop);
}
