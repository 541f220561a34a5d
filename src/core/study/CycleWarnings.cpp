#include "CycleWarnings.h"

#include "model/ParameterTable.h"

#include <cmath>
#include <cstdio>

namespace {

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::vector<CycleWarning> CycleWarnings(const PatientModel& patient,
                                        const MeasuredFlows& measured) {
    using namespace compartment;
    std::vector<CycleWarning> warnings;
    const CCirculationModel& model = patient.Model;
    const ModelState& state = model.State;
    for (int i = 0; i < kPhysiologicalCompartments; ++i) {
        if (state.Vmin[i] < 0) {
            warnings.push_back({std::string("volume ") + CompartmentShortNames[i],
                                std::string("the volume of the ") + CompartmentNames[i] +
                                    " went below zero (" + Number(state.Vmin[i] * 1e6) +
                                    " ml): its pressure and the indices built on it mean nothing"});
        }
    }
    // A device's compartments count while the device runs; the kidney always does.
    for (const int i : {IRP, ORP, Kidney, SaaSvShunt, DialysisPump}) {
        const bool runs = i == IRP || i == ORP ? model.PumpOn()
                          : i == SaaSvShunt    ? model.ShuntOn()
                          : i == DialysisPump  ? model.DialysisOn()
                                               : true;
        if (!runs || !(state.Vmin[i] < 0)) {
            continue;
        }
        std::string text = std::string("the volume of the ") + CompartmentNames[i] +
                           " went below zero (" + Number(state.Vmin[i] * 1e6) + " ml)";
        text += i == IRP ? ": the pump draws more than its inflow cannula brings, and the "
                           "inlet's pressure and the pump's head built on it mean nothing"
                         : ": its pressure and the flows built on it mean nothing";
        warnings.push_back({std::string("volume ") + CompartmentShortNames[i], std::move(text)});
    }
    if (model.PumpOn() && measured.samples > 0 && measured.Fmean[connection::IRP_RP] < 0) {
        warnings.push_back(
            {"pump backwards", "the rotary pump ran backwards over the cycle: its mean flow was " +
                                   Number(measured.Fmean[connection::IRP_RP]) +
                                   " l/min, from the aorta back into the left atrium"});
    }
    for (const ParameterEntry& entry : ParameterTable()) {
        const ParameterKind& kind = *entry.kind;
        if (std::isnan(kind.lowest) && std::isnan(kind.highest)) {
            continue;
        }
        // The pump's speed matters only while the pump runs.
        if (kind.kind == parameter_kind::Speed && !patient.Model.PumpOn()) {
            continue;
        }
        const double value = entry.ActiveValue(patient);
        const bool below = !std::isnan(kind.lowest) && value < kind.lowest;
        const bool above = !std::isnan(kind.highest) && value > kind.highest;
        if (!below && !above) {
            continue;
        }
        std::string text = entry.name + " = " + Number(value) + " " + entry.unit() +
                           " is outside the range its law is made for (";
        text += std::isnan(kind.highest) ? "from " + Number(kind.lowest)
                                         : Number(kind.lowest) + " to " + Number(kind.highest);
        text += ")";
        if (kind.kind == parameter_kind::Speed) {
            text += ": the pump gives no flow";
        }
        warnings.push_back({"range " + entry.name, std::move(text)});
    }
    return warnings;
}
