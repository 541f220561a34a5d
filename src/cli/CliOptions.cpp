#include "CliOptions.h"

#include <cerrno>
#include <cstdlib>

namespace {

bool ParseCycles(const std::string& text, int& cycles) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 9) {
        return false;
    }
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > kMaxCycles) {
        return false;
    }
    cycles = static_cast<int>(value);
    return true;
}

} // namespace

std::string Echoed(const std::string& text) {
    std::string echoed = "\"";
    if (text.size() <= kEchoMost) {
        echoed += text;
    } else {
        echoed.append(text, 0, kEchoMost);
        echoed += "...";
    }
    echoed += '"';
    return echoed;
}

const char* UsageText() {
    return "usage: quorvan-sim [PATIENT.ptn] [--cycles N] [--set NAME=VALUE]...\n"
           "                   [--format table|csv|jsonl] [--record DIR] [--save FILE]\n"
           "\n"
           "Runs the patient of PATIENT.ptn, or the built-in default patient, and reports\n"
           "every completed heart cycle.\n"
           "  --cycles N          complete heart cycles to run (0 to 1000000, default 10)\n"
           "  --set NAME=VALUE    change a parameter before the run, e.g. R[9]=1.5e8,\n"
           "                      Frequency=60, Activate[0]=1, LV.kChem=1.2e8 (repeatable)\n"
           "  --format FORMAT     table (default), csv (';'-separated) or jsonl\n"
           "  --record DIR        write the ten value files of every cycle run into DIR,\n"
           "                      made if missing\n"
           "  --save FILE         store the patient into FILE after the run, with the\n"
           "                      state where the next cycle would start\n"
           "  --help              show this text\n";
}

CliParse ParseCommandLine(const std::vector<std::string>& arguments) {
    CliParse parse;
    CliOptions& options = parse.options;
    auto fail = [&parse](std::string message) {
        parse.error = std::move(message);
        return parse;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An option's value is the next argument, unless that is another option: a
        // forgotten value must not swallow the option after it.
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size() || arguments[i + 1].rfind("--", 0) == 0) {
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--cycles") {
            if (!value(text)) {
                return fail("--cycles needs a number of cycles, 0 to 1000000");
            }
            if (!ParseCycles(text, options.cycles)) {
                return fail("--cycles " + Echoed(text) +
                            " is not allowed: give a whole number of cycles, 0 to 1000000");
            }
        } else if (argument == "--set") {
            if (!value(text)) {
                return fail("--set needs NAME=VALUE, e.g. --set Frequency=60");
            }
            const std::size_t equals = text.find('=');
            if (equals == std::string::npos || equals == 0) {
                return fail("--set " + Echoed(text) +
                            " is not of the form NAME=VALUE, e.g. R[9]=1.5e8");
            }
            options.settings.push_back({text.substr(0, equals), text.substr(equals + 1)});
        } else if (argument == "--format") {
            if (!value(text)) {
                return fail("--format needs one of table, csv, jsonl");
            }
            if (text == "table") {
                options.format = ReportFormat::Table;
            } else if (text == "csv") {
                options.format = ReportFormat::Csv;
            } else if (text == "jsonl") {
                options.format = ReportFormat::Jsonl;
            } else {
                return fail("--format " + Echoed(text) + " is unknown; use table, csv or jsonl");
            }
        } else if (argument == "--record") {
            if (!value(text) || text.empty()) {
                return fail("--record needs the folder to write the value files into (a "
                            "folder whose name starts with \"--\" as ./--NAME)");
            }
            options.recordFolder = text;
        } else if (argument == "--save") {
            if (!value(text) || text.empty()) {
                return fail("--save needs the file to store the patient into (a file whose "
                            "name starts with \"--\" as ./--NAME)");
            }
            options.saveFile = text;
        } else if (!argument.empty() && argument[0] != '-' && options.patientFile.empty()) {
            options.patientFile = argument;
        } else {
            return fail("unknown argument " + Echoed(argument) + "; see quorvan-sim --help");
        }
    }
    return parse;
}
