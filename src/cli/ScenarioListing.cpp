/*
 * Writes the scenarios in the order given, as an aligned table, as CSV with a header line, or as
 * one JSON object per line. The table and CSV join the settings and targets of a scenario into one
 * text each, while JSON keeps them as arrays. The table leaves out the longer text of a scenario;
 * the other two formats have it.
 */
#include "ScenarioListing.h"

#include "CsvText.h"
#include "JsonText.h"

#include <string>

namespace {

// The separator goes in only once there is text before it: two settings a=1 and b=2 with a space
// give "a=1 b=2", and no settings give an empty text.
std::string Settings(const Scenario& scenario, const char* separator) {
    std::string text;
    for (const ScenarioSetting& setting : scenario.settings) {
        text += text.empty() ? "" : separator;
        text += setting.name + "=" + setting.value;
    }
    return text;
}

std::string Targets(const Scenario& scenario, const char* separator) {
    std::string text;
    for (const ScenarioTarget& target : scenario.targets) {
        text += text.empty() ? "" : separator;
        text += target.text;
    }
    return text;
}

// Starts with a comma, so it must follow another member of the object. An empty list is written as
// [].
void JsonList(std::FILE* out, const char* key, const std::vector<std::string>& items) {
    std::fprintf(out, ",\"%s\":[", key);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            std::fputc(',', out);
        }
        JsonString(out, items[i]);
    }
    std::fputc(']', out);
}

void WriteJson(std::FILE* out, const Scenario& scenario) {
    std::fputs("{\"name\":", out);
    JsonString(out, scenario.name);
    std::fputs(",\"title\":", out);
    JsonString(out, scenario.title);
    std::fputs(",\"text\":", out);
    JsonString(out, scenario.text);
    std::vector<std::string> settings;
    for (const ScenarioSetting& setting : scenario.settings) {
        settings.push_back(setting.name + "=" + setting.value);
    }
    JsonList(out, "settings", settings);
    std::vector<std::string> targets;
    for (const ScenarioTarget& target : scenario.targets) {
        targets.push_back(target.text);
    }
    JsonList(out, "targets", targets);
    std::fputs("}\n", out);
}

} // namespace

void WriteScenarioListing(std::FILE* out, ReportFormat format,
                          const std::vector<Scenario>& scenarios) {
    if (format == ReportFormat::Csv) {
        std::fputs("name;title;text;settings;targets\n", out);
    }
    for (const Scenario& scenario : scenarios) {
        switch (format) {
        case ReportFormat::Table:
            // The empty strings padded to 22 indent the second and third lines to stand under the
            // title. A longer name is not cut but pushes its title to the right.
            std::fprintf(out, "%-22s %s\n%22s %s\n%22s targets: %s\n", scenario.name.c_str(),
                         scenario.title.c_str(), "", Settings(scenario, " ").c_str(), "",
                         Targets(scenario, "; ").c_str());
            break;
        case ReportFormat::Csv:
            CsvField(out, scenario.name);
            // Targets are joined with a comma here, not the semicolon of the table, since the
            // semicolon separates the columns.
            for (const std::string& field : {scenario.title, scenario.text, Settings(scenario, " "),
                                             Targets(scenario, ", ")}) {
                std::fputc(';', out);
                CsvField(out, field);
            }
            std::fputc('\n', out);
            break;
        case ReportFormat::Jsonl:
            WriteJson(out, scenario);
            break;
        }
    }
}
