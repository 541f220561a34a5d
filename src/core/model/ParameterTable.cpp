/*
 * Describes each editable parameter once and turns that description into a table that can be
 * searched by name. The constant rows hold a field's type, byte offset, limits and defaults, and
 * compile-time checks compare them with the kind numbers and the record's layout. At first use the
 * rows are expanded into one entry per array slot or chamber, with its name, its place and its
 * meaning in words. Values of a patient are then reached through the offset kept in the row, so
 * row and record must belong together; the FieldOf functions test the owner before they apply an
 * offset.
 */
#include "ParameterTable.h"

#include "PatientModel.h"
#include "Topology.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <utility>

using namespace compartment;
namespace pk = parameter_kind;

namespace {

// NaN stands for an absent bound. It equals nothing, itself included, so a bound must be tested
// with std::isnan before it is compared or printed.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The slots of a field of ModelParameters: its array's length, or 0 for a single value;
// and the type of one slot.
template <class Field>
constexpr int kSlotsOf = 0;
template <class Value, std::size_t n>
constexpr int kSlotsOf<std::array<Value, n>> = static_cast<int>(n);
template <class Field>
struct Slot {
    using Type = Field;
};
template <class Value, std::size_t n>
struct Slot<std::array<Value, n>> {
    using Type = Value;
};

// A row's type, which must be the field's: Real for a double, Integer or Switch for an
// int32_t. A row that says otherwise does not compile.
template <class Field>
consteval ParameterType TypeOf(ParameterType type) {
    // A throw reached during constant evaluation is a compile error, which is how a mismatch stops
    // the build. Integer and Switch both sit on an int32_t, so the choice between those two rests
    // with the row.
    if ((type == ParameterType::Real) != std::is_same_v<typename Slot<Field>::Type, double>) {
        throw "the row's type is not its field's";
    }
    return type;
}

// A row's defaults, one for each of its values (a slot of the model's, a chamber of a
// chamber's); a row with another number of them does not compile.
consteval std::array<double, kMostDefaults> Defaults(int values,
                                                     std::initializer_list<double> given) {
    // The model macro passes at least 1 here, so a single value such as Frequency, whose slot
    // count is 0, still has to give one default.
    if (given.size() != static_cast<std::size_t>(values)) {
        throw "a row needs a default for each of its values";
    }
    // Places past the given values stay 0. Readers index by slot or chamber, which stays below the
    // number of values checked above.
    std::array<double, kMostDefaults> defaults{};
    std::size_t i = 0;
    for (double value : given) {
        defaults[i++] = value;
    }
    return defaults;
}

// limit: what the field can hold at all (hard_limit::kPositive, kNotNegative, kFraction,
// kAny or a HardLimit of its own); lowest and highest: the range its law is made for; then
// the built-in patient's values: a model kind's by slot, a chamber kind's in RA, RV, LA
// and LV.
#define QUORVAN_MODEL_KIND(kind, type, label, unit, meaning, lowest, highest, limit, ...)          \
    {                                                                                              \
        pk::kind, #kind, kSlotsOf<decltype(ModelParameters::kind)>, ParameterOwner::Model,         \
            TypeOf<decltype(ModelParameters::kind)>(ParameterType::type), label, unit, meaning,    \
            lowest, highest, limit, offsetof(ModelParameters, kind),                               \
            Defaults(std::max(kSlotsOf<decltype(ModelParameters::kind)>, 1), {__VA_ARGS__})        \
    }
// The first argument serves as kind number, field name and text at once, so the enumerator and the
// ChamberParameters member must be spelled alike. The type is fixed to Real, which ChamberValue
// relies on when it reads a double at the offset. The slot count is 0 and the four defaults are
// one per chamber.
#define QUORVAN_CHAMBER_KIND(kind, label, unit, meaning, limit, ...)                               \
    {                                                                                              \
        pk::kind, #kind, 0, ParameterOwner::Chamber, ParameterType::Real, label, unit, meaning,    \
            kNone, kNone, limit, offsetof(ChamberParameters, kind), Defaults(4, {__VA_ARGS__})     \
    }

using namespace hard_limit;

} // namespace

// Constant, so that a model or a chamber built before main may read its defaults.
constexpr std::array<ParameterKind, pk::Count> ParameterKinds = {{
    QUORVAN_CHAMBER_KIND(cIst, "cIst [mA]", "uA/cm2", "stimulus current that starts each beat",
                         kAny, 5.5, 5.0, 5.9, 5.0),
    QUORVAN_CHAMBER_KIND(gNa, "gNa [mS/cm2]", "mS/cm2", "fast sodium conductance of the membrane",
                         kNotNegative, 0.02, 0.8, 0.02, 0.7),
    QUORVAN_CHAMBER_KIND(gNaC, "gNaC [mS/cm2]", "mS/cm2", "background sodium conductance",
                         kNotNegative, 0.02, 0.002, 0.025, 0.002),
    QUORVAN_CHAMBER_KIND(gS, "gS [mS/cm2]", "mS/cm2", "slow inward (calcium) conductance",
                         kNotNegative, 0.03, 0.15, 0.038, 0.145),
    QUORVAN_CHAMBER_KIND(gK, "gK [mS/cm2]", "1", "factor on the potassium current", kNotNegative,
                         1.5, 0.7, 1.7, 0.6),
    QUORVAN_CHAMBER_KIND(gX, "gX [mS/cm2]", "1", "factor on the time-dependent outward current",
                         kNotNegative, 0.97, 1.3, 0.96, 1.4),
    QUORVAN_CHAMBER_KIND(h, "h [m]", "m", "wall thickness", kPositive, 0.0035, 0.007, 0.0035,
                         0.014),
    // The pressure law divides by the radius and by the unstressed volume.
    QUORVAN_CHAMBER_KIND(r, "r [m]", "m", "radius of the chamber's sphere", kPositive, 0.012, 0.02,
                         0.013, 0.02),
    QUORVAN_CHAMBER_KIND(E, "E [J/m3]", "Pa", "wall stiffness: elastic modulus of the wall",
                         kNotNegative, 1000, 300, 650, 460),
    QUORVAN_CHAMBER_KIND(kChem, "kChem [Js/kmol]", "Pa/(mol/l)",
                         "contractility: active wall stress per unit of intracellular calcium",
                         kNotNegative, 5e7, 5e7, 5.9e7, 1.64e8),
    QUORVAN_CHAMBER_KIND(V0, "V0 [m3]", "m3",
                         "unstressed volume, at which the wall bears no elastic stress", kPositive,
                         1.28e-05, 7.6e-05, 1e-05, 9e-05),
    // A negative exponent would make the stress grow without bound as the chamber empties.
    QUORVAN_CHAMBER_KIND(
        FrankStarling, "Length-dependent activation (Frank-Starling)", "1",
        "Frank-Starling law: exponent n of the length-dependent activation (0: off)", kNotNegative,
        0, 0, 0, 0),
    QUORVAN_CHAMBER_KIND(Vref, "Reference volume [ml]", "m3",
                         "reference volume of the length-dependent activation, at which its "
                         "factor is 1",
                         kPositive, 1.28e-05, 5e-05, 1e-05, 5.5e-05),
    QUORVAN_MODEL_KIND(FlowArea, Real, "Flow area [m2]", "m2", "Cross-section of the cannula",
                       kNone, kNone, kPositive, 0.0005, 0.0005, 0.0005),
    QUORVAN_MODEL_KIND(C, Real, "C [m3/Pa]", "m3/Pa", "Compliance, the volume added per pascal,",
                       kNone, kNone, kPositive, 9.9e-08, 1.2e-08, 7e-09, 6.02e-07, 3e-08, 1e-09,
                       6e-09, 6.4e-07, 7e-10, 6.4e-07, 1e-08, 1e-08, 1e-08, 1e-08),
    // Above 0 where a vessel's conductance divides by it (BuildTable).
    QUORVAN_MODEL_KIND(VU, Real, "VU [m3]", "m3", "Unstressed volume, the volume at no pressure,",
                       kNone, kNone, kNotNegative, 1e-05, 0.0002, 0.00025, 0.00023, 1.3e-05, 0.0003,
                       5e-05, 0.0027, 0.000114, 0.000552, 1e-06, 1e-06, 1e-06, 1e-06),
    QUORVAN_MODEL_KIND(R, Real, "R [Pa*s/m3]", "Pa*s/m3", "Flow resistance", kNone, kNone,
                       kPositive, 1.5e6, 2e5, 5e5, 8.7e6, 3e6, 2.9e5, 2.2e6, 8e5, 5e6, 1.7e8, 5e7,
                       2e5, 5e6, 8.18e8, 1e6, 1e8, 5e8, 1e30, 1e30, 6.9e9, 1e8, 9e7, 1.03e8),
    QUORVAN_MODEL_KIND(L, Real, "L [Pa*s2/m3]", "Pa*s2/m3", "Inertance (the blood's inertia)",
                       kNone, kNone, kPositive, 1000, 1000, 6000, 10000, 20000, 200000, 200000,
                       200000),
    QUORVAN_MODEL_KIND(InertiaCoef, Real, "Inertia coefficient [1]", "1",
                       "Share of the ejection's pressure difference lost to inertia", kNone, kNone,
                       kAny, 0.125, 0.325),
    QUORVAN_MODEL_KIND(ViscosityCoef, Real, "Viscosity coefficient [1]", "s",
                       "Wall viscosity, the time by which the pressure leads the volume,", kNone,
                       kNone, kNotNegative, 0.18, 0.18),
    QUORVAN_MODEL_KIND(ValveTime, Real, "O/C Valve Time [s]", "s", "Time taken to open or close by",
                       kNone, kNone, kPositive, 0.001, 0.001, 0.001, 0.001),
    QUORVAN_MODEL_KIND(Incompetence, Real, "Incompetence [%]", "fraction",
                       "Leak, the opening kept when closed (0 closes fully), of", 0, 1, kFraction,
                       0, 0, 0, 0),
    QUORVAN_MODEL_KIND(Activate, Switch, "Activate", "0 off, 1 on", "Switches on (1) or off (0)",
                       kNone, kNone, kFraction, 0, 0, 0),
    // The pump curve is defined from 1000 to 3000 rot/min; outside it the pump stops.
    QUORVAN_MODEL_KIND(Speed, Integer, "Speed [rot/min]", "rot/min", "Rotary blood pump speed",
                       1000, 3000, kAny, 1000),
    QUORVAN_MODEL_KIND(PAmpl, Real, "P ampl [mmHg]", "mmHg",
                       "Pressure amplitude of the dialysis pump", kNone, kNone, kAny, 90),
    QUORVAN_MODEL_KIND(DialysisPeriod, Real, "T [s]", "s",
                       "Period of the dialysis pump's pressure wave", kNone, kNone, kPositive, 1),
    // The label reads "1/s"; the value is in beats per minute. A slower heart never ends
    // a cycle the run's counters can hold.
    QUORVAN_MODEL_KIND(Frequency, Real, "frequency [1/s]", "1/min", "Heart rate", kLowestHeartRate,
                       kNone, HardLimit{kLowestHeartRate}, 75),
    QUORVAN_MODEL_KIND(Consistency, Real, "consistency [kg/m3]", "kg/m3",
                       "Blood density in the pump's and the cannulas' laws", kNone, kNone,
                       kPositive, 106180),
    QUORVAN_MODEL_KIND(Weight, Real, "Weight [kg]", "kg",
                       "Body weight, for the body surface area of the indices", kNone, kNone,
                       kPositive, 80),
    QUORVAN_MODEL_KIND(Height, Real, "Height [cm]", "cm",
                       "Body height, for the body surface area of the indices", kNone, kNone,
                       kPositive, 184),
}};

#undef QUORVAN_MODEL_KIND
#undef QUORVAN_CHAMBER_KIND

namespace {

// Each kind number has exactly one row, and ChamberKinds names the chamber's rows in the
// order of their numbers.
constexpr bool EveryKindHasOneRow() {
    // The array has exactly as many rows as there are kinds, so a kind listed twice leaves another
    // one with none, and either count fails here.
    std::array<int, pk::Count> rows{};
    for (const ParameterKind& k : ParameterKinds) {
        ++rows[static_cast<std::size_t>(k.kind)];
    }
    for (int n : rows) {
        if (n != 1) {
            return false;
        }
    }
    // Walks the kind numbers upwards while next moves through ChamberKinds; the two must meet the
    // same chamber kinds in step.
    std::size_t next = 0;
    for (int kind = 0; kind < pk::Count; ++kind) {
        for (const ParameterKind& k : ParameterKinds) {
            // The test for the end of ChamberKinds comes before the read, so a chamber row too
            // many gives false and not an index past the array. The increment happens only when an
            // element is compared.
            if (k.kind == kind && k.owner == ParameterOwner::Chamber &&
                (next == pk::ChamberKinds.size() || pk::ChamberKinds[next++] != kind)) {
                return false;
            }
        }
    }
    // Leftover elements mean that ChamberKinds names more than the chamber rows supply.
    return next == pk::ChamberKinds.size();
}
static_assert(EveryKindHasOneRow(), "every kind needs one row; a chamber's is in ChamberKinds");

// The model's rows cover ModelParameters field by field, padding aside, so that a field
// without a row (which nothing would set or edit) does not compile.
constexpr bool ModelRowsCoverTheRecord() {
    // Goes through the model rows by rising offset, whatever their order in the table. Each pass
    // takes the row with the lowest offset at or after end and moves end past its field, so the
    // loop always finishes.
    std::size_t end = 0; // of the fields covered so far
    for (;;) {
        const ParameterKind* nextField = nullptr;
        for (const ParameterKind& k : ParameterKinds) {
            if (k.owner == ParameterOwner::Model && k.offset >= end &&
                (nextField == nullptr || k.offset < nextField->offset)) {
                nextField = &k;
            }
        }
        if (nextField == nullptr) {
            // No row is left, so only tail padding may remain, which is less than the record's
            // alignment. With 8-byte doubles the row of Height ends at 656, the size of the
            // record; without that row end would stay at 648, and 648 + 8 is not above 656.
            return end + alignof(ModelParameters) > sizeof(ModelParameters);
        }
        const std::size_t size =
            nextField->type == ParameterType::Real ? sizeof(double) : sizeof(int32_t);
        // Example with 8-byte doubles: C ends at byte 136, where VU starts. Without the row of VU
        // the next field would be R at 248, which is past 136 + 8, so the check fails.
        if (nextField->offset >= end + size) { // a gap wider than any padding before it
            return false;
        }
        end = nextField->offset + size * static_cast<std::size_t>(std::max(nextField->count, 1));
    }
}
static_assert(ModelRowsCoverTheRecord(), "every field of ModelParameters needs a row");

} // namespace

// Finds a row by its number, since the rows need not stand in the order of the numbers. The index
// is built on the first call, and EveryKindHasOneRow guarantees that no pointer in it stays null.
// kind is not checked here: it must lie from 0 to pk::Count - 1, which callers that take a kind
// from outside test first.
const ParameterKind& KindOf(int kind) {
    static const std::array<const ParameterKind*, pk::Count> byKind = [] {
        std::array<const ParameterKind*, pk::Count> index{};
        for (const ParameterKind& k : ParameterKinds) {
            index[static_cast<std::size_t>(k.kind)] = &k;
        }
        return index;
    }();
    return *byKind[static_cast<std::size_t>(kind)];
}

bool HardLimit::Allows(double value) const {
    // The comparisons are negated so that a NaN value is refused wherever a lower bound exists.
    // aboveLowest decides whether the bound itself is allowed: 0 fails "above 0" but passes "0 or
    // above".
    if (!std::isnan(lowest) && (aboveLowest ? !(value > lowest) : !(value >= lowest))) {
        return false;
    }
    // The upper bound is inclusive. With neither bound set every value passes, NaN too, so
    // finiteness has to be tested by the caller.
    return std::isnan(highest) || value <= highest;
}

bool HardLimit::Bounded() const {
    return !std::isnan(lowest) || !std::isnan(highest);
}

// Words the same bounds that Allows applies, so the two must change together. The result is empty
// when there is no bound, and whole only matters for the range from 0 to 1.
std::string HardLimit::Text(bool whole) const {
    // Prints the shortest form that reads back exactly, so a bound in a message is the very number
    // that is compared.
    const auto number = [](double value) {
        char text[32];
        for (int digits = 6; digits <= 17; ++digits) {
            std::snprintf(text, sizeof text, "%.*g", digits, value);
            if (std::strtod(text, nullptr) == value) {
                break;
            }
        }
        return std::string(text);
    };
    // The absent bounds are dealt with first, so that no NaN reaches number().
    if (std::isnan(lowest)) {
        return std::isnan(highest) ? std::string() : "at most " + number(highest);
    }
    if (std::isnan(highest)) {
        if (lowest == 0) {
            return aboveLowest ? "above 0" : "0 or above";
        }
        return (aboveLowest ? "above " : "at least ") + number(lowest);
    }
    // A switch can hold nothing between its two ends, so "0 to 1" would mislead. With the lowest
    // value excluded only 1 would be left, hence the test of aboveLowest.
    if (whole && lowest == 0 && highest == 1 && !aboveLowest) {
        return "0 or 1";
    }
    return (aboveLowest ? "above " + number(lowest) + " and at most " : number(lowest) + " to ") +
           number(highest);
}

namespace {

// record must be the struct in which the row's offset was measured. A slot outside the field gives
// an empty result, and a single value has slot 0 only. Example with 8-byte doubles: R starts at
// byte 248, after 3 + 14 + 14 doubles, so R[9] lies at 248 + 9 * 8 = 320.
ParameterField FieldAt(std::byte* record, const ParameterKind& kind, int slot) {
    const int slots = kind.count == 0 ? 1 : kind.count;
    if (slot < 0 || slot >= slots) {
        return {};
    }
    std::byte* address = record + kind.offset;
    // Exactly one of the two pointers is set, and Store picks the type to write by which one it
    // is.
    if (kind.type == ParameterType::Real) {
        return {reinterpret_cast<double*>(address) + slot, nullptr};
    }
    return {nullptr, reinterpret_cast<int32_t*>(address) + slot};
}

} // namespace

// The range test has to come before KindOf, which indexes without checking. The owner test keeps
// the offset of a chamber field from being applied to the model's record, where it would reach
// some unrelated value.
ParameterField FieldOf(ModelParameters& parameters, int kind, int slot) {
    if (kind < 0 || kind >= pk::Count || KindOf(kind).owner != ParameterOwner::Model) {
        return {};
    }
    return FieldAt(reinterpret_cast<std::byte*>(&parameters), KindOf(kind), slot);
}

// The mirror of the model's version: a model kind gives an empty field. The slot is 0 because a
// chamber field is a single value.
ParameterField FieldOf(ChamberParameters& parameters, int kind) {
    if (kind < 0 || kind >= pk::Count || KindOf(kind).owner != ParameterOwner::Chamber) {
        return {};
    }
    return FieldAt(reinterpret_cast<std::byte*>(&parameters), KindOf(kind), 0);
}

// kind must be a chamber's, since neither its range nor its owner is tested here.
double ChamberValue(const ChamberParameters& parameters, int kind) {
    const auto* record = reinterpret_cast<const std::byte*>(&parameters);
    return *reinterpret_cast<const double*>(record + KindOf(kind).offset);
}

namespace {

// What each slot of an array field belongs to, as the model's laws index them.
constexpr int kResistanceConnections[23] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                            12, 13, 14, 15, 16, 19, 20, 21, 22, 23, 24};
// Indexed by slot, so their order must follow the arrays in ModelParameters: FlowArea[2] lies on
// connection 24, from the dialysis pump to Sv.
constexpr int kFlowAreaConnections[3] = {15, 16, 24};
constexpr int kInertiaConnections[2] = {1, 7};
constexpr int kViscousCompartments[2] = {Pa, Ao};
// Valves 0 to 3 sit on these connections.
constexpr int kValveConnections[kValveCount] = {0, 1, 6, 7};
constexpr const char* kValveNames[kValveCount] = {"the tricuspid valve", "the pulmonary valve",
                                                  "the mitral valve", "the aortic valve"};
// The devices of Activate[0..2], and the compartment each switch belongs to.
constexpr const char* kDeviceNames[3] = {"the rotary blood pump", "the Saa-Sv shunt",
                                         "the dialysis circuit"};
// RP, SaaSvShunt and DialysisPump must keep the order of the switches and of kDeviceNames, or a
// switch would appear under another device.
constexpr int kDeviceCompartments[3] = {RP, SaaSvShunt, DialysisPump};

// Each connection's ends, from and to.
constexpr int kConnectionEnds[kConnectionCount][2] = {
    {RA, RV},     {RV, Pa},          {Pa, Paa},        {Paa, Pc},           {Pc, PV},
    {PV, LA},     {LA, LV},          {LV, Ao},         {Ao, Saa},           {Saa, Sc},
    {Sc, Sv},     {Sv, RA},          {Ao, Haa},        {Haa, Hv},           {Hv, Sv},
    {LA, IRP},    {ORP, Ao},         {IRP, RP},        {RP, ORP},           {Saa, Kidney},
    {Kidney, Sv}, {Saa, SaaSvShunt}, {SaaSvShunt, Sv}, {Saa, DialysisPump}, {DialysisPump, Sv}};

// The compartments of the four chambers, in the file's order.
constexpr int kChamberCompartments[4] = {RA, RV, LA, LV};

// Begins with a space because the words are appended straight to a kind's meaning. connection
// indexes kConnectionEnds unchecked.
std::string Between(int connection) {
    return std::string(" from the ") + CompartmentNames[kConnectionEnds[connection][0]] +
           " to the " + CompartmentNames[kConnectionEnds[connection][1]];
}

// Some meanings end in a comma so that these words can follow: "Unstressed volume, the volume at
// no pressure," goes on with " of the" and the compartment's name.
std::string Of(int compartment) {
    return std::string(" of the ") + CompartmentNames[compartment];
}

// Where one slot belongs. What index counts depends on place: a connection id, a compartment id,
// or -1 for a value of the person.
struct Place {
    ParameterPlace place;
    int index;
    std::string words; // what completes the kind's meaning
};

// Inverts kElasticSlot by search, as the topology only maps compartments to slots. It gives -1
// when no compartment has the slot; ModelPlace passes the result on as an index, so every slot of
// C and VU needs a compartment.
int CompartmentOfElasticSlot(int slot) {
    for (int i = 0; i < kCompartmentCount; ++i) {
        if (kElasticSlot[i] == slot) {
            return i;
        }
    }
    return -1;
}

// Maps a model kind and slot to its place and the words for it. slot must lie within the kind's
// array, because the lookup tables are indexed without a check.
Place ModelPlace(int kind, int slot) {
    const auto connection = [](int k) { return Place{ParameterPlace::Connection, k, Between(k)}; };
    const auto compartmentPlace = [](int i) {
        return Place{ParameterPlace::Compartment, i, Of(i)};
    };
    const auto valve = [](int v) {
        return Place{ParameterPlace::Connection, kValveConnections[v],
                     std::string(" ") + kValveNames[v]};
    };
    const auto device = [](int compartment, std::string words) {
        return Place{ParameterPlace::Compartment, compartment, std::move(words)};
    };
    switch (kind) {
    case pk::FlowArea:
        return connection(kFlowAreaConnections[slot]);
    case pk::C:
    case pk::VU:
        return compartmentPlace(CompartmentOfElasticSlot(slot));
    // Slots and connections part after 16: connections 17 and 18, on either side of RP, have no
    // resistance, so R[17] belongs to connection 19, from Saa to Kidney.
    case pk::R:
        return connection(kResistanceConnections[slot]);
    case pk::L:
        return connection(kInertialConnections[static_cast<std::size_t>(slot)]);
    case pk::InertiaCoef:
        return connection(kInertiaConnections[slot]);
    case pk::ViscosityCoef:
        return compartmentPlace(kViscousCompartments[slot]);
    // Valve settings are placed on the connection the valve sits on: valve 2 gives connection 6,
    // from LA to LV, and the words " the mitral valve".
    case pk::ValveTime:
    case pk::Incompetence:
        return valve(slot);
    case pk::Activate:
        return device(kDeviceCompartments[slot], std::string(" ") + kDeviceNames[slot]);
    // The meanings of the pump's speed and of the dialysis settings already name their device, so
    // no words are added.
    case pk::Speed:
        return device(RP, {});
    case pk::PAmpl:
    case pk::DialysisPeriod:
        return device(DialysisPump, {});
    // Frequency, Consistency, Weight and Height end up here. A new model kind without a case of
    // its own would be filed here as well.
    default: // the personal values
        return {ParameterPlace::Person, -1, {}};
    }
}

// Keeps the first character and lowers the rest, so that a compartment's name can open a sentence.
// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF.
std::string SentenceCase(const char* name) {
    std::string text = name;
    for (std::size_t i = 1; i < text.size(); ++i) {
        text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
    return text;
}

// Builds the name that FindParameterEntry later compares: "R[9]" for an array slot, plain
// "Frequency" for a single value.
std::string IndexedName(const ParameterKind& kind, int slot) {
    std::string name = kind.field;
    if (kind.count > 0) {
        name += '[' + std::to_string(slot) + ']';
    }
    return name;
}

// The vessels whose conductance grows with (V / VU)^2, so that VU divides.
bool DividesByUnstressedVolume(int slot) {
    switch (CompartmentOfElasticSlot(slot)) {
    case Paa:
    case Pc:
    case Saa:
    case Sc:
    case Hv:
    case Kidney:
    case SaaSvShunt:
        return true;
    default:
        return false;
    }
}

// Appends one entry per slot, or a single one when count is 0. The loop's upper bound also keeps
// the index into the defaults within the values the row gave.
void AddModelKind(std::vector<ParameterEntry>& table, const ParameterKind& kind) {
    for (int slot = 0; slot < (kind.count == 0 ? 1 : kind.count); ++slot) {
        Place place = ModelPlace(kind.kind, slot);
        // The -1 is the chamber index. Being negative it marks a model entry, and the readers and
        // EditedField choose the record by that sign.
        ParameterEntry entry{IndexedName(kind, slot),
                             &kind,
                             slot,
                             -1,
                             place.place,
                             place.index,
                             kind.meaning + place.words,
                             kind.defaults[static_cast<std::size_t>(slot)],
                             kind.limit};
        // Tightens only this entry's copy of the limit, so 0 is refused for these vessels while
        // the kind and its other slots still allow it. Whoever checks a value must therefore use
        // the entry's limit.
        if (kind.kind == pk::VU && DividesByUnstressedVolume(slot)) {
            entry.limit = hard_limit::kPositive;
        }
        table.push_back(std::move(entry));
    }
}

// Expands the 30 rows into 136 entries: 84 for the model's slots and 13 kinds for each of the four
// chambers. The order matters beyond this function, since ValuesOutsideLimits reports in it.
std::vector<ParameterEntry> BuildTable() {
    std::vector<ParameterEntry> table;
    // A device's switch heads the rows of its place in the tree, so the switches come
    // first; the other kinds follow in the order of their kind numbers.
    AddModelKind(table, KindOf(pk::Activate));
    for (int kind = 0; kind < pk::Count; ++kind) {
        // Activate was added above; without this test its three switches would appear twice.
        if (kind != pk::Activate && KindOf(kind).owner == ParameterOwner::Model) {
            AddModelKind(table, KindOf(kind));
        }
    }
    // The chamber number runs over RA, RV, LA and LV. It picks the default here and the record
    // later, so the macro's defaults, kChamberCompartments and the chamber arrays of the readers
    // must all keep this order.
    for (int chamber = 0; chamber < 4; ++chamber) {
        const std::string prefix =
            std::string(CompartmentShortNames[kChamberCompartments[chamber]]) + '.';
        const std::string owner =
            SentenceCase(CompartmentNames[kChamberCompartments[chamber]]) + ' ';
        for (int kind : pk::ChamberKinds) {
            const ParameterKind& k = KindOf(kind);
            // For chamber 3 and kChem this gives the name "LV.kChem" and the default 1.64e8, the
            // fourth value of that row.
            ParameterEntry entry{prefix + k.field,
                                 &k,
                                 0,
                                 chamber,
                                 ParameterPlace::Compartment,
                                 kChamberCompartments[chamber],
                                 owner + k.meaning,
                                 k.defaults[static_cast<std::size_t>(chamber)],
                                 k.limit};
            table.push_back(std::move(entry));
        }
    }
    return table;
}

} // namespace

// Returns a pointer into the patient itself, so the result must not outlive it, and writing
// through it skips all limit checks. FileOrder must list the chambers as RA, RV, LA, LV to match
// the chamber numbers.
ParameterField ParameterEntry::EditedField(PatientModel& patient) const {
    if (chamber < 0) {
        return FieldOf(patient.Model.Edited, kind->kind, slot);
    }
    return FieldOf(patient.FileOrder()[static_cast<std::size_t>(chamber)]->Edited, kind->kind);
}

namespace {

// Reads any entry as a double. An int32_t converts exactly, so whole numbers and switches can pass
// through the same checks as real values. For a chamber entry slot is 0, which reads the field
// itself.
double ValueIn(const ParameterEntry& entry, const ModelParameters& model,
               const ChamberParameters* const (&chambers)[4]) {
    const std::byte* record = entry.chamber < 0
                                  ? reinterpret_cast<const std::byte*>(&model)
                                  : reinterpret_cast<const std::byte*>(chambers[entry.chamber]);
    const std::byte* address = record + entry.kind->offset;
    const int slot = entry.slot;
    if (entry.kind->type == ParameterType::Real) {
        return reinterpret_cast<const double*>(address)[slot];
    }
    return reinterpret_cast<const int32_t*>(address)[slot];
}

} // namespace

// Works on a const patient, which EditedField cannot take. The array must stay in the order of the
// chamber numbers.
double ParameterEntry::EditedValue(const PatientModel& patient) const {
    const ChamberParameters* const chambers[4] = {&patient.RA.Edited, &patient.RV.Edited,
                                                  &patient.LA.Edited, &patient.LV.Edited};
    return ValueIn(*this, patient.Model.Edited, chambers);
}

// Applies the same offsets to the Active records, so the result may differ from EditedValue while
// an edit has not yet been taken over.
double ParameterEntry::ActiveValue(const PatientModel& patient) const {
    const CHeartChamber* const chambers[4] = {&patient.RA, &patient.RV, &patient.LA, &patient.LV};
    const std::byte* record = chamber < 0
                                  ? reinterpret_cast<const std::byte*>(&patient.Model.Active)
                                  : reinterpret_cast<const std::byte*>(&chambers[chamber]->Active);
    const std::byte* address = record + kind->offset;
    if (kind->type == ParameterType::Real) {
        return reinterpret_cast<const double*>(address)[slot];
    }
    return reinterpret_cast<const int32_t*>(address)[slot];
}

// Built on the first call and never changed afterwards, so pointers to its entries, such as the
// one in ParameterEdit, stay valid while the program runs. C++ makes the initialisation of a local
// static run once even when several threads call at the same time.
const std::vector<ParameterEntry>& ParameterTable() {
    static const std::vector<ParameterEntry> table = BuildTable();
    return table;
}

// Compares the whole name exactly, case included, and returns null when nothing matches: "R[9]" is
// found, "R[09]" is not.
const ParameterEntry* FindParameterEntry(std::string_view name) {
    for (const ParameterEntry& entry : ParameterTable()) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}
