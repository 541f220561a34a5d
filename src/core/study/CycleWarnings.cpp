/*
 * Compares a finished cycle with the limits of the model's laws and puts each breach into words
 * for the user. CycleWarnings goes through the smallest volumes of the physiological compartments,
 * adds what DeviceWarnings finds, then holds the patient's active parameter values against the
 * ranges in the parameter table. DeviceWarnings needs no patient, so it also serves a caller that
 * has just the measurements. Keys are built from names alone and texts carry the numbers, so a
 * cause keeps its key from cycle to cycle.
 */
#include "CycleWarnings.h"

#include "model/ParameterTable.h"

#include <cmath>
#include <cstdio>

namespace {

// %g gives up to six significant digits, which 32 characters hold with sign and exponent.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::vector<CycleWarning> DeviceWarnings(const std::array<double, kCompartmentCount>& Vmin,
                                         const MeasuredFlows& measured, DevicesOn devices) {
    using namespace compartment;
    std::vector<CycleWarning> warnings;
    // A device's compartments count while the device runs; the kidney always does. Not
    // the dialysis pump: a pressure source, whose volume (what the circuit has drawn less
    // what it has returned since the start) enters none of the laws.
    for (const int i : {IRP, ORP, Kidney, SaaSvShunt}) {
        const bool runs = i == IRP || i == ORP ? devices.pump
                          : i == SaaSvShunt    ? devices.shunt
                                               : true;
        // Negated so that a volume that is not a number gives no warning here; exactly zero gives
        // none either.
        if (!runs || !(Vmin[i] < 0)) {
            continue;
        }
        // Volumes are kept in m3 and shown in ml: -2e-6 becomes "-2 ml".
        std::string text = std::string("the volume of the ") + CompartmentNames[i] +
                           " went below zero (" + Number(Vmin[i] * 1e6) + " ml)";
        text += i == IRP ? ": the pump draws more than its inflow cannula brings, and the "
                           "inlet's pressure and the pump's head built on it mean nothing"
                         : ": its pressure and the flows built on it mean nothing";
        warnings.push_back({std::string("volume ") + CompartmentShortNames[i], std::move(text)});
    }
    // Without samples the mean flow says nothing, so the count is looked at first.
    if (devices.pump && measured.samples > 0 && measured.Fmean[connection::IRP_RP] < 0) {
        warnings.push_back(
            {"pump backwards", "the rotary pump ran backwards over the cycle: its mean flow was " +
                                   Number(measured.Fmean[connection::IRP_RP]) +
                                   " l/min, from the aorta back into the left atrium"});
    }
    return warnings;
}

std::vector<CycleWarning> CycleWarnings(const PatientModel& patient,
                                        const MeasuredFlows& measured) {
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
    const std::vector<CycleWarning> devices =
        DeviceWarnings(state.Vmin, measured, {model.PumpOn(), model.ShuntOn(), model.DialysisOn()});
    warnings.insert(warnings.end(), devices.begin(), devices.end());
    for (const ParameterEntry& entry : ParameterTable()) {
        const ParameterKind& kind = *entry.kind;
        // A bound that is not a number stands for no bound; with neither there is nothing to hold
        // the value against.
        if (std::isnan(kind.lowest) && std::isnan(kind.highest)) {
            continue;
        }
        // The pump's speed matters only while the pump runs.
        if (kind.kind == parameter_kind::Speed && !patient.Model.PumpOn()) {
            continue;
        }
        const double value = entry.ActiveValue(patient);
        // Both comparisons are strict, so a value equal to a bound is inside its range. A value
        // that is not a number fails both and gives no warning.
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
