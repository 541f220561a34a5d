#pragma once
// The command line of the batch runner.

#include "model/RunNumerics.h"
#include "study/SettleMethod.h"
#include "study/SweepSpec.h"
#include "study/UsableCores.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class ReportFormat { Table, Csv, Jsonl };

struct ParameterSetting {
    std::string name;
    std::string value;
};

struct CliOptions {
    int cycles = 10;
    std::vector<ParameterSetting> settings; // --set NAME=VALUE, in the order given
    ReportFormat format = ReportFormat::Table;
    std::string recordFolder; // --record DIR: the value files of every cycle go there
    std::string patientFile;  // PATIENT.ptn: the patient to run; the built-in one when empty
    std::string scenario;     // --scenario NAME: the built-in patient changed as it says
    std::string comments;     // the scenario's paragraph, the comments of a saved patient
    std::string saveFile;     // --save FILE: where the patient is stored after the run
    RunNumerics numerics;     // --valves sealed|step-end, --step SECONDS
    bool help = false;
    bool version = false;
    bool listParameters = false; // --list-parameters: the parameter table instead of a run
    bool listScenarios = false;  // --list-scenarios: the scenario library instead of a run

    // A study: the swept parameters (--sweep, repeatable), run until settled or not.
    std::vector<SweepAxis> sweeps;
    std::optional<double> settleTolerance;                 // --until-settled[=TOL]
    bool settleToleranceGiven = false;                     // --until-settled=TOL, not the default
    bool cyclesGiven = false;                              // --cycles N
    SettleMethod settleMethod = SettleMethod::Accelerated; // --settle anderson|plain
    int jobs = 0;                                          // --jobs N; 0: every usable core
    std::optional<Shard> shard;                            // --shard K/N

    // One row per point rather than one per cycle: a sweep, or a run until settled.
    bool IsStudy() const { return !sweeps.empty() || settleTolerance.has_value(); }
};

struct CliParse {
    CliOptions options;
    std::string error; // empty when the command line is valid
};

// --cycles of a run until settled when none is given: the limit, not a count.
inline constexpr int kDefaultSettleLimit = 1000;

// text in double quotes for a message, cut to a readable length: an argument echoed
// back is there to be recognised, not read in full.
std::string Echoed(const std::string& text);
inline constexpr std::size_t kEchoMost = 60;

CliParse ParseCommandLine(const std::vector<std::string>& arguments);

const char* UsageText();
