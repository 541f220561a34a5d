/*
 * Turns scenario targets into lines a student can read. TargetsInWords first gathers the targets
 * into ranges, one for each pair of quantity and reference scenario, and then writes a line for
 * each range. WordsOfQuantity supplies the name and unit from a fixed table, and the small helpers
 * format absolute numbers with their unit and relative factors as percentages.
 */
#include "ScenarioWords.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// One table row: the quantity as targets write it, then its words and unit. The views point at
// string literals, so they stay valid for the whole run.
struct KnownQuantity {
    std::string_view quantity;
    std::string_view name;
    std::string_view unit;
};

// The size is written out and must follow the rows: too small does not compile, and too large
// leaves empty rows at the end that match an empty quantity.
constexpr std::array<KnownQuantity, 28> kKnown = {{
    {"HR", "Heart rate", "/min"},
    {"EF.LV", "Ejection fraction", "%"},
    {"EF.RV", "RV ejection fraction", "%"},
    {"EDV.LV", "End-diastolic volume", "ml"},
    {"EDV.RV", "RV end-diastolic volume", "ml"},
    {"ESV.LV", "End-systolic volume", "ml"},
    {"SV.LV", "Stroke volume", "ml"},
    {"CO.LV", "Cardiac output", "l/min"},
    {"Ppeak.LV", "Peak LV pressure", "mmHg"},
    {"Psys.Ao", "Systolic aortic pressure", "mmHg"},
    {"Pdia.Ao", "Diastolic aortic pressure", "mmHg"},
    {"PP.Ao", "Pulse pressure", "mmHg"},
    {"Pmean.Ao", "Mean aortic pressure", "mmHg"},
    {"Pmean.LA", "Mean LA pressure", "mmHg"},
    {"Pmean.RA", "Mean RA pressure", "mmHg"},
    {"Pmean.Pa", "Mean pulmonary artery pressure", "mmHg"},
    {"Gradient.LV_Ao", "Mean gradient across the aortic valve", "mmHg"},
    {"Backward.Tricuspid", "Backflow through the tricuspid valve", "ml/beat"},
    {"Backward.Pulmonary", "Backflow through the pulmonary valve", "ml/beat"},
    {"Backward.Mitral", "Backflow through the mitral valve", "ml/beat"},
    {"Backward.Aortic", "Backflow through the aortic valve", "ml/beat"},
    {"ForwardCO", "Forward output", "l/min"},
    {"ForwardSV", "Forward stroke volume", "ml/beat"},
    {"ForwardSV.LV", "LV forward stroke volume", "ml/beat"},
    {"PumpFlow", "Pump flow", "l/min"},
    {"CircuitFlow", "Dialysis circuit flow", "l/min"},
    {"CircuitDrift", "Drift of the dialysis circuit's volume", "ml per 300 beats"},
    {"Vmin.All", "Smallest volume of any vessel or chamber", "ml"},
}};

// The shortest decimal that reads back as the value.
std::string Number(double value) {
    // The shortest form of a double takes at most 24 characters, so 32 suffice. to_chars writes no
    // terminating zero, which is why the string is built up to end.ptr.
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

// A factor as a percentage, without the binary fraction's tail (1.1 is 110 %).
std::string Percent(double factor) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", factor * 100);
    return text;
}

std::string WithUnit(const std::string& number, const std::string& unit) {
    if (unit.empty()) {
        return number;
    }
    // "72/min", but "20 %" and "15 mmHg".
    return number + (unit.front() == '/' ? "" : " ") + unit;
}

// "heart-failure" as "heart failure".
std::string ScenarioInWords(const std::string& name) {
    std::string words = name;
    for (char& c : words) {
        if (c == '-' || c == '_') {
            c = ' ';
        }
    }
    return words;
}

// The value comes separately because target is the first of its range and may hold a different
// bound; only its relativeTo is read. A relative bound carries no unit: 0.8 against
// "heart-failure" gives "80 % of heart failure's".
std::string Bound(double value, const ScenarioTarget& target, const std::string& unit) {
    if (target.relativeTo.empty()) {
        return WithUnit(Number(value), unit);
    }
    return Percent(value) + " % of " + ScenarioInWords(target.relativeTo) + "'s";
}

} // namespace

QuantityWords WordsOfQuantity(std::string_view quantity) {
    for (const KnownQuantity& known : kKnown) {
        if (known.quantity == quantity) {
            return {std::string(known.name), std::string(known.unit)};
        }
    }
    // A quantity not in the table is shown as written, without a unit, so a new one still gives a
    // readable line.
    return {std::string(quantity), std::string()};
}

std::vector<std::string> TargetsInWords(const std::vector<ScenarioTarget>& targets) {
    struct Range {
        std::string quantity;
        std::string relativeTo;
        std::optional<double> low;
        std::optional<double> high;
        // Points into the caller's targets, which outlive the ranges and are not changed here.
        const ScenarioTarget* first;
    };
    std::vector<Range> ranges;
    for (const ScenarioTarget& target : targets) {
        Range* range = nullptr;
        for (Range& r : ranges) {
            // Both parts must match: an absolute bound and one relative to a scenario are on
            // different scales and cannot form one range.
            if (r.quantity == target.quantity && r.relativeTo == target.relativeTo) {
                range = &r;
            }
        }
        if (range == nullptr) {
            ranges.push_back({target.quantity, target.relativeTo, {}, {}, &target});
            // Taken after push_back, which may move the elements, and used only within this round
            // for the same reason.
            range = &ranges.back();
        }
        // Two bounds on one side: the stricter one holds.
        if (target.atLeast) {
            // "EF.LV >= 20" followed by "EF.LV >= 25" leaves low at 25; with "EF.LV <= 35" the
            // line becomes "Ejection fraction 25 to 35 %".
            range->low = range->low ? std::max(*range->low, target.value) : target.value;
        } else {
            range->high = range->high ? std::min(*range->high, target.value) : target.value;
        }
    }
    std::vector<std::string> lines;
    for (const Range& r : ranges) {
        const QuantityWords words = WordsOfQuantity(r.quantity);
        std::string line = words.name + " ";
        if (r.low && r.high) {
            if (r.relativeTo.empty()) {
                line += Number(*r.low) + " to " + WithUnit(Number(*r.high), words.unit);
            } else {
                // The low end is a bare number because Bound adds the sign and the reference: "80
                // to 120 % of healthy's".
                line += Percent(*r.low) + " to " + Bound(*r.high, *r.first, words.unit);
            }
        } else if (r.low) {
            line += "at least " + Bound(*r.low, *r.first, words.unit);
        } else {
            // A range is created by a target that at once sets one side, so without low there is a
            // high to read.
            line += "at most " + Bound(*r.high, *r.first, words.unit);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}
