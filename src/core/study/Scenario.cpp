/*
 * Reads teaching scenarios from text files, finds them in a library folder and puts them into a
 * patient. ParseScenario turns one file's text into a Scenario, taking it key by key and giving up
 * at the first bad line. ReadLibrary runs it over a folder and sorts the result into usable
 * scenarios, errors and names given twice; LoadScenarios and FindScenario are two views of that
 * result, read afresh from disk on each call. ApplyScenario and ScenarioComments then carry a
 * parsed scenario over to a patient, and ApplyScenario relies on the number check made while
 * parsing.
 */
#include "Scenario.h"

#include "DataFolder.h"
#include "KeyValueText.h"
#include "model/ParameterEdit.h"
#include "model/ParameterNames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>
#include <utility>

namespace {

// A whole text, blanks around it aside, that is one finite decimal number.
std::optional<double> Number(std::string_view text) {
    double value = 0;
    return ParseFiniteNumber(std::string(TrimBlanks(text)), value) ? std::optional<double>(value)
                                                                   : std::nullopt;
}

// "QUANTITY >= VALUE" or "QUANTITY <= FACTOR * SCENARIO".
std::optional<ScenarioTarget> ParseTarget(std::string_view text) {
    ScenarioTarget target;
    target.text = std::string(text);
    // The first '<' or '>' splits the line. "ForwardCO >= 1.05 * healthy" splits at 10: quantity
    // "ForwardCO", atLeast true, and the rest "1.05 * healthy" gives relativeTo "healthy" and
    // value 1.05.
    const std::size_t at = text.find_first_of("<>");
    // The size test comes before text[at + 1] is read, so a sign at the very end is refused and
    // not read past. A bare '<' or '>' without '=' is refused too.
    if (at == std::string_view::npos || at + 1 >= text.size() || text[at + 1] != '=') {
        return std::nullopt;
    }
    target.quantity = std::string(TrimBlanks(text.substr(0, at)));
    target.atLeast = text[at] == '>';
    std::string_view rest = TrimBlanks(text.substr(at + 2));
    if (const std::size_t star = rest.find('*'); star != std::string_view::npos) {
        target.relativeTo = std::string(TrimBlanks(rest.substr(star + 1)));
        // A '*' promises a scenario name, so "0.8 *" is refused; taken with an empty name it would
        // pass for an absolute bound of 0.8.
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

// Plain forms of the typographic characters a paragraph is likely to hold.
const char* PlainForm(char32_t code) {
    // The results are plain ASCII, whose bytes are the same in Latin-1, so ScenarioComments can
    // append them directly.
    switch (code) {
    case 0x2018: // left and right single quotes
    case 0x2019:
        return "'";
    case 0x201C: // left and right double quotes
    case 0x201D:
        return "\"";
    case 0x2013: // en and em dash
    case 0x2014:
        return "-";
    case 0x2026:
        return "...";
    default:
        return "?";
    }
}

} // namespace

std::optional<Scenario> ParseScenario(std::string_view text, std::string& error) {
    Scenario scenario;
    // Only title and text may run on over further lines; the last string is the complaint for a
    // continuation after another key.
    const KeyValueRules rules{"scenario",
                              [](std::string_view key) { return key == "title" || key == "text"; },
                              "a continuation line follows no title or text"};
    // Takes one key's line into the scenario; false with error set refuses the whole file. A
    // further name, title, text or settle replaces the earlier value here, while set, target and
    // graphs add to their lists in file order.
    const auto take = [&scenario](const KeyValueLine& line, std::string& error) {
        const int number = line.line;
        const std::string_view key = line.key;
        const std::string_view value = line.value;
        if (key == "name") {
            scenario.name = std::string(value);
        } else if (key == "title") {
            scenario.title = std::string(value);
        } else if (key == "text") {
            scenario.text = std::string(value);
        } else if (key == "set") {
            const std::size_t equals = value.find('=');
            // Checking the number here is what lets ApplyScenario dereference
            // Number(setting.value) without a test. Whether the model has a parameter of that name
            // only comes out when the setting is applied.
            if (equals == std::string_view::npos || equals == 0 ||
                !Number(value.substr(equals + 1))) {
                error = LineError(number, "a setting is NAME=NUMBER");
                return false;
            }
            scenario.settings.push_back({std::string(TrimBlanks(value.substr(0, equals))),
                                         std::string(TrimBlanks(value.substr(equals + 1)))});
        } else if (key == "settle") {
            // A missing second word leaves limit empty, which is no number, so "settle: 1e-4"
            // alone is refused.
            std::istringstream in{std::string(value)};
            std::string tolerance;
            std::string limit;
            in >> tolerance >> limit;
            const std::optional<double> t = Number(tolerance);
            const std::optional<double> n = Number(limit);
            // The limit is read as a double, so "2e3" is as good as 2000 and the floor test turns
            // away 2.5. The upper bound also keeps the cast to int below within range.
            if (!t || !n || *t <= 0 || *n < 1 || *n > 1000000 || *n != std::floor(*n)) {
                error = LineError(number, "settle takes a tolerance and a cycle limit, 1e-4 2000");
                return false;
            }
            scenario.settleTolerance = *t;
            scenario.settleLimit = static_cast<int>(*n);
        } else if (key == "target") {
            std::optional<ScenarioTarget> target = ParseTarget(value);
            if (!target) {
                error = LineError(number, "a target is QUANTITY >= NUMBER or QUANTITY <= NUMBER "
                                          "[* SCENARIO]");
                return false;
            }
            scenario.targets.push_back(std::move(*target));
        } else if (key == "graphs") {
            if (value.empty()) {
                error = LineError(number, "graphs are preset names separated by commas");
                return false;
            }
            // Each round takes the text up to the next comma. "A, B" gives "A" and leaves " B";
            // the second round finds no comma, takes "B" and empties rest, which ends the loop. An
            // empty name between commas, as in "A,,B", is refused.
            for (std::string_view rest = value; !rest.empty();) {
                const std::size_t comma = rest.find(',');
                const std::string_view graph = TrimBlanks(rest.substr(0, comma));
                if (graph.empty()) {
                    error = LineError(number, "graphs are preset names separated by commas");
                    return false;
                }
                scenario.graphs.emplace_back(graph);
                rest =
                    comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
                // Without this test "A," would leave rest empty and end the loop as if the comma
                // were not there.
                if (comma != std::string_view::npos && TrimBlanks(rest).empty()) {
                    error = LineError(number, "graphs are preset names separated by commas");
                    return false;
                }
            }
        } else {
            error = LineError(number, "unknown key \"" + std::string(key) + "\"");
            return false;
        }
        return true;
    };
    if (!ReadKeyValueLines(text, rules, take, error)) {
        return std::nullopt;
    }
    // Keys may come in any order, so what is missing is known only after the last line, and the
    // message has no line number. The other keys are optional: without settle the defaults 1e-6
    // and 1000 stand.
    if (scenario.name.empty() || scenario.title.empty()) {
        error = "a scenario needs a name and a title";
        return std::nullopt;
    }
    return scenario;
}

std::filesystem::path ScenarioFolder(const std::filesystem::path& programFolder) {
    return ShippedFolder("QUORVAN_SCENARIOS", "scenarios", programFolder, QUORVAN_SOURCE_SCENARIOS);
}

std::filesystem::path RunningProgramFolder() {
    std::error_code code;
    // On Linux this link leads to the running executable. The error_code form does not throw when
    // the link cannot be read, so that case ends as an empty path.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", code);
    return code ? std::filesystem::path() : program.parent_path();
}

namespace {

// A library folder as read: its scenarios whose name no other file gives, and what was
// wrong with the rest, each text naming its file.
struct Library {
    std::vector<Scenario> scenarios;
    std::vector<std::string> errors;
    // Each message is in errors as well; the name beside it lets FindScenario tell a name given
    // twice from an unknown one.
    std::vector<std::pair<std::string, std::string>> duplicates; // name, what to say
    std::string folderError;                                     // the folder cannot be read

    // Joins what went wrong with "; ", empty when nothing did. A folder error stands alone,
    // because ReadLibrary returns at once when it sets one.
    std::string Errors() const {
        std::string all = folderError;
        for (const std::string& one : errors) {
            all += all.empty() ? one : "; " + one;
        }
        return all;
    }
};

Library ReadLibrary(const std::filesystem::path& folder) {
    Library library;
    std::error_code code;
    std::filesystem::directory_iterator files(folder, code);
    if (code) {
        library.folderError =
            "cannot read the scenario folder \"" + folder.string() + "\": " + code.message();
        return library;
    }
    std::vector<Scenario> all;
    for (const auto& file : files) {
        if (file.path().extension() != ".scenario" || !file.is_regular_file(code)) {
            continue;
        }
        // Binary mode hands the parser the file's bytes with no line end translated.
        std::ifstream in(file.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string why;
        std::optional<Scenario> scenario = ParseScenario(text.str(), why);
        if (!scenario || !in) {
            library.errors.push_back("\"" + file.path().string() +
                                     "\": " + (why.empty() ? "cannot be read" : why));
            continue;
        }
        // The path is needed below, to order files of one name and to name them in the message
        // about duplicates.
        scenario->file = file.path();
        all.push_back(std::move(*scenario));
    }
    // By name, and by file within a name, so that what is said does not depend on the
    // order the folder lists its files in.
    std::sort(all.begin(), all.end(), [](const Scenario& a, const Scenario& b) {
        return a.name != b.name ? a.name < b.name : a.file < b.file;
    });
    // Sorting has put equal names side by side, so each round handles one run from i up to same.
    // For the names a, b, b, c the runs are 1, 2 and 1 long: a and c are kept, and b goes to
    // duplicates.
    for (size_t i = 0; i < all.size();) {
        size_t same = i + 1;
        while (same < all.size() && all[same].name == all[i].name) {
            ++same;
        }
        if (same - i == 1) {
            library.scenarios.push_back(std::move(all[i]));
        } else {
            library.duplicates.emplace_back(all[i].name, "two scenario files are named \"" +
                                                             all[i].name + "\": \"" +
                                                             all[i].file.string() + "\" and \"" +
                                                             all[i + 1].file.string() + "\"");
            library.errors.push_back(library.duplicates.back().second);
        }
        i = same;
    }
    // Parse errors were added in the folder's listing order and duplicates after them; sorting
    // makes the joined text the same from run to run.
    std::sort(library.errors.begin(), library.errors.end());
    return library;
}

} // namespace

// A non-empty error does not mean failure: it can come together with the scenarios that were read.
// With nothing wrong, error is cleared.
std::vector<Scenario> LoadScenarios(const std::filesystem::path& folder, std::string& error) {
    Library library = ReadLibrary(folder);
    error = library.Errors();
    return std::move(library.scenarios);
}

// Success returns from the first loop and leaves error as the caller passed it, so faults in other
// files go untold then. Only when the name is not found do the names collected on the way and the
// library's errors go into the message.
std::optional<Scenario> FindScenario(const std::filesystem::path& folder, std::string_view name,
                                     std::string& error) {
    Library library = ReadLibrary(folder);
    std::string names;
    for (Scenario& scenario : library.scenarios) {
        if (scenario.name == name) {
            return std::move(scenario);
        }
        names += names.empty() ? "" : ", ";
        names += scenario.name;
    }
    // Not among the scenarios, but no unknown name either.
    for (const auto& [twice, message] : library.duplicates) {
        if (twice == name) {
            error = message;
            return std::nullopt;
        }
    }
    error = "no scenario \"" + std::string(name) + "\"";
    error += names.empty() ? " (the library in \"" + folder.string() + "\" is empty)"
                           : "; the scenarios are " + names;
    // The scenario asked for may be in a file that was refused, so the reasons for refusing files
    // belong in this answer.
    if (const std::string errors = library.Errors(); !errors.empty()) {
        error += "; " + errors;
    }
    return std::nullopt;
}

std::string ScenarioComments(const Scenario& scenario) {
    const std::string_view text = scenario.text;
    std::string latin1;
    // The result never outgrows the UTF-8 text: even the ellipsis, which becomes three dots, takes
    // three bytes there.
    latin1.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t code = 0;
        size_t length = Utf8Sequence(text.substr(at), code);
        if (length == 0) { // not from a file ParseScenario took; kept as it is
            code = static_cast<unsigned char>(text[at]);
            length = 1;
        }
        // Latin-1 codes are the first 256 of Unicode, so the code is the byte: U+00E9, two bytes
        // in UTF-8, becomes the single byte 0xE9.
        if (code <= 0xFF) {
            latin1 += static_cast<char>(code);
        } else {
            latin1 += PlainForm(code);
        }
        at += length;
    }
    return latin1;
}

// Settings are applied in file order and the first one refused ends the loop. Those before it stay
// in the patient, so after a message the patient may be partly changed.
std::string ApplyScenario(const Scenario& scenario, PatientModel& patient) {
    for (const ScenarioSetting& setting : scenario.settings) {
        // The dereference needs a value that is a number, which ParseScenario ensures; a Scenario
        // filled in by hand must keep to the same rule.
        const ParameterEdit edit = EditParameter(patient, setting.name, *Number(setting.value));
        if (!edit.ok()) {
            return "scenario " + scenario.name + ": " + edit.message;
        }
    }
    return {};
}
