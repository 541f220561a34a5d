/*
 * Turns the command line into a CliOptions, or into one error message for the user. Arguments of
 * the form --option=value are first split in two, then a single loop reads them from left to right
 * and checks each value as it comes. Rules that join several options wait until the loop is over,
 * because options may come in any order. The first problem found ends the parse, and a caller must
 * look at the error before it uses the options, which may be only partly filled.
 */
#include "CliOptions.h"

#include "ParameterSettings.h"
#include "study/BatchRun.h"
#include "study/SettleDetector.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Accepts plain digits only, so a sign, a space or a decimal point is refused. The limit of nine
// digits keeps the value below 2147483647, which fits a long of 32 bits, so strtol cannot
// overflow. The output is written only on success. --jobs uses this parser too.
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

// "--option=value" as the two arguments "--option" "value", for the options that take a
// value; --until-settled keeps its own "=TOL".
std::vector<std::string> SplitInlineValues(const std::vector<std::string>& arguments) {
    // A new option that takes a value must be listed here, or its form with '=' is reported as an
    // unknown argument.
    static const char* const kValueOptions[] = {"--cycles",   "--set",    "--format", "--record",
                                                "--save",     "--sweep",  "--jobs",   "--shard",
                                                "--scenario", "--valves", "--step",   "--settle"};
    std::vector<std::string> split;
    split.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        // Only the first '=' separates: "--set=R[9]=1.5e8" becomes "--set" and "R[9]=1.5e8", and
        // the second '=' is left for the --set branch.
        const std::size_t equals = argument.find('=');
        bool takesValue = false;
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            for (const char* option : kValueOptions) {
                // The part before '=' must equal an option in full, so "--cycle=5" is not taken
                // for --cycles.
                takesValue = takesValue || argument.compare(0, equals, option) == 0;
            }
        }
        if (takesValue) {
            split.push_back(argument.substr(0, equals));
            split.push_back(argument.substr(equals + 1));
        } else {
            // Everything else goes on whole, so "--help=1" reaches the loop as it is and is
            // refused there as unknown.
            split.push_back(argument);
        }
    }
    return split;
}

} // namespace

// Quotes what the user typed for an error message and cuts it after kEchoMost bytes, so a huge
// argument cannot flood the output. The result is at most five characters longer than that limit:
// two quotes and three dots.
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

// The limits and defaults are written out in this text and not taken from the constants the parser
// checks against, so a change to one of those needs the same change here.
const char* UsageText() {
    return "usage: quorvan-sim [PATIENT.ptn | --scenario NAME] [--cycles N] [--set NAME=VALUE]...\n"
           "                   [--format table|csv|jsonl] [--record DIR] [--save FILE]\n"
           "                   [--valves sealed|step-end] [--step SECONDS]\n"
           "       quorvan-sim --list-parameters | --list-scenarios [--format table|csv|jsonl]\n"
           "\n"
           "Runs the patient of PATIENT.ptn, or the built-in default patient, and reports\n"
           "every completed heart cycle.\n"
           "  --scenario NAME     run a teaching scenario of the library in place of a patient\n"
           "                      file (its settings come before those of --set)\n"
           "  --cycles N          complete heart cycles to run (0 to 1000000, default 10)\n"
           "  --set NAME=VALUE    change a parameter before the run, e.g. R[9]=1.5e8,\n"
           "                      Frequency=60, Activate[0]=1, LV.kChem=1.2e8 (repeatable)\n"
           "  --format FORMAT     table (default), csv (';'-separated) or jsonl\n"
           "  --record DIR        write the ten value files of every cycle run into DIR,\n"
           "                      made if missing\n"
           "  --save FILE         store the patient into FILE after the run, with the\n"
           "                      state where the next cycle would start\n"
           "  --valves SCHEME     sealed (default): a closed outflow valve passes no blood;\n"
           "                      step-end: its flow is scaled at each step's end, as in\n"
           "                      earlier results\n"
           "  --step SECONDS      the time step (1e-07 to 3e-05, default 3e-05): a shorter one\n"
           "                      shows that a result does not depend on it\n"
           "  --until-settled[=TOL]\n"
           "                      run until the cycle repeats to within TOL (default 1e-6,\n"
           "                      with --scenario the scenario's own), --cycles being the\n"
           "                      limit (default 1000, with --scenario the scenario's); one\n"
           "                      row per run\n"
           "  --settle METHOD     how --until-settled gets there: anderson (default; the\n"
           "                      cycle map extrapolated, then confirmed by plain cycles) or\n"
           "                      plain (cycle after cycle)\n"
           "  --sweep NAME=FROM:TO:COUNT, --sweep NAME=V1,V2,...\n"
           "                      run a fresh patient for every combination of the swept\n"
           "                      values (repeatable; the last varies fastest); one row each\n"
           "  --jobs N            points run at once (default: every usable core)\n"
           "  --shard K/N         run only the points whose index modulo N is K\n"
           "  --list-parameters   list every parameter --set takes (name, label, meaning,\n"
           "                      unit, default, range) in the --format given, and run nothing\n"
           "  --list-scenarios    list the scenario library (name, title, text, targets)\n"
           "  --version           show the version\n"
           "  --help              show this text\n";
}

CliParse ParseCommandLine(const std::vector<std::string>& given) {
    const std::vector<std::string> arguments = SplitInlineValues(given);
    CliParse parse;
    CliOptions& options = parse.options;
    // A reference into the options, so the caller too can tell a typed --cycles from the default
    // count.
    bool& cyclesGiven = options.cyclesGiven;
    bool settleGiven = false;
    // Stores the message in parse and returns a copy of it, which lets a branch report and leave
    // in one statement.
    auto fail = [&parse](std::string message) {
        parse.error = std::move(message);
        return parse;
    };
    bool recordGiven = false;
    bool saveGiven = false;
    bool jobsGiven = false;
    bool valvesGiven = false;
    bool stepGiven = false;
    // An option that takes one value, given again: the last would win unseen.
    auto again = [&fail](bool& given, const char* option) {
        const bool twice = given;
        given = true;
        if (twice) {
            // The returned copy is dropped on purpose: the message is already in parse, and the
            // caller of this lambda returns parse itself when it gets true.
            fail(std::string(option) + " is given twice; give it once");
        }
        return twice;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An option's value is the next argument, unless that is another option: a
        // forgotten value must not swallow the option after it.
        auto value = [&](std::string& out) {
            // Only a leading "--" marks an option, so a value with a single minus such as "-1" is
            // passed on and judged by the option's own check.
            if (i + 1 >= arguments.size() || arguments[i + 1].rfind("--", 0) == 0) {
                return false;
            }
            // Moves the loop's own index forward, so that the value is not read again as an
            // argument.
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (argument == "--help" || argument == "-h") {
            // Only noted here: parsing goes on, so a faulty argument further along still ends in
            // an error.
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--list-parameters") {
            options.listParameters = true;
        } else if (argument == "--list-scenarios") {
            options.listScenarios = true;
        } else if (argument == "--scenario") {
            // An empty name, as from "--scenario=", is refused because an empty string in the
            // options means that no scenario was chosen.
            if (!value(text) || text.empty()) {
                return fail("--scenario needs the name of a scenario; see quorvan-sim "
                            "--list-scenarios");
            }
            // One run is one scenario: the last must not win unseen.
            if (!options.scenario.empty()) {
                return fail("--scenario is given twice, " + Echoed(options.scenario) + " and " +
                            Echoed(text) + "; give one");
            }
            options.scenario = text;
        } else if (argument == "--cycles") {
            if (again(cyclesGiven, "--cycles")) {
                return parse;
            }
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
            // The name must have at least one character, while the part after '=' is not looked at
            // here.
            if (equals == std::string::npos || equals == 0) {
                return fail("--set " + Echoed(text) +
                            " is not of the form NAME=VALUE, e.g. R[9]=1.5e8");
            }
            // Settings are kept in the order given, repeated names included. "Frequency=60" is
            // stored as the name "Frequency" and the text "60".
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
            if (again(recordGiven, "--record")) {
                return parse;
            }
            // An empty folder in the options means no recording, so accepting one would drop the
            // user's request in silence.
            if (!value(text) || text.empty()) {
                return fail("--record needs the folder to write the value files into (a "
                            "folder whose name starts with \"--\" as ./--NAME)");
            }
            options.recordFolder = text;
        } else if (argument == "--save") {
            if (again(saveGiven, "--save")) {
                return parse;
            }
            // As with --record, the empty string is the mark for not saving and cannot serve as a
            // file name.
            if (!value(text) || text.empty()) {
                return fail("--save needs the file to store the patient into (a file whose "
                            "name starts with \"--\" as ./--NAME)");
            }
            options.saveFile = text;
        } else if (argument == "--valves") {
            if (again(valvesGiven, "--valves")) {
                return parse;
            }
            if (!value(text)) {
                return fail("--valves needs sealed or step-end");
            }
            const std::optional<ValveScheme> scheme = ValveSchemeFromName(text);
            // An empty optional means that the name is not a known scheme; the numerics keep their
            // default until a name has been recognised.
            if (!scheme) {
                return fail("--valves " + Echoed(text) + " is unknown; use sealed or step-end");
            }
            options.numerics.valves = *scheme;
        } else if (argument == "--step") {
            if (again(stepGiven, "--step")) {
                return parse;
            }
            if (!value(text)) {
                return fail("--step needs the step length in seconds, e.g. 3e-5");
            }
            double step = 0;
            // Text that is no number and a number outside the allowed range get separate messages;
            // the second carries the reason from StepLengthProblem, whose empty result means the
            // step is allowed.
            if (!ParseFiniteNumber(text, step)) {
                return fail("--step " + Echoed(text) +
                            " is not a decimal number of seconds, e.g. 3e-5");
            }
            if (const std::string problem = StepLengthProblem(step); !problem.empty()) {
                return fail("--step " + Echoed(text) + " is not allowed: " + problem);
            }
            options.numerics.step = step;
        } else if (argument == "--until-settled" || argument.rfind("--until-settled=", 0) == 0) {
            double tolerance = kDefaultSettleTolerance;
            // "--until-settled" has 15 characters, so a longer argument has its '=' at index 15
            // and the tolerance from index 16: "--until-settled=1e-4" gives "1e-4". With nothing
            // after the '=', substr(16) is still valid and gives an empty string.
            if (argument.size() > 15) {
                const std::string given = argument.substr(16);
                // Zero and negative tolerances are refused. Written as a negated comparison, the
                // test would catch a NaN as well.
                if (!ParseFiniteNumber(given, tolerance) || !(tolerance > 0)) {
                    return fail("--until-settled=" + Echoed(given) +
                                " is not allowed: give a positive decimal tolerance, e.g. 1e-6");
                }
            }
            options.settleTolerance = tolerance;
            // Recorded apart from the value, since a typed tolerance may equal the default and
            // could not be told from it later.
            options.settleToleranceGiven = argument.size() > 15;
        } else if (argument == "--settle") {
            if (again(settleGiven, "--settle")) {
                return parse;
            }
            if (!value(text) || !ParseSettleMethod(text, options.settleMethod)) {
                return fail("--settle needs anderson or plain");
            }
        } else if (argument == "--sweep") {
            if (!value(text)) {
                return fail("--sweep needs NAME=FROM:TO:COUNT or NAME=V1,V2,...");
            }
            // ParseSweep reports through its error text, and the axis is used only when that is
            // empty. Axes keep the order of the command line, which decides which one varies
            // fastest.
            SweepParse sweep = ParseSweep(text);
            if (!sweep.error.empty()) {
                return fail(sweep.error);
            }
            options.sweeps.push_back(std::move(sweep.axis));
        } else if (argument == "--jobs") {
            jobsGiven = true;
            int jobs = 0;
            // ParseCycles lets 0 through, which is right for cycles but not for threads, so the
            // lower bound is tested here.
            if (!value(text) || !ParseCycles(text, jobs) || jobs < 1 || jobs > kMaxJobs) {
                return fail("--jobs needs a whole number of points to run at once, 1 to " +
                            std::to_string(kMaxJobs));
            }
            options.jobs = jobs;
        } else if (argument == "--shard") {
            std::string error;
            if (!value(text)) {
                return fail("--shard needs K/N, e.g. --shard 0/4");
            }
            options.shard = ParseShard(text, error);
            // An empty optional means refused; ParseShard's message is then completed with the
            // text given, so its wording must read on into ", not".
            if (!options.shard) {
                return fail(error + ", not " + Echoed(text));
            }
        } else if (!argument.empty() && argument[0] != '-' && options.patientFile.empty()) {
            options.patientFile = argument;
        } else {
            return fail("unknown argument " + Echoed(argument) + "; see quorvan-sim --help");
        }
    }
    // This can be tested only after the loop, as either of the two may come first.
    if (!options.scenario.empty() && !options.patientFile.empty()) {
        return fail("--scenario takes the place of a patient file: give one of them");
    }
    if (!options.sweeps.empty()) {
        // Only --sweep brings this refusal; --until-settled on its own does not.
        if (!options.recordFolder.empty() || !options.saveFile.empty()) {
            return fail("--record and --save are for one run and cannot be used with --sweep");
        }
        // The axes multiply, so sweeps of 10 and 20 values make 200 points. The limit holds for
        // the whole study even when --shard would run only a part of it.
        if (PointCount(options.sweeps) > kMaxStudyPoints) {
            return fail("the study has more than " + std::to_string(kMaxStudyPoints) +
                        " points; split it into several");
        }
    } else if (options.shard) {
        // Reached only without --sweep, so --until-settled alone does not make --shard acceptable.
        return fail("--shard splits a study: it needs --sweep");
    }
    if (jobsGiven && !options.IsStudy()) {
        return fail("--jobs runs the points of a study at once: it needs --sweep or "
                    "--until-settled");
    }
    // The method has a value even when --settle was not typed, so the flag and not the method
    // shows that the user asked for it.
    if (settleGiven && !options.settleTolerance) {
        return fail("--settle says how --until-settled settles: it needs --until-settled");
    }
    // With --until-settled the cycle count is an upper limit and gets a larger default. It is set
    // after the loop because --cycles may follow --until-settled; a typed count stays, even one
    // equal to the ordinary default.
    if (options.settleTolerance && !cyclesGiven) {
        options.cycles = kDefaultSettleLimit;
    }
    return parse;
}
