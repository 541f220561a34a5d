#pragma once
// The one table of what a user can edit. For every parameter of the model and of each
// heart chamber: the name scripts and the batch runner give it ("R[9]", "LV.kChem"), the
// label the parameter tree shows, a plain meaning, the unit of the value as the model
// holds it, the built-in patient's value, the range in which the model's laws are meant
// to work, and where the value lives. Name lookup, the parameter tree, the listing of the
// batch runner and the copy of a chamber's editable fields all read it.

#include "ChamberParameters.h"
#include "ModelParameters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

class PatientModel;

// The kinds of parameter, numbered in this order (the tree's row codes are made of the
// numbers, so a new kind goes at the end, before Count); the first eleven and the last two
// are a chamber's.
namespace parameter_kind {
enum : int {
    gNa,
    gNaC,
    gS,
    gK,
    gX,
    cIst,
    h,
    r,
    E,
    kChem,
    V0,
    C,
    VU,
    ViscosityCoef,
    Speed,
    R,
    L,
    ValveTime,
    Incompetence,
    InertiaCoef,
    FlowArea,
    Frequency,
    Consistency,
    Weight,
    Height,
    Activate,
    PAmpl,
    DialysisPeriod,
    // The length-dependent activation of a chamber (LengthActivation.h).
    FrankStarling,
    Vref,
    Count
};
// A chamber's kinds, in the order of its rows in the tree.
inline constexpr std::array<int, 13> ChamberKinds = {
    gNa, gNaC, gS, gK, gX, cIst, h, r, E, kChem, V0, FrankStarling, Vref};
} // namespace parameter_kind

// The lowest heart rate a patient is run with, in beats per minute: a cycle of 2e9
// steps, which the run's step counters still hold.
inline constexpr double kLowestHeartRate = 0.001;

// The values a parameter can hold at all, whatever patient it describes: outside them
// its law has no meaning (a resistance of 0 divides by zero, an incompetence of 1.5 opens
// a valve past fully open). An edit outside them is refused; a patient file that holds
// one still opens, with a warning. Wider than the range a law is made for (lowest,
// highest), which only warns.
struct HardLimit {
    double lowest = std::numeric_limits<double>::quiet_NaN(); // NaN: no bound below
    bool aboveLowest = false; // the value must exceed lowest, not only reach it
    double highest = std::numeric_limits<double>::quiet_NaN(); // NaN: no bound above; included

    bool Allows(double value) const;
    bool Bounded() const;
    // The allowed values in words: "above 0", "0 or above", "0 to 1", "at least 0.001";
    // for a whole number from 0 to 1, "0 or 1". Empty when anything is allowed.
    std::string Text(bool whole = false) const;
};

namespace hard_limit {
inline constexpr HardLimit kAny{};
inline constexpr HardLimit kPositive{0, true};     // a resistance, a compliance, a time, a size
inline constexpr HardLimit kNotNegative{0};        // a conductance, a stiffness, a viscosity
inline constexpr HardLimit kFraction{0, false, 1}; // an incompetence; a switch, 0 or 1
} // namespace hard_limit

enum class ParameterOwner { Model, Chamber };
enum class ParameterType { Real, Integer, Switch };
// The most defaults a kind has: the slots of its longest array field, R.
inline constexpr std::size_t kMostDefaults = std::tuple_size_v<decltype(ModelParameters::R)>;

// One field of ModelParameters or ChamberParameters.
struct ParameterKind {
    int kind;
    const char* field; // the record's field name, the base of the parameter's name
    int count;         // slots of an array field; 0 for a single value (from the field's type)
    ParameterOwner owner;
    ParameterType type;
    const char* label;   // the parameter tree's label
    const char* unit;    // of the value as the model holds it and --set takes it
    const char* meaning; // what the slot's words complete
    double lowest;       // the laws' range; NaN where they set no bound
    double highest;
    HardLimit limit;    // what the field can hold at all (ParameterEntry::limit may be narrower)
    std::size_t offset; // of the field within its record
    // The built-in patient's values: a model kind's by slot (one for a single value), a
    // chamber kind's by ChamberType (RA, RV, LA, LV). The model and the chambers start
    // from them.
    std::array<double, kMostDefaults> defaults;
};

// Every kind in the declaration order of the two records: the chamber's fields, then the
// model's.
extern const std::array<ParameterKind, parameter_kind::Count> ParameterKinds;
// The kind of a kind number (0 to parameter_kind::Count - 1).
const ParameterKind& KindOf(int kind);

// Where one value lives: exactly one pointer is set, or none for a kind or slot that does
// not exist.
struct ParameterField {
    double* real = nullptr;
    int32_t* integer = nullptr;
    explicit operator bool() const { return real != nullptr || integer != nullptr; }
};

ParameterField FieldOf(ModelParameters& parameters, int kind, int slot);
ParameterField FieldOf(ChamberParameters& parameters, int kind);
// The value of a chamber kind (one of parameter_kind::ChamberKinds).
double ChamberValue(const ChamberParameters& parameters, int kind);

// What a parameter belongs to: the patient as a person, a compartment (a chamber, a
// vessel, a device) or a connection between two compartments.
enum class ParameterPlace { Person, Compartment, Connection };

// One parameter a user can edit.
struct ParameterEntry {
    std::string name; // "R[9]", "Frequency", "LV.kChem"
    const ParameterKind* kind;
    int slot;    // index into the model's array field; 0 otherwise
    int chamber; // 0 RA, 1 RV, 2 LA, 3 LV (the file's order) for a chamber's; -1 for the model's
    ParameterPlace place;
    int placeIndex; // the compartment or connection of the place; -1 for the person
    std::string meaning;
    double defaultValue; // the built-in patient's: the kind's default of the slot or chamber
    HardLimit limit;     // the kind's, narrower where the slot's law needs it

    const char* label() const { return kind->label; }
    const char* unit() const { return kind->unit; }
    // Edited of the patient's model or of the entry's chamber.
    ParameterField EditedField(PatientModel& patient) const;
    // The value the model runs with: the entry's field in Active.
    double ActiveValue(const PatientModel& patient) const;
    // The entry's field in Edited.
    double EditedValue(const PatientModel& patient) const;
};

// The model's parameters, the device switches heading their rows, then each chamber's in
// the file's order.
const std::vector<ParameterEntry>& ParameterTable();

// The entry of exactly this name, or null.
const ParameterEntry* FindParameterEntry(std::string_view name);
