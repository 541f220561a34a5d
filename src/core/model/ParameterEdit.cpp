/*
 * Decides whether a number may be stored in a parameter and words the refusal when it may not. A
 * name is first resolved to a table entry and a field, the value then passes the checks for
 * finite, whole and within limits in that order, and the store comes last, so a refused value
 * changes nothing. The scan of values a patient already holds runs the same checks without
 * storing, and the one-line warning is built from its results.
 */
#include "ParameterEdit.h"

#include "ParameterNames.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// As exactly as it reads back, in the shortest "%g" form.
std::string NumberText(double value) {
    char text[32];
    // Adds digits until the text reads back as the same double: 0.1 stops at once as "0.1", while
    // 1/3 needs 16 digits. 17 are enough for every finite double. NaN equals nothing, so it runs
    // through all passes and still leaves its text.
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

ParameterEdit Refused(const ParameterEntry& entry, double value, EditFault fault,
                      std::string limit) {
    ParameterEdit edit{&entry, value, fault, std::move(limit), {}};
    edit.message = entry.name + " = " + NumberText(value) + " is not allowed: ";
    if (fault == EditFault::NotFinite) {
        edit.message += "the value must be a finite number";
    } else if (fault == EditFault::NotWhole) {
        edit.message += "this parameter takes " + edit.limit;
    } else {
        edit.message += "it must be " + edit.limit;
        // A bound other than 0 or 1 is in the parameter's unit.
        if (const HardLimit& l = entry.limit; (!std::isnan(l.lowest) && l.lowest != 0) ||
                                              (!std::isnan(l.highest) && l.highest != 1)) {
            edit.message += std::string(" ") + entry.unit();
        }
    }
    return edit;
}

// Needs a value that passed CheckParameterEdit: the cast to int32_t is undefined for a number
// outside that type's range, and it would drop a fraction.
void Store(const ParameterField& field, double value) {
    if (field.integer != nullptr) {
        *field.integer = static_cast<int32_t>(value);
    } else {
        *field.real = value;
    }
}

} // namespace

ParameterEdit CheckParameterEdit(const ParameterEntry& entry, double value) {
    // Tested first, because a real field without bounds would otherwise accept infinity or NaN:
    // Allows has nothing to compare them with.
    if (!std::isfinite(value)) {
        return Refused(entry, value, EditFault::NotFinite, "a finite number");
    }
    const bool whole = entry.kind->type != ParameterType::Real;
    if (whole) {
        // A whole number too large to hold is out of range, not a fraction.
        if (value < std::numeric_limits<int32_t>::min() ||
            value > std::numeric_limits<int32_t>::max()) {
            return Refused(entry, value, EditFault::NotWhole,
                           "a whole number from " +
                               std::to_string(std::numeric_limits<int32_t>::min()) + " to " +
                               std::to_string(std::numeric_limits<int32_t>::max()));
        }
        if (value != std::trunc(value)) {
            return Refused(entry, value, EditFault::NotWhole, "a whole number");
        }
    }
    // The entry's own limit counts, not its kind's, as a table entry may be stricter than its
    // kind.
    if (!entry.limit.Allows(value)) {
        return Refused(entry, value, EditFault::OutOfLimits, entry.limit.Text(whole));
    }
    return {&entry, value, EditFault::None, {}, {}};
}

ParameterEdit EditParameter(PatientModel& patient, std::string_view name, double value) {
    const ParameterLookup lookup = FindEditedParameter(patient, name);
    if (!lookup.ok()) {
        return {nullptr, value, EditFault::UnknownName, {}, lookup.error};
    }
    return EditParameter(*lookup.entry, lookup.target, value);
}

ParameterEdit EditParameter(const ParameterEntry& entry, const ParameterField& field,
                            double value) {
    ParameterEdit edit = CheckParameterEdit(entry, value);
    if (edit.ok()) {
        Store(field, value);
    }
    return edit;
}

std::vector<ParameterEdit> ValuesOutsideLimits(const PatientModel& patient, bool active) {
    std::vector<ParameterEdit> outside;
    for (const ParameterEntry& entry : ParameterTable()) {
        const double value = active ? entry.ActiveValue(patient) : entry.EditedValue(patient);
        ParameterEdit edit = CheckParameterEdit(entry, value);
        if (!edit.ok()) {
            outside.push_back(std::move(edit));
        }
    }
    return outside;
}

// Needs refusals that carry an entry, as ValuesOutsideLimits returns them; one for an unknown name
// has a null entry. Six values give four in words and " and 2 more", and an empty list gives an
// empty text.
std::string DescribeValuesOutsideLimits(const std::vector<ParameterEdit>& values) {
    constexpr std::size_t kNamedMost = 4;
    std::string text;
    for (std::size_t i = 0; i < values.size() && i < kNamedMost; ++i) {
        const ParameterEdit& value = values[i];
        text += i == 0 ? "" : ", ";
        text += value.entry->name + " = " + NumberText(value.value) + " (";
        text +=
            value.fault == EditFault::NotFinite ? "not a finite number" : "must be " + value.limit;
        text += ')';
    }
    if (values.size() > kNamedMost) {
        text += " and " + std::to_string(values.size() - kNamedMost) + " more";
    }
    return text;
}
