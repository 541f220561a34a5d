#include "ParameterNames.h"

#include <cstddef>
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

struct ModelField {
    const char* name;
    int count; // 0 for a scalar
    bool integer;
    std::size_t offset;
};

#define QUORVAN_FIELD(name, count, integer)                                                        \
    { #name, count, integer, offsetof(ModelParameters, name) }
constexpr ModelField kModelFields[] = {
    QUORVAN_FIELD(FlowArea, 3, false),
    QUORVAN_FIELD(C, 14, false),
    QUORVAN_FIELD(VU, 14, false),
    QUORVAN_FIELD(R, 23, false),
    QUORVAN_FIELD(L, 8, false),
    QUORVAN_FIELD(InertiaCoef, 2, false),
    QUORVAN_FIELD(ViscosityCoef, 2, false),
    QUORVAN_FIELD(ValveTime, 4, false),
    QUORVAN_FIELD(Incompetence, 4, false),
    QUORVAN_FIELD(Activate, 3, true),
    QUORVAN_FIELD(Speed, 0, true),
    QUORVAN_FIELD(PAmpl, 0, false),
    QUORVAN_FIELD(DialysisPeriod, 0, false),
    QUORVAN_FIELD(Frequency, 0, false),
    QUORVAN_FIELD(Consistency, 0, false),
    QUORVAN_FIELD(Weight, 0, false),
    QUORVAN_FIELD(Height, 0, false),
};
#undef QUORVAN_FIELD

struct ChamberField {
    const char* name;
    double ChamberParameters::*member;
};

constexpr ChamberField kChamberFields[] = {
    {"cIst", &ChamberParameters::cIst}, {"gNa", &ChamberParameters::gNa},
    {"gNaC", &ChamberParameters::gNaC}, {"gS", &ChamberParameters::gS},
    {"gK", &ChamberParameters::gK},     {"gX", &ChamberParameters::gX},
    {"h", &ChamberParameters::h},       {"r", &ChamberParameters::r},
    {"E", &ChamberParameters::E},       {"kChem", &ChamberParameters::kChem},
    {"V0", &ChamberParameters::V0},
};

std::string ChamberFieldList() {
    std::string list;
    for (const ChamberField& field : kChamberFields) {
        list += list.empty() ? "" : ", ";
        list += field.name;
    }
    return list;
}

CHeartChamber* FindChamber(PatientModel& patient, std::string_view abbreviation) {
    if (abbreviation == "RA")
        return &patient.RA;
    if (abbreviation == "RV")
        return &patient.RV;
    if (abbreviation == "LA")
        return &patient.LA;
    if (abbreviation == "LV")
        return &patient.LV;
    return nullptr;
}

ParameterLookup Failure(std::string message) {
    return {{}, std::move(message)};
}

ParameterLookup FindChamberParameter(PatientModel& patient, std::string_view name,
                                     std::size_t dot) {
    const std::string_view abbreviation = name.substr(0, dot);
    const std::string_view field = name.substr(dot + 1);
    CHeartChamber* chamber = FindChamber(patient, abbreviation);
    if (chamber == nullptr) {
        return Failure(Concat({"unknown chamber \"", abbreviation, "\" in \"", name,
                               "\"; chambers are RA, RV, LA and LV"}));
    }
    for (const ChamberField& candidate : kChamberFields) {
        if (field == candidate.name) {
            return {{&(chamber->Edited.*candidate.member), nullptr}, {}};
        }
    }
    return Failure(Concat({"unknown chamber parameter \"", name,
                           "\"; a chamber's editable parameters are ", ChamberFieldList()}));
}

// Parses "[digits]" at the end of a name; -1 when the text is not of that form.
long ParseIndex(std::string_view text) {
    if (text.size() < 3 || text.front() != '[' || text.back() != ']' || text.size() > 12) {
        return -1;
    }
    long index = 0;
    for (char c : text.substr(1, text.size() - 2)) {
        if (c < '0' || c > '9') {
            return -1;
        }
        index = index * 10 + (c - '0');
    }
    return index;
}

} // namespace

std::string DescribeParameterNames() {
    std::string list;
    for (const ModelField& field : kModelFields) {
        list += list.empty() ? "" : ", ";
        list += field.name;
        if (field.count > 0) {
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
    const std::size_t bracket = name.find('[');
    const std::string_view base = name.substr(0, bracket);
    for (const ModelField& field : kModelFields) {
        if (base != field.name) {
            continue;
        }
        long index = 0;
        if (field.count == 0) {
            if (bracket != std::string_view::npos) {
                return Failure(Concat(
                    {"\"", name, "\": ", field.name, " is a single value and takes no index"}));
            }
        } else {
            std::string range = "0 to ";
            range += std::to_string(field.count - 1);
            if (bracket == std::string_view::npos) {
                return Failure(Concat(
                    {"\"", name, "\" needs an index ", range, ", as in ", field.name, "[0]"}));
            }
            index = ParseIndex(name.substr(bracket));
            if (index < 0) {
                return Failure(
                    Concat({"\"", name, "\": the index must be a number ", range, " in brackets"}));
            }
            if (index >= field.count) {
                return Failure(Concat(
                    {"\"", name, "\": index out of range; ", field.name, " has indices ", range}));
            }
        }
        std::byte* base_address = reinterpret_cast<std::byte*>(&patient.Model.Edited);
        std::byte* address = base_address + field.offset;
        if (field.integer) {
            return {{nullptr, reinterpret_cast<int32_t*>(address) + index}, {}};
        }
        return {{reinterpret_cast<double*>(address) + index, nullptr}, {}};
    }
    return Failure(
        Concat({"unknown parameter \"", name, "\"; parameters are ", DescribeParameterNames()}));
}
