/*
 * Lists the parameter table as aligned text, CSV or JSON lines. The three writers walk the same
 * entries and pass their numbers through one formatter, so a value has the same digits in each
 * format. A bound that is not a number means there is none, and each format shows that in its own
 * way: in words or a dash, as an empty field, or as null.
 */
#include "ParameterListing.h"

#include "JsonText.h"
#include "model/ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The value in "%g" form, with six significant digits or as many more as reading it back needs;
// empty where there is no bound.
std::string NumberText(double value) {
    if (std::isnan(value)) {
        return {};
    }
    char text[32];
    // Stops at the first precision that reads back to the same double: 0.1 passes at six digits,
    // while 1234567 would become 1.23457e+06 and needs seven. Seventeen digits are enough for
    // every double.
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

// Gives "-", "from 0", "up to 1" or "0 to 1", depending on which bounds exist.
std::string RangeText(const ParameterKind& kind) {
    if (std::isnan(kind.lowest) && std::isnan(kind.highest)) {
        return "-";
    }
    if (std::isnan(kind.highest)) {
        return "from " + NumberText(kind.lowest);
    }
    if (std::isnan(kind.lowest)) {
        return "up to " + NumberText(kind.highest);
    }
    return NumberText(kind.lowest) + " to " + NumberText(kind.highest);
}

void WriteTable(std::FILE* out) {
    struct Row {
        std::string cells[6];
    };
    // The headings are the first row, so they count towards the column widths too.
    std::vector<Row> rows{{{"name", "default", "unit", "range", "label", "meaning"}}};
    for (const ParameterEntry& entry : ParameterTable()) {
        rows.push_back({{entry.name, NumberText(entry.defaultValue), entry.unit(),
                         RangeText(*entry.kind), entry.label(), entry.meaning}});
    }
    // The table is held in memory because the widths are known only once every row has been
    // measured.
    std::size_t widths[6] = {};
    for (const Row& row : rows) {
        for (int c = 0; c < 6; ++c) {
            widths[c] = std::max(widths[c], row.cells[c].size());
        }
    }
    for (const Row& row : rows) {
        // The last column is left out of the padding, so lines do not end in spaces.
        for (int c = 0; c < 5; ++c) {
            std::fprintf(out, "%-*s  ", static_cast<int>(widths[c]), row.cells[c].c_str());
        }
        std::fprintf(out, "%s\n", row.cells[5].c_str());
    }
}

void WriteCsv(std::FILE* out) {
    std::fputs("name;label;meaning;unit;default;lowest;highest\n", out);
    for (const ParameterEntry& entry : ParameterTable()) {
        std::fprintf(out, "%s;%s;%s;%s;%s;%s;%s\n", entry.name.c_str(), entry.label(),
                     entry.meaning.c_str(), entry.unit(), NumberText(entry.defaultValue).c_str(),
                     NumberText(entry.kind->lowest).c_str(),
                     NumberText(entry.kind->highest).c_str());
    }
}

// Writes no comma; the caller places it between fields.
void JsonField(std::FILE* out, const char* key, std::string_view text) {
    std::fprintf(out, "\"%s\":", key);
    JsonString(out, text);
}

// Brings its own leading comma, so it cannot be the first field of an object.
void JsonNumberField(std::FILE* out, const char* key, double value) {
    const std::string text = NumberText(value);
    std::fprintf(out, ",\"%s\":%s", key, text.empty() ? "null" : text.c_str());
}

void WriteJsonl(std::FILE* out) {
    for (const ParameterEntry& entry : ParameterTable()) {
        std::fputc('{', out);
        JsonField(out, "name", entry.name);
        std::fputc(',', out);
        JsonField(out, "label", entry.label());
        std::fputc(',', out);
        JsonField(out, "meaning", entry.meaning);
        std::fputc(',', out);
        JsonField(out, "unit", entry.unit());
        JsonNumberField(out, "default", entry.defaultValue);
        JsonNumberField(out, "lowest", entry.kind->lowest);
        JsonNumberField(out, "highest", entry.kind->highest);
        std::fputs("}\n", out);
    }
}

} // namespace

void WriteParameterListing(std::FILE* out, ReportFormat format) {
    switch (format) {
    case ReportFormat::Table:
        WriteTable(out);
        break;
    case ReportFormat::Csv:
        WriteCsv(out);
        break;
    case ReportFormat::Jsonl:
        WriteJsonl(out);
        break;
    }
}
