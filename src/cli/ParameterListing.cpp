/*
 * Prints the parameter table in one of three layouts. WriteParameterListing picks the writer, and
 * each writer walks ParameterTable() in its own order, using NumberText and AllowedText so that
 * values and limits read alike in all three. A missing bound arrives as not-a-number and a missing
 * limit as empty text. The table shows these as a dash or one-sided range and as "any", CSV as
 * empty fields, JSON as null.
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
    // Not-a-number never equals itself, so the loop below would run to its end and return a word
    // instead of empty text, which JsonNumberField turns into null.
    if (std::isnan(value)) {
        return {};
    }
    // The longest result, such as -1.2345678901234567e-308, has 24 characters and fits with its
    // terminator.
    char text[32];
    // Stops at the first text that reads back to the same double: 0.1 passes at six digits,
    // 0.1234567 needs seven. Seventeen are enough for any finite double.
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

// The case with both bounds missing must come first, as the later tests look at one bound and
// print the other. Bounds 0 and 250 give "0 to 250"; 0 alone gives "from 0".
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

// The values the parameter can hold at all, in words; empty where any value can.
std::string AllowedText(const ParameterEntry& entry) {
    return entry.limit.Text(entry.kind->type != ParameterType::Real);
}

// Works in two passes, because a column's width is known only once all its cells are. The heading
// is the first row, so it counts towards the widths too.
void WriteTable(std::FILE* out) {
    constexpr int kColumns = 7;
    struct Row {
        std::string cells[kColumns];
    };
    std::vector<Row> rows{{{"name", "default", "unit", "range", "label", "meaning", "allowed"}}};
    for (const ParameterEntry& entry : ParameterTable()) {
        const std::string allowed = AllowedText(entry);
        rows.push_back(
            {{entry.name, NumberText(entry.defaultValue), entry.unit(), RangeText(*entry.kind),
              entry.label(), entry.meaning, allowed.empty() ? "any" : allowed}});
    }
    std::size_t widths[kColumns] = {};
    for (const Row& row : rows) {
        for (int c = 0; c < kColumns; ++c) {
            widths[c] = std::max(widths[c], row.cells[c].size());
        }
    }
    for (const Row& row : rows) {
        // The last column is left out of the padding, so lines do not end in spaces.
        for (int c = 0; c + 1 < kColumns; ++c) {
            std::fprintf(out, "%-*s  ", static_cast<int>(widths[c]), row.cells[c].c_str());
        }
        std::fprintf(out, "%s\n", row.cells[kColumns - 1].c_str());
    }
}

// The bounds get a column each here, not the table's single range text, so that a program can read
// them as numbers.
void WriteCsv(std::FILE* out) {
    std::fputs("name;label;meaning;unit;default;lowest;highest;allowed\n", out);
    for (const ParameterEntry& entry : ParameterTable()) {
        std::fprintf(out, "%s;%s;%s;%s;%s;%s;%s;%s\n", entry.name.c_str(), entry.label(),
                     entry.meaning.c_str(), entry.unit(), NumberText(entry.defaultValue).c_str(),
                     NumberText(entry.kind->lowest).c_str(),
                     NumberText(entry.kind->highest).c_str(), AllowedText(entry).c_str());
    }
}

void JsonField(std::FILE* out, const char* key, std::string_view text) {
    std::fprintf(out, "\"%s\":", key);
    JsonString(out, text);
}

// Writes its own leading comma, unlike JsonField, so it can only follow another member. The number
// goes in unquoted; forms such as 1e+06 are valid JSON.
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
        if (const std::string allowed = AllowedText(entry); allowed.empty()) {
            std::fputs(",\"allowed\":null", out);
        } else {
            std::fputc(',', out);
            JsonField(out, "allowed", allowed);
        }
        std::fputs("}\n", out);
    }
}

} // namespace

// A format outside the three enumerators writes nothing.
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
