/*
 * Turns stored parameter values into the text of a list row, and typed text back into stored
 * values. FormatParameter and StoreParameter use opposite unit factors, so a factor changed in one
 * must change in the other and in OutOfLimitsText. A field's integer pointer is tried first, then
 * its real one; with neither, the row shows empty text and takes no edit. Typed text is parsed,
 * converted to the stored unit, compared with the stored value and only then passed to
 * EditParameter.
 */
#include "panels/ParameterFields.h"

#include "model/ParameterEdit.h"
#include "plot/NumberText.h"

#include <cmath>
#include <optional>

namespace pk = parameter_kind;

namespace {

std::optional<int32_t> ParseSwitch(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    // Only the typed text is folded to lower case, so the words it is compared with must be
    // written in lower case. " ON " gives 1, while "onn" already fails on its length.
    auto equalsIgnoringCase = [&](std::string_view word) {
        if (text.size() != word.size()) {
            return false;
        }
        for (size_t i = 0; i < word.size(); ++i) {
            const char c =
                text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
            if (c != word[i]) {
                return false;
            }
        }
        return true;
    };
    if (equalsIgnoringCase("on")) {
        return 1;
    }
    if (equalsIgnoringCase("off")) {
        return 0;
    }
    return std::nullopt;
}

} // namespace

std::string FormatParameter(int kind, const ParameterField& field) {
    if (field.integer != nullptr) {
        if (kind == pk::Activate) {
            return *field.integer != 0 ? "On" : "Off";
        }
        return std::to_string(*field.integer);
    }
    if (field.real == nullptr) {
        return std::string();
    }
    if (kind == pk::Vref) {
        return FormatGeneral(*field.real * 1e6); // held in m3, shown in ml
    }
    // A stored 0.25 shows as 25 for an incompetence.
    return FormatGeneral(kind == pk::Incompetence ? *field.real * 100 : *field.real);
}

// OutOfLimitsText takes the unit from the last square brackets, so a label returned here must end
// with its unit in them for the message to name it.
std::string ShownParameterLabel(const ParameterEntry& entry) {
    if (entry.kind->kind == pk::Frequency) {
        return "frequency [1/min]";
    }
    if (entry.kind->kind == pk::kChem) {
        return "kChem [Pa/(mol/l)]";
    }
    return entry.label();
}

namespace {

// The refusal in the row's terms: its label, the text as typed, the limits in its unit.
std::string OutOfLimitsText(const ParameterEntry& entry, std::string_view typed) {
    // Scaled on a copy, since the entry's own limits stay in the stored unit. A NaN bound stays
    // NaN through the factor.
    HardLimit shown = entry.limit;
    if (entry.kind->kind == pk::Incompetence) {
        shown.lowest *= 100;
        shown.highest *= 100;
    } else if (entry.kind->kind == pk::Vref) {
        shown.lowest *= 1e6;
        shown.highest *= 1e6;
    }
    const std::string label = ShownParameterLabel(entry);
    std::string text = label + " = ";
    text.append(typed);
    text += " is not allowed: it must be " + shown.Text(entry.kind->type != ParameterType::Real);
    // A bound other than 0 or 1 is in the unit the row shows, as the label gives it.
    const HardLimit& held = entry.limit;
    // The test below reads the stored limits, not the scaled ones: 0 to 1 gets no unit even where
    // it is shown as 0 to 100. From "kChem [Pa/(mol/l)]" the part appended is Pa/(mol/l).
    const std::size_t open = label.rfind('[');
    if (((!std::isnan(held.lowest) && held.lowest != 0) ||
         (!std::isnan(held.highest) && held.highest != 1)) &&
        open != std::string::npos && label.back() == ']') {
        const std::string_view unit = std::string_view(label).substr(open + 1);
        text += ' ';
        text.append(unit.substr(0, unit.size() - 1));
    }
    return text;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

StoreResult StoreParameter(const ParameterEntry& entry, const ParameterField& field,
                           std::string_view text) {
    const int kind = entry.kind->kind;
    double value = 0;
    if (field.integer != nullptr) {
        const std::optional<int32_t> typed =
            kind == pk::Activate ? ParseSwitch(text) : ParseInteger32(text);
        if (!typed) {
            return {StoreOutcome::Refused, {}};
        }
        if (*typed == *field.integer) {
            return {StoreOutcome::Unchanged, {}};
        }
        value = *typed;
    } else {
        if (field.real == nullptr) {
            return {StoreOutcome::Unchanged, {}};
        }
        const std::optional<double> typed = ParseDecimal(text);
        if (!typed) {
            return {StoreOutcome::Refused, {}};
        }
        value = kind == pk::Incompetence ? *typed * 0.01 : kind == pk::Vref ? *typed / 1e6 : *typed;
        // The tolerance is absolute and in the stored unit: for a Vref it amounts to 1e-9 ml. This
        // test comes before the limits, so retyping a stored value that lies outside them is not
        // refused.
        if (std::fabs(value - *field.real) <= 1e-15) {
            return {StoreOutcome::Unchanged, {}};
        }
    }
    if (!EditParameter(entry, field, value).ok()) {
        return {StoreOutcome::OutOfLimits, OutOfLimitsText(entry, Trimmed(text))};
    }
    return {StoreOutcome::Changed, {}};
}
