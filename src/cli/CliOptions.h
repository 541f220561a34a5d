#pragma once
// The command line of the batch runner.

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
    std::string saveFile;     // --save FILE: where the patient is stored after the run
    bool help = false;
};

struct CliParse {
    CliOptions options;
    std::string error; // empty when the command line is valid
};

inline constexpr int kMaxCycles = 1000000;

CliParse ParseCommandLine(const std::vector<std::string>& arguments);

const char* UsageText();
