/*
 * Finds where a parameter stands in the tree by walking a constant layout of roots, compartment
 * nodes and the connections under them. PlaceOf counts each position it passes, so the one table
 * gives both the grouping and the order numbers, and moving a line in it renumbers what follows.
 * Personal entries come before the walk, and entries the table does not list end up under "Other",
 * behind all the rest.
 */
#include "ParameterGroups.h"

#include "model/Topology.h"

#include <initializer_list>
#include <string_view>

using namespace compartment;

namespace {

namespace cn = connection;

struct InterfaceLayout {
    int connection;
    int from; // the compartment the interface is labelled with
};
// An initializer_list does not own its elements. They last here because the table is at namespace
// scope; a layout assembled from temporaries elsewhere would dangle.
struct GroupLayout {
    int compartment;
    std::initializer_list<InterfaceLayout> interfaces;
};
struct RootLayout {
    const char* label;
    std::initializer_list<GroupLayout> groups;
};

// The tree's roots and nodes, as the info bar shows them.
const RootLayout kTreeLayout[] = {
    {"Heart",
     {{RA, {{cn::Sv_RA, Sv}}},
      {RV, {{cn::RA_RV, RA}}},
      {LA, {{cn::PV_LA, PV}}},
      {LV, {{cn::LA_LV, LA}}}}},
    {"Pulmonary",
     {{Pa, {{cn::RV_Pa, RV}}},
      {Paa, {{cn::Pa_Paa, Pa}}},
      {Pc, {{cn::Paa_Pc, Paa}}},
      {PV, {{cn::Pc_PV, Pc}}}}},
    {"System",
     {{Ao, {{cn::LV_Ao, LV}, {cn::ORP_Ao, ORP}}},
      {Saa, {{cn::Ao_Saa, Ao}}},
      {Sc, {{cn::Saa_Sc, Saa}}},
      {Sv,
       {{cn::Sc_Sv, Sc},
        {cn::Hv_Sv, Hv},
        {cn::Kidney_Sv, Kidney},
        {cn::SaaSvShunt_Sv, SaaSvShunt},
        {cn::DialysisPump_Sv, DialysisPump}}}}},
    {"Head", {{Haa, {{cn::Ao_Haa, Ao}}}, {Hv, {{cn::Haa_Hv, Haa}}}}},
    {"Rotation Pump", {{IRP, {{cn::LV_IRP, LV}}}, {ORP, {{cn::IRP_RP, ORP}}}}},
    {"Dialysis",
     {{Kidney, {{cn::Saa_Kidney, Saa}}},
      {SaaSvShunt, {{cn::Saa_SaaSvShunt, Saa}}},
      {DialysisPump, {{cn::Saa_DialysisPump, Saa}}}}},
};

} // namespace

TreePlace PlaceOf(const ParameterEntry& entry) {
    if (entry.place == ParameterPlace::Person) {
        return {"Personal", "Personal", "", 0};
    }
    const bool inCompartment = entry.place == ParameterPlace::Compartment;
    const int index = entry.placeIndex;
    // Position 0 is the personal entries'. "Heart" is 1, its node RA 2, the connection Sv_RA under
    // it 3, and the node RV 4.
    int order = 1;
    for (const RootLayout& root : kTreeLayout) {
        // The pump's own rows (those of compartment RP) head its root.
        if (inCompartment && index == RP && std::string_view(root.label) == "Rotation Pump") {
            return {root.label, root.label, "", order};
        }
        ++order;
        for (const GroupLayout& group : root.groups) {
            if (inCompartment && index == group.compartment) {
                return {root.label, CompartmentNames[group.compartment], "", order};
            }
            ++order;
            for (const InterfaceLayout& in : group.interfaces) {
                // Compartments and connections are numbered separately, so the kind must be tested
                // too, or an index would match the wrong sort of row.
                if (!inCompartment && index == in.connection) {
                    return {root.label, CompartmentNames[group.compartment],
                            std::string("IF: ") + CompartmentNames[in.from], order};
                }
                ++order;
            }
        }
    }
    return {"Other", "Other", "", order};
}
