/*
 * Formats the rows of a study, and the header above them, as table, CSV or JSON lines.
 * StudyRowText renders a row into memory through WriteStudyRow, which picks the writer for the
 * format. The header and the row writers list their columns separately, so a column added, moved
 * or widened in one has to change in the other. Table columns line up only when header and rows
 * get the same axes, widths and numerics. Missing results are a dash in the table, an empty field
 * in CSV and null in JSON.
 */
#include "StudyReport.h"

#include "CsvText.h"
#include "JsonText.h"
#include "QuorvanVersion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The narrowest value column of the table.
constexpr int kValueWidth = 12;

// JSON has no notation for infinity or NaN, so these become null. Seventeen significant digits are
// enough to read the same double back: 0.1 is written as 0.10000000000000001.
void JsonNumber(std::FILE* out, double x) {
    if (std::isfinite(x)) {
        std::fprintf(out, "%.17g", x);
    } else {
        std::fputs("null", out);
    }
}

// How the run settled (SettleReport::method); "-" for a run of fixed length or one that
// did not run.
const char* Method(const StudyRow& row) {
    if (!row.untilSettled || row.outcome.settle.method.empty()) {
        return "-";
    }
    return row.outcome.settle.method.c_str();
}

// The dash keeps a run of fixed length, which was never asked to settle, apart from one that tried
// and did not.
const char* Settled(const StudyRow& row) {
    if (!row.untilSettled) {
        return "-";
    }
    return row.outcome.settled ? "yes" : "no";
}

// Six digits where they are the value exactly, as most typed values are; otherwise every
// digit it takes, so that a row never shows a value other than the one that ran.
std::string TableValueText(double value) {
    // The text is read back to see whether it is exact. 0.05 gives "0.05", which reads back the
    // same and is kept; 1234567.5 gives "1.23457e+06", which reads back as 1234570, so the exact
    // text is used instead.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    double shown = 0;
    const char* end = text + std::strlen(text);
    if (std::from_chars(text, end, shown).ptr == end && shown == value) {
        return text;
    }
    return ExactNumberText(value);
}

// The narrowest valves column of the table: "step-end".
constexpr int kValvesWidth = 8;

// Used by both the header and the rows, so that the status column starts at the same place in
// each.
int ValvesWidth(const RunNumerics& numerics) {
    return std::max(kValvesWidth, static_cast<int>(StudyValvesText(numerics).size()));
}

void WriteTableRow(std::FILE* out, const StudyRow& row) {
    std::fprintf(out, "%6llu", static_cast<unsigned long long>(row.point));
    for (size_t a = 0; a < row.values.size(); ++a) {
        // The widths hold one entry per swept axis, in the order of the values. Without them each
        // value column is 12 wide, which matches the header only if no value needs more.
        const int width = row.valueWidths != nullptr ? (*row.valueWidths)[a] : kValueWidth;
        std::fprintf(out, " %*s", width, TableValueText(row.values[a]).c_str());
    }
    std::fprintf(out, " %6d %7s %6d %-10s %-*s %-11s", row.outcome.cyclesRun, Settled(row),
                 row.outcome.period, Method(row), ValvesWidth(row.numerics),
                 StudyValvesText(row.numerics).c_str(), StudyStatus(row));
    if (!row.outcome.refusal.empty()) {
        // Nothing ran, so the reason stands where the summary would.
        std::fprintf(out, " %s\n", row.outcome.refusal.c_str());
        return;
    }
    // A row with no last cycle still fills each summary column, so that the table keeps its shape.
    for (int column = 0; column < SummaryColumnCount(); ++column) {
        if (row.last != nullptr) {
            std::fprintf(out, " %9.2f", SummaryValue(column, *row.last));
        } else {
            std::fprintf(out, " %9s", "-");
        }
    }
    std::fputc('\n', out);
}

// The fields follow the CSV header one for one. A refused point also writes its empty summary
// fields, so rows of one study have the same number of columns.
void WriteCsvRow(std::FILE* out, const StudyRow& row) {
    std::fprintf(out, "%llu", static_cast<unsigned long long>(row.point));
    for (const double value : row.values) {
        std::fprintf(out, ";%.17g", value);
    }
    std::fprintf(out, ";%d;%s;%d;%s;%s;", row.outcome.cyclesRun, Settled(row), row.outcome.period,
                 Method(row), StudyValvesText(row.numerics).c_str());
    if (row.outcome.refusal.empty()) {
        std::fputs(StudyStatus(row), out);
    } else {
        // The reason with the status, quoted as it holds the separator.
        CsvQuoted(out, std::string(StudyStatus(row)) + ": " + row.outcome.refusal);
    }
    for (int column = 0; column < SummaryColumnCount(); ++column) {
        if (row.last != nullptr) {
            std::fprintf(out, ";%.10g", SummaryValue(column, *row.last));
        } else {
            std::fputc(';', out);
        }
    }
    std::fputc('\n', out);
}

// The conditions for null are those under which Method gives a dash, so the formats agree on which
// runs have a settling method.
void WriteSettleJson(std::FILE* out, const StudyRow& row) {
    if (!row.untilSettled || row.outcome.settle.method.empty()) {
        std::fputs("null", out);
        return;
    }
    const SettleReport& settle = row.outcome.settle;
    std::fputs("{\"method\": ", out);
    JsonString(out, settle.method);
    std::fprintf(out,
                 ", \"cycles\": %d, \"maps\": %d, \"restarts\": %d, \"residual\": ", settle.cycles,
                 settle.maps, settle.restarts);
    JsonNumber(out, settle.residual);
    std::fprintf(out, ", \"confirmed\": %d}", settle.confirmed);
}

void WriteJsonRow(std::FILE* out, const std::vector<SweepAxis>& axes, const StudyRow& row) {
    std::fprintf(out, "{\"point\": %llu, \"values\": {",
                 static_cast<unsigned long long>(row.point));
    // Goes by the axes, not the values, so the row must hold a value for each axis. A study
    // without a sweep writes an empty object.
    for (size_t a = 0; a < axes.size(); ++a) {
        if (a > 0) {
            std::fputs(", ", out);
        }
        JsonString(out, axes[a].name);
        std::fputs(": ", out);
        JsonNumber(out, row.values[a]);
    }
    std::fprintf(out, "}, \"cycles\": %d, \"settled\": ", row.outcome.cyclesRun);
    std::fputs(!row.untilSettled ? "null" : row.outcome.settled ? "true" : "false", out);
    std::fputs(", \"period\": ", out);
    // The period is a number here only for a settled run; the table and CSV print the stored
    // number in either case.
    if (row.outcome.settled) {
        std::fprintf(out, "%d", row.outcome.period);
    } else {
        std::fputs("null", out);
    }
    std::fputs(", \"settle\": ", out);
    WriteSettleJson(out, row);
    std::fputs(", \"status\": ", out);
    JsonString(out, StudyStatus(row));
    if (!row.outcome.refusal.empty()) {
        std::fputs(", \"message\": ", out);
        JsonString(out, row.outcome.refusal);
    }
    // Every cause of all its cycles, once, at its first cycle ("last" has the last
    // cycle's own).
    if (!row.outcome.warnings.empty()) {
        std::fputs(", \"warnings\": [", out);
        for (size_t i = 0; i < row.outcome.warnings.size(); ++i) {
            const PointWarning& w = row.outcome.warnings[i];
            std::fputs(i > 0 ? ", " : "", out);
            JsonString(out, "cycle " + std::to_string(w.cycle) + ": " + w.warning.text);
        }
        std::fputc(']', out);
    }
    // Which build made the row, for rows gathered from many runs.
    std::fputs(", \"version\": ", out);
    JsonString(out, kQuorvanVersion);
    // The scheme name goes between the quotes without escaping, so ValveSchemeName must not give
    // text with a quote or a backslash.
    std::fprintf(out, ", \"valves\": \"%s\", \"step\": ", ValveSchemeName(row.numerics.valves));
    JsonNumber(out, row.numerics.step);
    std::fputs(", \"last\": ", out);
    if (row.last != nullptr) {
        WriteCycleJson(out, *row.last);
    } else {
        std::fputs("null", out);
    }
    std::fputs("}\n", out);
}

} // namespace

std::vector<int> TableValueWidths(const std::vector<SweepAxis>& axes) {
    std::vector<int> widths;
    for (const SweepAxis& axis : axes) {
        // Starts at 12 and only grows: if the longest value of an axis takes 17 characters, its
        // column is 17 wide. The values are measured with the same TableValueText that prints
        // them.
        size_t width = kValueWidth;
        for (const double value : axis.values) {
            width = std::max(width, TableValueText(value).size());
        }
        widths.push_back(static_cast<int>(width));
    }
    return widths;
}

std::string StudyValvesText(const RunNumerics& numerics) {
    std::string text = ValveSchemeName(numerics.valves);
    // The step is named only where it differs from the default: a step of 0.002 that is not the
    // default adds ", step 0.002 s".
    if (numerics.step != kDefaultStepLength) {
        text += ", step " + TableValueText(numerics.step) + " s";
    }
    return text;
}

// The first match wins, so a point that is no longer finite and also has warnings reads "not
// finite". "warning" thus means that the point ran, stayed finite and, if asked to, settled.
const char* StudyStatus(const StudyRow& row) {
    if (!row.outcome.refusal.empty()) {
        return "refused";
    }
    if (row.outcome.firstNonFiniteCycle != 0) {
        return "not finite";
    }
    if (row.untilSettled && !row.outcome.settled) {
        return "not settled";
    }
    return row.outcome.warnings.empty() ? "ok" : "warning";
}

// JSON lines need no header, since each row names its own fields.
void WriteStudyHeader(std::FILE* out, ReportFormat format, const std::vector<SweepAxis>& axes,
                      const RunNumerics& numerics) {
    switch (format) {
    case ReportFormat::Jsonl:
        return;
    case ReportFormat::Csv:
        std::fputs("point", out);
        for (const SweepAxis& axis : axes) {
            std::fprintf(out, ";%s", axis.name.c_str());
        }
        std::fputs(";cycles;settled;period;method;valves;status", out);
        for (int column = 0; column < SummaryColumnCount(); ++column) {
            std::fprintf(out, ";%s [%s]", SummaryTitle(column), SummaryUnit(column));
        }
        std::fputc('\n', out);
        return;
    case ReportFormat::Table:
        break;
    }
    const std::vector<int> widths = TableValueWidths(axes);
    std::fprintf(out, "%6s", "point");
    for (size_t a = 0; a < axes.size(); ++a) {
        // Long names keep their end, where the index of an array field is.
        const std::string& name = axes[a].name;
        const size_t width = static_cast<size_t>(widths[a]);
        // A name of 14 characters such as "Resistance[10]" in a column of 12 loses its first two
        // and shows as "sistance[10]".
        std::fprintf(out, " %*s", widths[a],
                     name.size() <= width ? name.c_str() : name.c_str() + name.size() - width);
    }
    const int valvesWidth = ValvesWidth(numerics);
    std::fprintf(out, " %6s %7s %6s %-10s %-*s %-11s", "cycles", "settled", "period", "method",
                 valvesWidth, "valves", "status");
    for (int column = 0; column < SummaryColumnCount(); ++column) {
        std::fprintf(out, " %9s", SummaryTitle(column));
    }
    // The second line repeats the widths of the first with empty text, so that each unit stands
    // under its title.
    std::fprintf(out, "\n%6s", "");
    for (const int width : widths) {
        std::fprintf(out, " %*s", width, "");
    }
    std::fprintf(out, " %6s %7s %6s %-10s %-*s %-11s", "", "", "", "", valvesWidth, "", "");
    for (int column = 0; column < SummaryColumnCount(); ++column) {
        char unit[16];
        std::snprintf(unit, sizeof unit, "[%s]", SummaryUnit(column));
        std::fprintf(out, " %9s", unit);
    }
    std::fputc('\n', out);
}

void WriteStudyRow(std::FILE* out, ReportFormat format, const std::vector<SweepAxis>& axes,
                   const StudyRow& row) {
    switch (format) {
    case ReportFormat::Jsonl:
        WriteJsonRow(out, axes, row);
        return;
    case ReportFormat::Csv:
        WriteCsvRow(out, row);
        return;
    case ReportFormat::Table:
        WriteTableRow(out, row);
        return;
    }
}

// Returns the row as text so that a point can be formatted on its own thread while the study
// prints the rows in point order.
std::string StudyRowText(ReportFormat format, const std::vector<SweepAxis>& axes,
                         const StudyRow& row) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* memory = open_memstream(&buffer, &size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    WriteStudyRow(memory, format, axes, row);
    // The buffer and its size are final only after the stream is flushed or closed, so the close
    // comes before the copy. The buffer stays the caller's and is freed after it.
    std::fclose(memory);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}
