/*
 * Turns finished cycle records into lines on an open stream. MakeReporter picks one of three
 * reporters; the caller runs Begin once before the first Report, because the table and CSV
 * headings are written there, while the JSONL reporter keeps the empty Begin. Table and CSV rows
 * share one column list, kSummary, which the Summary functions also read by index. The JSON object
 * has a writer of its own, shared by the JSONL reporter and WriteCycleJson. Reporters hold the
 * stream without closing it and flush after each cycle.
 */
#include "CycleReport.h"

#include "JsonText.h"

#include <cmath>
#include <iterator>
#include <limits>

using namespace compartment;

namespace {

// The per-cycle summary both people and spreadsheets read.
struct SummaryColumn {
    const char* title;
    const char* unit;
    double (*value)(const CycleRecord&);
    bool fromExtremes = true; // an extreme or an index: no number when the cycle gave none
};

constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// The condition groups as (finite or not fromExtremes). For a cycle that is not finite, HR
// therefore still shows its value, while LV Pmin gives not-a-number without its function being
// called.
double ValueOf(const SummaryColumn& column, const CycleRecord& record) {
    return record.finite || !column.fromExtremes ? column.value(record) : kNoNumber;
}

const CCirculationModel& ModelOf(const CycleRecord& r) {
    return r.patient.Model;
}

// The order here is the column order of the table and CSV and the index the Summary functions
// take, so inserting an entry shifts those after it. State pressures are scaled from Pa (16000 *
// 0.0075 = 120 mmHg) and volumes from cubic metres (0.00012 * 1e6 = 120 ml); the Indices values
// are shown as they stand.
const SummaryColumn kSummary[] = {
    {"HR", "1/min", [](const CycleRecord& r) { return ModelOf(r).Active.Frequency; }, false},
    {"LV Pmin", "mmHg",
     [](const CycleRecord& r) { return ModelOf(r).State.Pmin[LV] * kMmHgPerPa; }},
    {"LV Pmax", "mmHg",
     [](const CycleRecord& r) { return ModelOf(r).State.Pmax[LV] * kMmHgPerPa; }},
    {"Ao Pmin", "mmHg",
     [](const CycleRecord& r) { return ModelOf(r).State.Pmin[Ao] * kMmHgPerPa; }},
    {"Ao Pmax", "mmHg",
     [](const CycleRecord& r) { return ModelOf(r).State.Pmax[Ao] * kMmHgPerPa; }},
    {"LV Vmin", "ml", [](const CycleRecord& r) { return ModelOf(r).State.Vmin[LV] * 1e6; }},
    {"LV Vmax", "ml", [](const CycleRecord& r) { return ModelOf(r).State.Vmax[LV] * 1e6; }},
    {"LV SV", "ml", [](const CycleRecord& r) { return ModelOf(r).Indices.SV[LV]; }},
    {"LV EF", "%", [](const CycleRecord& r) { return ModelOf(r).Indices.EF[LV]; }},
    {"LV CO", "l/min", [](const CycleRecord& r) { return ModelOf(r).Indices.CO[LV]; }},
    {"Ao mean", "mmHg",
     [](const CycleRecord& r) { return ModelOf(r).Indices.MeanP[mean_pressure::Ao]; }},
};

// Both heading lines and the rows use the same widths, 5 characters for the cycle and then a space
// and 9 per column, so they line up. A longer value is not cut but pushes the rest of its row to
// the right.
class TableReporter final : public CycleReporter {
public:
    explicit TableReporter(std::FILE* out) : out_(out) {}

    void Begin() override {
        std::fprintf(out_, "%5s", "cycle");
        for (const SummaryColumn& column : kSummary) {
            std::fprintf(out_, " %9s", column.title);
        }
        std::fprintf(out_, "\n%5s", "");
        for (const SummaryColumn& column : kSummary) {
            // The brackets are joined to the unit first so that %9s pads them as one word. The
            // buffer holds units of up to 13 characters beside the brackets and the terminator.
            char unit[16];
            std::snprintf(unit, sizeof unit, "[%s]", column.unit);
            std::fprintf(out_, " %9s", unit);
        }
        std::fputc('\n', out_);
    }

    void Report(const CycleRecord& record) override {
        std::fprintf(out_, "%5d", record.cycle);
        for (const SummaryColumn& column : kSummary) {
            std::fprintf(out_, " %9.2f", ValueOf(column, record));
        }
        std::fputc('\n', out_);
        // A row reaches the reader when its cycle is done, even through a pipe, and is not left in
        // the buffer if the run is stopped.
        std::fflush(out_);
    }

private:
    std::FILE* out_;
};

class CsvReporter final : public CycleReporter {
public:
    explicit CsvReporter(std::FILE* out) : out_(out) {}

    void Begin() override {
        std::fprintf(out_, "cycle");
        for (const SummaryColumn& column : kSummary) {
            std::fprintf(out_, ";%s [%s]", column.title, column.unit);
        }
        std::fputc('\n', out_);
    }

    void Report(const CycleRecord& record) override {
        std::fprintf(out_, "%d", record.cycle);
        for (const SummaryColumn& column : kSummary) {
            // Ten significant digits, for further calculation: 93.123456789012 is written as
            // 93.12345679, where the table shows 93.12.
            std::fprintf(out_, ";%.10g", ValueOf(column, record));
        }
        std::fputc('\n', out_);
        std::fflush(out_);
    }

private:
    std::FILE* out_;
};

// One JSON object per cycle, numbers with 17 significant digits so that they read back
// exactly; JSON has no infinities or not-a-number, so those are null.
class CycleJsonWriter {
public:
    explicit CycleJsonWriter(std::FILE* out) : out_(out) {}

    // finite_ is switched around groups of values, and Number alone reads it. The order of these
    // switches relative to the Array and Key calls decides which values of a cycle that is not
    // finite become null.
    void Write(const CycleRecord& record) {
        const CCirculationModel& m = record.patient.Model;
        const HemodynamicIndices& h = m.Indices;
        std::fprintf(out_, "{\"cycle\": %d, \"start\": ", record.cycle);
        Number(record.start);
        // How the cycle was integrated, so that a row says which scheme and step made it.
        std::fprintf(out_,
                     ", \"steps\": %lld, \"valves\": \"%s\", \"step\": %.17g, \"P\": {\"min\": ",
                     static_cast<long long>(record.steps), ValveSchemeName(m.Valves), m.Dt);
        // A cycle that gave no numbers has no extremes and no indices: all null.
        finite_ = record.finite;
        Array(m.State.Pmin);
        Key("max", m.State.Pmax);
        std::fputs("}, \"V\": {\"min\": ", out_);
        Array(m.State.Vmin);
        Key("max", m.State.Vmax);
        std::fputs("}, \"indices\": {\"BSA\": ", out_);
        Number(h.BSA);
        Key("SV", h.SV);
        Key("EF", h.EF);
        Key("CO", h.CO);
        Key("SVI", h.SVI);
        Key("COI", h.COI);
        Key("MeanP", h.MeanP);
        Key("VR", h.VR);
        Key("SW", h.SW);
        Key("SWI", h.SWI);
        Key("VRI", h.VRI);
        // The end state is judged number by number, so even a cycle that is not finite shows those
        // entries of V and F that still are.
        finite_ = true;
        std::fputs("}, \"end\": {\"V\": ", out_);
        Array(m.State.V);
        Key("F", m.State.F);
        std::fputs("}, \"measured\": {\"Fmean\": ", out_);
        // The measured values follow the cycle's flag again: all of them are null when the cycle
        // was not finite.
        finite_ = record.finite;
        const MeasuredFlows& measured = record.measured;
        Array(measured.Fmean);
        Key("Pmean", measured.Pmean);
        Key("backward", measured.backward);
        Key("forward", measured.forward);
        Key("regurgitantFraction", measured.regurgitantFraction);
        std::fputs(", \"forwardCO\": ", out_);
        Number(measured.forwardCO);
        Key("forwardSV", measured.forwardSV);
        Key("forwardOutput", measured.forwardOutput);
        Key("forwardVR", measured.forwardVR);
        finite_ = true;
        std::fputc('}', out_);
        // Only where the cycle left what the model can represent.
        if (!record.warnings.empty()) {
            std::fputs(", \"warnings\": [", out_);
            for (std::size_t i = 0; i < record.warnings.size(); ++i) {
                if (i > 0) {
                    std::fputs(", ", out_);
                }
                JsonString(out_, record.warnings[i].text);
            }
            std::fputc(']', out_);
        }
        std::fputc('}', out_);
    }

private:
    // Both tests are needed. The flag blanks values that may look like numbers but belong to a
    // cycle that gave none; isfinite catches a single infinity or not-a-number elsewhere, which %g
    // would print as a word JSON cannot parse.
    void Number(double x) {
        if (finite_ && std::isfinite(x)) {
            std::fprintf(out_, "%.17g", x);
        } else {
            std::fputs("null", out_);
        }
    }

    // Takes any container with size() and indexing; an empty one gives [].
    template <class Values>
    void Array(const Values& values) {
        std::fputc('[', out_);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) {
                std::fputs(", ", out_);
            }
            Number(values[i]);
        }
        std::fputc(']', out_);
    }

    // Begins with a comma, so it cannot write the first member of an object. Those keys stand in
    // the literals with the opening brace, followed by a call to Array or Number.
    template <class Values>
    void Key(const char* name, const Values& values) {
        std::fprintf(out_, ", \"%s\": ", name);
        Array(values);
    }

    std::FILE* out_;
    bool finite_ = true; // what is being written are numbers of a finite cycle
};

class JsonlReporter final : public CycleReporter {
public:
    explicit JsonlReporter(std::FILE* out) : out_(out) {}

    void Report(const CycleRecord& record) override {
        // A new writer for each record starts with finite_ true, which the start time relies on,
        // as it is written before the flag is set from the record.
        CycleJsonWriter(out_).Write(record);
        std::fputc('\n', out_);
        std::fflush(out_);
    }

private:
    std::FILE* out_;
};

} // namespace

// The table reporter is made after the switch, so every path returns a reporter, even for a value
// outside the enumerators. The stream must stay open as long as the reporter is used.
std::unique_ptr<CycleReporter> MakeReporter(ReportFormat format, std::FILE* out) {
    switch (format) {
    case ReportFormat::Csv:
        return std::make_unique<CsvReporter>(out);
    case ReportFormat::Jsonl:
        return std::make_unique<JsonlReporter>(out);
    case ReportFormat::Table:
        break;
    }
    return std::make_unique<TableReporter>(out);
}

int SummaryColumnCount() {
    return static_cast<int>(std::size(kSummary));
}

// The index is not checked here or in the two functions below: it must lie from 0 to
// SummaryColumnCount() - 1. The returned text is a literal and stays valid for the whole program.
const char* SummaryTitle(int column) {
    return kSummary[column].title;
}

const char* SummaryUnit(int column) {
    return kSummary[column].unit;
}

// Gives not-a-number for a cycle that is not finite, except in the HR column, so callers must test
// before comparing or averaging.
double SummaryValue(int column, const CycleRecord& record) {
    return ValueOf(kSummary[column], record);
}

// Does not flush either; that is left to the caller.
void WriteCycleJson(std::FILE* out, const CycleRecord& record) {
    CycleJsonWriter(out).Write(record);
}
