#pragma once
// The teaching scenarios shipped with the program. A scenario is a text file,
// NAME.scenario, that changes the built-in patient by parameter settings and says what
// the change shows:
//
//   name: heart-failure
//   title: Systolic heart failure
//   text: A paragraph for the student, continued on lines
//    that start with one space.
//   set: LV.kChem=1.35e8              (one per parameter, names as --set takes them)
//   settle: 1e-4 2000                 (tolerance and cycle limit that settle it)
//   target: EF.LV >= 20               (what the settled patient shows)
//   target: ForwardCO >= 1.05 * healthy
//   graphs: Left Ventricle PV Loop, Pressures (Wiggers Diagram)
//                                     (the graph presets it opens with, by their names)
//
// Lines starting with '#' and empty lines are ignored. The file is UTF-8 text (a byte
// order mark at its start is allowed); a file that is not is refused, naming its line.

#include "model/PatientModel.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScenarioSetting {
    std::string name;
    std::string value; // as written
};

struct ScenarioTarget {
    std::string quantity;
    bool atLeast; // >=, otherwise <=
    double value;
    std::string relativeTo; // "": value is absolute; otherwise value times that scenario's
    std::string text;       // the line as written, for showing
};

struct Scenario {
    std::string name;
    std::string title;
    std::string text;
    std::vector<ScenarioSetting> settings;
    double settleTolerance = 1e-6;
    int settleLimit = 1000;
    std::vector<ScenarioTarget> targets;
    std::vector<std::string> graphs; // graph preset names, in the order they open
    std::filesystem::path file;      // where it was read from, when it came from a library
};

// The scenario of a file's text; error says which line is wrong and why.
std::optional<Scenario> ParseScenario(std::string_view text, std::string& error);

// Where the library is: $QUORVAN_SCENARIOS when set; otherwise share/quorvan/scenarios
// beside the installed program (its folder's parent), else the source tree's scenarios/.
std::filesystem::path ScenarioFolder(const std::filesystem::path& programFolder);

// The folder of the running program, for ScenarioFolder; empty where it cannot be told.
std::filesystem::path RunningProgramFolder();

// Every scenario of the folder, ordered by name; error names each file that could not be
// read or parsed, and each name that two files give (neither of them is returned: which
// one is meant cannot be told); the others are still returned.
std::vector<Scenario> LoadScenarios(const std::filesystem::path& folder, std::string& error);

// The scenario of that name in the folder, or nothing with error saying why (and which
// names there are, or which two files both give the name).
std::optional<Scenario> FindScenario(const std::filesystem::path& folder, std::string_view name,
                                     std::string& error);

// The scenario's text as a patient's comments, which the patient file keeps as Latin-1:
// each character of Latin-1 as its byte, the typographic quotes, dashes and the ellipsis
// as their plain forms, any other character as '?'. Every program that makes a patient of
// a scenario takes its comments from here, so one scenario gives one file.
std::string ScenarioComments(const Scenario& scenario);

// Writes the scenario's settings into the patient's Edited sets; empty on success,
// otherwise which setting could not be taken.
std::string ApplyScenario(const Scenario& scenario, PatientModel& patient);
