/*
 * Turns the text name of an editable parameter into the place of its value in a patient, and value
 * text into a number. A name with a dot is taken as a chamber field, any other as a model field
 * with an optional index in brackets. Both are first checked against ParameterKinds, so that a
 * refusal can say what is allowed, and only then looked up in the parameter table. A refusal comes
 * back as text in the lookup's error, with no target and no entry.
 */
#include "ParameterNames.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>

namespace {

// Joins pieces of a message (string + string chains trip a false -Wrestrict in GCC 12).
std::string Concat(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) {
        text.append(piece);
    }
    return text;
}

std::string ChamberFieldList() {
    std::string list;
    for (const ParameterKind& kind : ParameterKinds) {
        if (kind.owner == ParameterOwner::Chamber) {
            list += list.empty() ? "" : ", ";
            list += kind.field;
        }
    }
    return list;
}

bool IsChamber(std::string_view abbreviation) {
    return abbreviation == "RA" || abbreviation == "RV" || abbreviation == "LA" ||
           abbreviation == "LV";
}

// The message must not be empty, since ok() reads an empty error as success.
ParameterLookup Failure(std::string message) {
    return {{}, nullptr, std::move(message)};
}

// The lookup of a name the table holds.
ParameterLookup Found(PatientModel& patient, const std::string& name) {
    // The pointer is used without a null test, so the name must be spelled exactly as in the
    // table. Callers see to that by matching the field and, for an array, checking the index
    // first.
    const ParameterEntry* entry = FindParameterEntry(name);
    return {entry->EditedField(patient), entry, {}};
}

ParameterLookup FindChamberParameter(PatientModel& patient, std::string_view name,
                                     std::size_t dot) {
    // For "LV.kChem" dot is 2, which gives "LV" and "kChem". Only the first dot splits, so a
    // second one stays in the field and makes it unknown.
    const std::string_view abbreviation = name.substr(0, dot);
    const std::string_view field = name.substr(dot + 1);
    if (!IsChamber(abbreviation)) {
        return Failure(Concat({"unknown chamber \"", abbreviation, "\" in \"", name,
                               "\"; chambers are RA, RV, LA and LV"}));
    }
    for (const ParameterKind& kind : ParameterKinds) {
        if (kind.owner == ParameterOwner::Chamber && field == kind.field) {
            return Found(patient, std::string(name));
        }
    }
    return Failure(Concat({"unknown chamber parameter \"", name,
                           "\"; a chamber's editable parameters are ", ChamberFieldList()}));
}

// Parses "[digits]" at the end of a name; -1 when the text is not of that form.
long ParseIndex(std::string_view text) {
    // The shortest form is "[0]", and at most ten digits are read.
    if (text.size() < 3 || text.front() != '[' || text.back() != ']' || text.size() > 12) {
        return -1;
    }
    long index = 0;
    for (char c : text.substr(1, text.size() - 2)) {
        if (c < '0' || c > '9') {
            return -1;
        }
        // "[12]" gives 1, then 1 * 10 + 2 = 12.
        index = index * 10 + (c - '0');
    }
    return index;
}

} // namespace

std::string DescribeParameterNames() {
    std::string list;
    for (const ParameterKind& field : ParameterKinds) {
        if (field.owner != ParameterOwner::Model) {
            continue;
        }
        list += list.empty() ? "" : ", ";
        list += field.field;
        if (field.count > 0) {
            // A count of 23 is shown as "R[0..22]"; a count of 0 marks a single value, listed
            // without brackets.
            list += "[0..";
            list += std::to_string(field.count - 1);
            list += ']';
        }
    }
    return Concat({list, "; chamber fields RA.|RV.|LA.|LV. followed by ", ChamberFieldList()});
}

ParameterLookup FindEditedParameter(PatientModel& patient, std::string_view name) {
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
        return FindChamberParameter(patient, name, dot);
    }
    // Without a bracket this is npos, and substr then returns the whole name as the base.
    const std::size_t bracket = name.find('[');
    const std::string_view base = name.substr(0, bracket);
    for (const ParameterKind& field : ParameterKinds) {
        if (field.owner != ParameterOwner::Model || base != field.field) {
            continue;
        }
        long index = 0;
        if (field.count == 0) {
            if (bracket != std::string_view::npos) {
                return Failure(Concat(
                    {"\"", name, "\": ", field.field, " is a single value and takes no index"}));
            }
        } else {
            std::string range = "0 to ";
            range += std::to_string(field.count - 1);
            if (bracket == std::string_view::npos) {
                return Failure(Concat(
                    {"\"", name, "\" needs an index ", range, ", as in ", field.field, "[0]"}));
            }
            index = ParseIndex(name.substr(bracket));
            if (index < 0) {
                return Failure(
                    Concat({"\"", name, "\": the index must be a number ", range, " in brackets"}));
            }
            if (index >= field.count) {
                return Failure(Concat(
                    {"\"", name, "\": index out of range; ", field.field, " has indices ", range}));
            }
        }
        // The name is rebuilt from the parsed number because the table compares exact text, where
        // "R[09]" as typed would not match.
        std::string resolved = field.field;
        if (field.count > 0) {
            resolved += '[' + std::to_string(index) + ']';
        }
        return Found(patient, resolved);
    }
    return Failure(
        Concat({"unknown parameter \"", name, "\"; parameters are ", DescribeParameterNames()}));
}

// The value counts only when the result is true: text refused for its characters leaves it
// untouched, but a later refusal has already written to it.
bool ParseFiniteNumber(const std::string& text, double& value) {
    // Decimal only: strtod also takes hexadecimal ("0x1p3"), "inf" and "nan".
    if (text.empty() || text.find_first_not_of("+-.0123456789eE") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1.5-2" ends early and is refused.
    // "1e999" is read to its end but overflows to infinity, which isfinite refuses.
    return end == text.c_str() + text.size() && std::isfinite(value);
}
