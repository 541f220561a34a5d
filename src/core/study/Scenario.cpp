/*
 * Turns scenario texts into Scenario values, looks them up in a folder and writes their settings
 * into a patient. FindScenario loads the whole folder through LoadScenarios, which passes each
 * file's text to ParseScenario; ApplyScenario then takes one of the results. Settings stay text in
 * between: ParseScenario has tested each value with Number, and ApplyScenario relies on that when
 * it converts the value again, so a Scenario built another way must also hold numeric values.
 */
#include "Scenario.h"

#include "model/ParameterNames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace {

// The result points into the caller's characters and must not outlive them. Dropping '\r' lets
// files with CRLF line ends parse.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// A whole text, blanks around it aside, that is one finite decimal number.
std::optional<double> Number(std::string_view text) {
    double value = 0;
    return ParseFiniteNumber(std::string(Trim(text)), value) ? std::optional<double>(value)
                                                             : std::nullopt;
}

// "QUANTITY >= VALUE" or "QUANTITY <= FACTOR * SCENARIO".
std::optional<ScenarioTarget> ParseTarget(std::string_view text) {
    ScenarioTarget target;
    target.text = std::string(text);
    // The first '<' or '>' must be followed at once by '=', and the length is tested before that
    // character is read. "EF.LV >= 20" gives the quantity "EF.LV", atLeast true and the value 20.
    const std::size_t at = text.find_first_of("<>");
    if (at == std::string_view::npos || at + 1 >= text.size() || text[at + 1] != '=') {
        return std::nullopt;
    }
    target.quantity = std::string(Trim(text.substr(0, at)));
    target.atLeast = text[at] == '>';
    std::string_view rest = Trim(text.substr(at + 2));
    // "1.05 * healthy" becomes the factor 1.05 and relativeTo "healthy". A star with no name after
    // it is refused, since an empty relativeTo would turn the factor into an absolute value.
    if (const std::size_t star = rest.find('*'); star != std::string_view::npos) {
        target.relativeTo = std::string(Trim(rest.substr(star + 1)));
        if (target.relativeTo.empty()) {
            return std::nullopt;
        }
        rest = rest.substr(0, star);
    }
    const std::optional<double> value = Number(rest);
    if (target.quantity.empty() || !value) {
        return std::nullopt;
    }
    target.value = *value;
    return target;
}

std::string LineError(int line, const std::string& why) {
    return "line " + std::to_string(line) + ": " + why;
}

} // namespace

// Stops at the first wrong line and leaves error untouched on success. The keys may come in any
// order, so a missing name or title shows only after the last line.
std::optional<Scenario> ParseScenario(std::string_view text, std::string& error) {
    Scenario scenario;
    std::string* continued = nullptr; // the text a line starting with a space continues
    int number = 0;
    // start moves one past each line's end, so it passes text.size() after the last line and the
    // loop ends. A text ending in a newline gives one more, empty line, which is skipped.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Only a space marks a continuation, not a tab. A line of nothing but blanks falls through
        // and counts as empty.
        if (!line.empty() && line.front() == ' ' && !Trim(line).empty()) {
            if (continued == nullptr) {
                error = LineError(number, "a continuation line follows no title or text");
                return std::nullopt;
            }
            *continued += ' ';
            *continued += Trim(line);
            continue;
        }
        // Empty lines and comments end a paragraph too, so an indented line after one of them is
        // an error.
        continued = nullptr;
        if (Trim(line).empty() || line.front() == '#') {
            continue;
        }
        // Only the first colon splits the line; later ones belong to the value, as in "title:
        // Shock: early".
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            error = LineError(number, "expected \"key: value\"");
            return std::nullopt;
        }
        const std::string_view key = Trim(line.substr(0, colon));
        const std::string_view value = Trim(line.substr(colon + 1));
        // A repeated name, title, text or settle replaces the earlier one, while set and target
        // lines add up in file order.
        if (key == "name") {
            scenario.name = std::string(value);
        } else if (key == "title") {
            scenario.title = std::string(value);
            continued = &scenario.title;
        } else if (key == "text") {
            scenario.text = std::string(value);
            continued = &scenario.text;
        } else if (key == "set") {
            // value is already trimmed, so a missing name can only show as '=' at position 0.
            const std::size_t equals = value.find('=');
            if (equals == std::string_view::npos || equals == 0 ||
                !Number(value.substr(equals + 1))) {
                error = LineError(number, "a setting is NAME=NUMBER");
                return std::nullopt;
            }
            scenario.settings.push_back({std::string(Trim(value.substr(0, equals))),
                                         std::string(Trim(value.substr(equals + 1)))});
        } else if (key == "settle") {
            std::istringstream in{std::string(value)};
            std::string tolerance;
            std::string limit;
            in >> tolerance >> limit;
            const std::optional<double> t = Number(tolerance);
            const std::optional<double> n = Number(limit);
            // The limit is read as a double, so its range and wholeness are tested before the cast
            // to int: 2000 passes, 0.5 and 2.5 do not.
            if (!t || !n || *t <= 0 || *n < 1 || *n > 1000000 || *n != std::floor(*n)) {
                error = LineError(number, "settle takes a tolerance and a cycle limit, 1e-4 2000");
                return std::nullopt;
            }
            scenario.settleTolerance = *t;
            scenario.settleLimit = static_cast<int>(*n);
        } else if (key == "target") {
            std::optional<ScenarioTarget> target = ParseTarget(value);
            if (!target) {
                error = LineError(number, "a target is QUANTITY >= NUMBER or QUANTITY <= NUMBER "
                                          "[* SCENARIO]");
                return std::nullopt;
            }
            scenario.targets.push_back(std::move(*target));
        } else {
            error = LineError(number, "unknown key \"" + std::string(key) + "\"");
            return std::nullopt;
        }
    }
    if (scenario.name.empty() || scenario.title.empty()) {
        error = "a scenario needs a name and a title";
        return std::nullopt;
    }
    return scenario;
}

std::filesystem::path ScenarioFolder(const std::filesystem::path& programFolder) {
    // A variable that is set but empty counts as not set.
    if (const char* folder = std::getenv("QUORVAN_SCENARIOS"); folder != nullptr && *folder) {
        return folder;
    }
    std::error_code ignored;
    // A program in /opt/q/bin looks in /opt/q/share/quorvan/scenarios.
    const std::filesystem::path installed =
        programFolder.parent_path() / "share" / "quorvan" / "scenarios";
    // Without the test for an empty program folder, the relative path share/quorvan/scenarios
    // would be looked up in the current directory.
    if (!programFolder.empty() && std::filesystem::is_directory(installed, ignored)) {
        return installed;
    }
    return QUORVAN_SOURCE_SCENARIOS;
}

std::filesystem::path RunningProgramFolder() {
    std::error_code code;
    // This link exists on Linux; where it cannot be read, the empty result makes ScenarioFolder
    // pass over the installed library.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", code);
    return code ? std::filesystem::path() : program.parent_path();
}

std::vector<Scenario> LoadScenarios(const std::filesystem::path& folder, std::string& error) {
    std::vector<Scenario> scenarios;
    std::error_code code;
    std::filesystem::directory_iterator files(folder, code);
    if (code) {
        error = "cannot read the scenario folder \"" + folder.string() + "\": " + code.message();
        return scenarios;
    }
    // A file that fails is skipped and the rest still load, so error can be set beside a filled
    // result. It keeps the reason of the last failing file only.
    for (const auto& file : files) {
        if (file.path().extension() != ".scenario" || !file.is_regular_file(code)) {
            continue;
        }
        std::ifstream in(file.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string why;
        std::optional<Scenario> scenario = ParseScenario(text.str(), why);
        if (!scenario || !in) {
            error = "\"" + file.path().string() + "\": " + (why.empty() ? "cannot be read" : why);
            continue;
        }
        scenarios.push_back(std::move(*scenario));
    }
    // Directory order is unspecified; sorting by the name inside the file, not the file's own
    // name, gives listings a fixed order.
    std::sort(scenarios.begin(), scenarios.end(),
              [](const Scenario& a, const Scenario& b) { return a.name < b.name; });
    return scenarios;
}

std::optional<Scenario> FindScenario(const std::filesystem::path& folder, std::string_view name,
                                     std::string& error) {
    std::string loadError;
    std::vector<Scenario> scenarios = LoadScenarios(folder, loadError);
    std::string names;
    // A match returns at once and drops loadError, so a broken file elsewhere in the folder does
    // not hinder a scenario that loaded.
    for (Scenario& scenario : scenarios) {
        if (scenario.name == name) {
            return std::move(scenario);
        }
        names += names.empty() ? "" : ", ";
        names += scenario.name;
    }
    error = "no scenario \"" + std::string(name) + "\"";
    error += names.empty() ? " (the library in \"" + folder.string() + "\" is empty)"
                           : "; the scenarios are " + names;
    if (!loadError.empty()) {
        error += "; " + loadError;
    }
    return std::nullopt;
}

// Settings are written one by one in file order. A refusal returns midway, with the settings
// before it already in the patient.
std::string ApplyScenario(const Scenario& scenario, PatientModel& patient) {
    for (const ScenarioSetting& setting : scenario.settings) {
        const ParameterLookup lookup = FindEditedParameter(patient, setting.name);
        if (!lookup.ok()) {
            return "scenario " + scenario.name + ": " + lookup.error;
        }
        const double value = *Number(setting.value);
        if (lookup.target.integer != nullptr) {
            // Both int32_t limits are exact as doubles, so a value passing these tests can be cast
            // without overflow: 3 is taken, 2.5 and 1e10 are refused.
            if (value != std::trunc(value) || value < std::numeric_limits<int32_t>::min() ||
                value > std::numeric_limits<int32_t>::max()) {
                return "scenario " + scenario.name + ": " + setting.name + " takes a whole number";
            }
            *lookup.target.integer = static_cast<int32_t>(value);
        } else {
            *lookup.target.real = value;
        }
    }
    return {};
}
