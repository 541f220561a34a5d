#pragma once
// The command line of the batch runner.

#include <cstddef>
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

// text in double quotes for a message, cut to a readable length: an argument echoed
// back is there to be recognised, not read in full.
std::string Echoed(const std::string& text);
inline constexpr std::size_t kEchoMost = 60;

CliParse ParseCommandLine(const std::vector<std::string>& arguments);

const char* UsageText();
