// The parameter table: its names are the names the lookup takes, each entry reaches its
// own field of the built-in patient and holds that patient's value, and the tree places
// and meanings are filled in.

#include "model/ParameterTable.h"
#include "model/ParameterNames.h"
#include "model/PatientModel.h"
#include "model/Topology.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

// Every name the lookup accepts, built from the records' fields and the chambers rather
// than from the table.
std::set<std::string> AcceptedNames() {
    std::set<std::string> names;
    // Built without reading ParameterTable, so that the comparison with the table below tests
    // something.
    for (const ParameterKind& kind : ParameterKinds) {
        // A chamber kind gives four names, one for each chamber, such as LV.kChem.
        if (kind.owner == ParameterOwner::Chamber) {
            for (const char* chamber : {"RA", "RV", "LA", "LV"}) {
                names.insert(std::string(chamber) + "." + kind.field);
            }
        } else if (kind.count == 0) {
            // A count of 0 marks a single value whose name takes no index, such as Speed.
            names.insert(kind.field);
        } else {
            // A count of n gives the indices 0 to n - 1; R with its 23 elements ends at R[22].
            for (int i = 0; i < kind.count; ++i) {
                names.insert(std::string(kind.field) + "[" + std::to_string(i) + "]");
            }
        }
    }
    return names;
}

// Exactly one of the two pointers is set; an integer is widened so that it compares with the
// entry's default, whatever the kind.
double ValueAt(const ParameterField& field) {
    return field.real != nullptr ? *field.real : *field.integer;
}

} // namespace

TEST(ParameterTable, HoldsExactlyTheNamesTheLookupTakes) {
    std::set<std::string> tableNames;
    for (const ParameterEntry& entry : ParameterTable()) {
        // A set drops duplicates silently, so the result of insert is checked: comparing the two
        // sets alone would not notice a name listed twice.
        EXPECT_TRUE(tableNames.insert(entry.name).second) << entry.name << " twice";
    }
    EXPECT_EQ(tableNames, AcceptedNames());
    // 84 names belong to the circulation and 13 to each of the four chambers, 136 in all. Adding
    // or removing a parameter means changing this sum.
    EXPECT_EQ(ParameterTable().size(), 84u + 4 * 13);
}

// Reaches each field in two ways, by name through the lookup and directly through the entry, and
// requires the same address from both.
TEST(ParameterTable, EachEntryReachesItsOwnFieldAndHoldsTheBuiltInValue) {
    PatientModel patient;
    std::set<const void*> fields;
    for (const ParameterEntry& entry : ParameterTable()) {
        const ParameterLookup lookup = FindEditedParameter(patient, entry.name);
        ASSERT_TRUE(lookup.ok()) << lookup.error;
        EXPECT_EQ(lookup.entry, &entry);
        const ParameterField field = entry.EditedField(patient);
        ASSERT_TRUE(field) << entry.name;
        EXPECT_EQ(lookup.target.real, field.real);
        EXPECT_EQ(lookup.target.integer, field.integer);
        // Real and integer fields go into one set of untyped addresses. Two entries with the same
        // address would mean that editing one parameter changes another.
        const void* address = field.real != nullptr ? static_cast<const void*>(field.real)
                                                    : static_cast<const void*>(field.integer);
        EXPECT_TRUE(fields.insert(address).second) << entry.name << " shares a field";
        EXPECT_EQ(ValueAt(field), entry.defaultValue) << entry.name;
        // The integer pointer must be set exactly when the kind is not Real, since readers of a
        // field choose the pointer by testing for null.
        EXPECT_EQ(field.integer != nullptr, entry.kind->type != ParameterType::Real);
    }
}

// The index is read as a number and not compared as text, so R[09] finds the entry named R[9]. An
// index past the end, R[23], gives a null entry and a failed lookup.
TEST(ParameterTable, NamesResolveToTheirEntryWhateverTheIndexIsWritten) {
    PatientModel patient;
    const ParameterLookup padded = FindEditedParameter(patient, "R[09]");
    ASSERT_TRUE(padded.ok());
    EXPECT_EQ(padded.entry, FindParameterEntry("R[9]"));
    EXPECT_EQ(padded.target.real, &patient.Model.Edited.R[9]);
    const ParameterLookup chamber = FindEditedParameter(patient, "LV.kChem");
    ASSERT_TRUE(chamber.ok());
    EXPECT_EQ(chamber.target.real, &patient.LV.Edited.kChem);
    EXPECT_EQ(FindParameterEntry("R[23]"), nullptr);
    EXPECT_FALSE(FindEditedParameter(patient, "R[23]").ok());
}

TEST(ParameterTable, EntriesSayWhatTheyAreAndWhereTheTreeShowsThem) {
    const ParameterEntry* kChem = FindParameterEntry("LV.kChem");
    ASSERT_NE(kChem, nullptr);
    EXPECT_STREQ(kChem->label(), "kChem [Js/kmol]");
    EXPECT_EQ(kChem->meaning,
              "Left ventricle contractility: active wall stress per unit of intracellular calcium");
    EXPECT_EQ(kChem->defaultValue, 1.64e8);
    EXPECT_EQ(kChem->place, ParameterPlace::Compartment);
    EXPECT_EQ(kChem->placeIndex, compartment::LV);

    const ParameterEntry* speed = FindParameterEntry("Speed");
    // These bounds are narrower than what an edit accepts: EditParameter takes a Speed of -5.
    EXPECT_EQ(speed->kind->lowest, 1000);
    EXPECT_EQ(speed->kind->highest, 3000);
    const ParameterEntry* rate = FindParameterEntry("Frequency");
    EXPECT_EQ(rate->kind->lowest, kLowestHeartRate);
    // NaN never compares equal, so the missing upper bound has to be tested with isnan.
    EXPECT_TRUE(std::isnan(rate->kind->highest));
    EXPECT_STREQ(rate->unit(), "1/min");
    // The kidney's outflow is R[18], on connection 20 into the systemic veins.
    EXPECT_EQ(FindParameterEntry("R[18]")->place, ParameterPlace::Connection);
    // The index in a name and the place index are different numberings: resistance 18 sits on
    // connection 20.
    EXPECT_EQ(FindParameterEntry("R[18]")->placeIndex, connection::Kidney_Sv);
    // The pump's speed belongs to the pump itself, the dialysis period to its pump.
    EXPECT_EQ(FindParameterEntry("Speed")->placeIndex, compartment::RP);
    EXPECT_EQ(FindParameterEntry("DialysisPeriod")->placeIndex, compartment::DialysisPump);
    EXPECT_EQ(FindParameterEntry("R[18]")->meaning,
              "Flow resistance from the Kidney to the Systemic Veins");
    for (const ParameterEntry& entry : ParameterTable()) {
        EXPECT_FALSE(entry.meaning.empty()) << entry.name;
        // A negative place index goes with Person and with no other place, so check the place
        // before using the index on an array.
        EXPECT_EQ(entry.placeIndex < 0, entry.place == ParameterPlace::Person) << entry.name;
    }
}

// Gives each editable field its own value, 100 plus its kind, so that a skipped field and two
// swapped fields both show.
TEST(ParameterTable, ChamberCopyTakesEveryEditableFieldAndNothingElse) {
    ChamberParameters source;
    for (int kind : parameter_kind::ChamberKinds) {
        *FieldOf(source, kind).real = 100 + kind;
    }
    // These four are not among the editable kinds. The source holds -1 and a new target 0, so a
    // copy of the whole record would be caught below.
    source.Cm = source.StimStart = source.StimDuration = source.ENa = -1;
    ChamberParameters target;
    CHeartChamber::CopyEditableFields(source, target);
    for (int kind : parameter_kind::ChamberKinds) {
        EXPECT_EQ(ChamberValue(target, kind), 100 + kind);
    }
    EXPECT_EQ(target.Cm, 0);
    EXPECT_EQ(target.StimStart, 0);
    EXPECT_EQ(target.StimDuration, 0);
    EXPECT_EQ(target.ENa, 0);
}
