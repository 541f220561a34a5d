#include "Scenario.h"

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
    const std::size_t at = text.find_first_of("<>");
    if (at == std::string_view::npos || at + 1 >= text.size() || text[at + 1] != '=') {
        return std::nullopt;
    }
    target.quantity = std::string(Trim(text.substr(0, at)));
    target.atLeast = text[at] == '>';
    std::string_view rest = Trim(text.substr(at + 2));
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

// The length of the UTF-8 sequence at the start of text, 0 when it is not one (cut
// short, overlong, a surrogate or past U+10FFFF); its code point in `code`.
size_t Utf8Sequence(std::string_view text, char32_t& code) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t length = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (byte(i) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// The number of the first line of text that is not UTF-8, 0 when all of it is.
int FirstLineNotUtf8(std::string_view text) {
    int line = 1;
    for (size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const size_t length = Utf8Sequence(text.substr(at), code);
        if (length == 0) {
            return line;
        }
        line += code == '\n' ? 1 : 0;
        at += length;
    }
    return 0;
}

// Plain forms of the typographic characters a paragraph is likely to hold.
const char* PlainForm(char32_t code) {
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
    if (const int line = FirstLineNotUtf8(text); line != 0) {
        error = LineError(line, "not UTF-8 text (scenario files are UTF-8)");
        return std::nullopt;
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3); // a byte order mark, as some editors write
    }
    Scenario scenario;
    std::string* continued = nullptr; // the text a line starting with a space continues
    int number = 0;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.front() == ' ' && !Trim(line).empty()) {
            if (continued == nullptr) {
                error = LineError(number, "a continuation line follows no title or text");
                return std::nullopt;
            }
            *continued += ' ';
            *continued += Trim(line);
            continue;
        }
        continued = nullptr;
        if (Trim(line).empty() || line.front() == '#') {
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            error = LineError(number, "expected \"key: value\"");
            return std::nullopt;
        }
        const std::string_view key = Trim(line.substr(0, colon));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (key == "name") {
            scenario.name = std::string(value);
        } else if (key == "title") {
            scenario.title = std::string(value);
            continued = &scenario.title;
        } else if (key == "text") {
            scenario.text = std::string(value);
            continued = &scenario.text;
        } else if (key == "set") {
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
        } else if (key == "graphs") {
            if (value.empty()) {
                error = LineError(number, "graphs are preset names separated by commas");
                return std::nullopt;
            }
            for (std::string_view rest = value; !rest.empty();) {
                const std::size_t comma = rest.find(',');
                const std::string_view graph = Trim(rest.substr(0, comma));
                if (graph.empty()) {
                    error = LineError(number, "graphs are preset names separated by commas");
                    return std::nullopt;
                }
                scenario.graphs.emplace_back(graph);
                rest =
                    comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
                if (comma != std::string_view::npos && Trim(rest).empty()) {
                    error = LineError(number, "graphs are preset names separated by commas");
                    return std::nullopt;
                }
            }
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
    if (const char* folder = std::getenv("QUORVAN_SCENARIOS"); folder != nullptr && *folder) {
        return folder;
    }
    std::error_code ignored;
    const std::filesystem::path installed =
        programFolder.parent_path() / "share" / "quorvan" / "scenarios";
    if (!programFolder.empty() && std::filesystem::is_directory(installed, ignored)) {
        return installed;
    }
    return QUORVAN_SOURCE_SCENARIOS;
}

std::filesystem::path RunningProgramFolder() {
    std::error_code code;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", code);
    return code ? std::filesystem::path() : program.parent_path();
}

namespace {

// A library folder as read: its scenarios whose name no other file gives, and what was
// wrong with the rest, each text naming its file.
struct Library {
    std::vector<Scenario> scenarios;
    std::vector<std::string> errors;
    std::vector<std::pair<std::string, std::string>> duplicates; // name, what to say
    std::string folderError;                                     // the folder cannot be read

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
        scenario->file = file.path();
        all.push_back(std::move(*scenario));
    }
    // By name, and by file within a name, so that what is said does not depend on the
    // order the folder lists its files in.
    std::sort(all.begin(), all.end(), [](const Scenario& a, const Scenario& b) {
        return a.name != b.name ? a.name < b.name : a.file < b.file;
    });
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
    std::sort(library.errors.begin(), library.errors.end());
    return library;
}

} // namespace

std::vector<Scenario> LoadScenarios(const std::filesystem::path& folder, std::string& error) {
    Library library = ReadLibrary(folder);
    error = library.Errors();
    return std::move(library.scenarios);
}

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
    if (const std::string errors = library.Errors(); !errors.empty()) {
        error += "; " + errors;
    }
    return std::nullopt;
}

std::string ScenarioComments(const Scenario& scenario) {
    const std::string_view text = scenario.text;
    std::string latin1;
    latin1.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t code = 0;
        size_t length = Utf8Sequence(text.substr(at), code);
        if (length == 0) { // not from a file ParseScenario took; kept as it is
            code = static_cast<unsigned char>(text[at]);
            length = 1;
        }
        if (code <= 0xFF) {
            latin1 += static_cast<char>(code);
        } else {
            latin1 += PlainForm(code);
        }
        at += length;
    }
    return latin1;
}

std::string ApplyScenario(const Scenario& scenario, PatientModel& patient) {
    for (const ScenarioSetting& setting : scenario.settings) {
        const ParameterEdit edit = EditParameter(patient, setting.name, *Number(setting.value));
        if (!edit.ok()) {
            return "scenario " + scenario.name + ": " + edit.message;
        }
    }
    return {};
}
