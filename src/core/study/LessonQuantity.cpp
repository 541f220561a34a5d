/*
 * Keeps one table of named heart and circulation quantities, each with a function that reads its
 * value from a patient model or its measured flows and the smallest change that counts. Name
 * lookup, listing, evaluation and the up, down or unchanged verdict all go through that table, so
 * a new row reaches them all. Nothing here changes the patient or the measurements, and callers
 * pass values already in the quantity's own unit when they ask for a direction.
 */
#include "LessonQuantity.h"

#include "model/Topology.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace compartment;

namespace {

// As the runner's reports and the info bar show pressures and volumes.
constexpr double kMmHgPerPa = 0.0075;
constexpr double kMlPerM3 = 1e6;

struct Quantity {
    std::string_view name;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    double (*value)(const PatientModel&, const MeasuredFlows&);
    double floor; // a change this small, in the quantity's unit, is no change
};

using P = const PatientModel&;
using M = const MeasuredFlows&;

// The valves' slots of MeasuredFlows' backward flows.
constexpr int kTricuspid = 0, kPulmonary = 1, kMitral = 2, kAortic = 3;

// Names must be unique, since lookup stops at the first match. The array size must equal the
// number of rows: a spare slot would have an empty name and a null function, which a lookup of ""
// would find and call.
const std::array<Quantity, 25> kQuantities = {{
    {"HR", [](P p, M) { return p.Model.Active.Frequency; }, 0.5},
    {"EF.LV", [](P p, M) { return p.Model.Indices.EF[LV]; }, 0.5},
    {"EF.RV", [](P p, M) { return p.Model.Indices.EF[RV]; }, 0.5},
    {"EDV.LV", [](P p, M) { return p.Model.State.Vmax[LV] * kMlPerM3; }, 1},
    {"EDV.RV", [](P p, M) { return p.Model.State.Vmax[RV] * kMlPerM3; }, 1},
    {"ESV.LV", [](P p, M) { return p.Model.State.Vmin[LV] * kMlPerM3; }, 1},
    {"SV.LV", [](P p, M) { return p.Model.Indices.SV[LV]; }, 1},
    {"CO.LV", [](P p, M) { return p.Model.Indices.CO[LV]; }, 0.05},
    {"Ppeak.LV", [](P p, M) { return p.Model.State.Pmax[LV] * kMmHgPerPa; }, 0.5},
    {"Psys.Ao", [](P p, M) { return p.Model.State.Pmax[Ao] * kMmHgPerPa; }, 0.5},
    {"Pdia.Ao", [](P p, M) { return p.Model.State.Pmin[Ao] * kMmHgPerPa; }, 0.5},
    {"PP.Ao",
     [](P p, M) {
         return p.Model.State.Pmax[Ao] * kMmHgPerPa - p.Model.State.Pmin[Ao] * kMmHgPerPa;
     },
     0.5},
    {"Pmean.Ao", [](P, M m) { return m.Pmean[Ao]; }, 0.5},
    {"Pmean.LA", [](P, M m) { return m.Pmean[LA]; }, 0.5},
    {"Pmean.RA", [](P, M m) { return m.Pmean[RA]; }, 0.5},
    {"Pmean.Pa", [](P, M m) { return m.Pmean[Pa]; }, 0.5},
    {"Backward.Tricuspid", [](P, M m) { return m.backward[kTricuspid]; }, 0.5},
    {"Backward.Pulmonary", [](P, M m) { return m.backward[kPulmonary]; }, 0.5},
    {"Backward.Mitral", [](P, M m) { return m.backward[kMitral]; }, 0.5},
    {"Backward.Aortic", [](P, M m) { return m.backward[kAortic]; }, 0.5},
    {"ForwardCO", [](P, M m) { return m.forwardCO; }, 0.05},
    // The blood the aorta passes on per beat, the pump's included.
    {"ForwardSV", [](P p, M m) { return m.forwardCO * 1000 / p.Model.Active.Frequency; }, 1},
    // What the left ventricle itself ejected through its aortic valve and kept there.
    {"ForwardSV.LV", [](P, M m) { return m.forwardSV[1]; }, 1},
    {"PumpFlow", [](P, M m) { return m.Fmean[connection::LV_IRP]; }, 0.05},
    {"CircuitFlow", [](P, M m) { return m.Fmean[connection::Saa_DialysisPump]; }, 0.05},
}};

const Quantity* Find(std::string_view name) {
    for (const Quantity& quantity : kQuantities) {
        if (quantity.name == name) {
            return &quantity;
        }
    }
    return nullptr;
}

} // namespace

// Built once, on the first call, in table order. The views point at string literals, so they stay
// valid for the whole run.
const std::vector<std::string_view>& LessonQuantityNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all;
        for (const Quantity& quantity : kQuantities) {
            all.push_back(quantity.name);
        }
        return all;
    }();
    return names;
}

bool IsLessonQuantity(std::string_view name) {
    return Find(name) != nullptr;
}

// An unknown name gives nothing, which keeps it distinct from a quantity whose value is 0.
std::optional<double> LessonQuantityValue(std::string_view name, const PatientModel& patient,
                                          const MeasuredFlows& measured) {
    const Quantity* quantity = Find(name);
    if (quantity == nullptr) {
        return std::nullopt;
    }
    return quantity->value(patient, measured);
}

LessonDirection DirectionOfChange(std::string_view name, double before, double after) {
    constexpr double kRelative = 0.02;
    const Quantity* quantity = Find(name);
    const double floor = quantity != nullptr ? quantity->floor : 0;
    // The larger of 2% of the starting value and the floor decides, and a change exactly at the
    // limit is still unchanged. For EF.LV from 60 the limit is 1.2, so 61 is unchanged and 62 is
    // up; for Pmean.LA from 8, 2% is only 0.16 and the floor of 0.5 applies. From 0 the floor
    // alone decides; an unknown name has only the 2%.
    if (std::fabs(after - before) <= std::max(kRelative * std::fabs(before), floor)) {
        return LessonDirection::Unchanged;
    }
    return after > before ? LessonDirection::Up : LessonDirection::Down;
}

std::string_view DirectionWord(LessonDirection direction) {
    switch (direction) {
    case LessonDirection::Down:
        return "down";
    case LessonDirection::Unchanged:
        return "unchanged";
    // Up shares the default so that every path returns a word; a new direction would also read
    // "up" until it gets its own case.
    default:
        return "up";
    }
}
