/*
 * Applies settings to a patient in the order given and stops at the first refusal. Each value is
 * parsed here, then handed to EditParameter, whose fault and limit shape the message. Settings
 * before the refused one have already been applied, so after an error the patient may be partly
 * changed.
 */
#include "ParameterSettings.h"

std::string WriteSettings(PatientModel& patient, const std::vector<ParameterSetting>& settings,
                          EditFault* fault) {
    EditFault ignored = EditFault::None;
    // Binds to a local when the caller passed no fault, so the loop can set it without testing for
    // null.
    EditFault& why = fault != nullptr ? *fault : ignored;
    why = EditFault::None;
    for (const ParameterSetting& setting : settings) {
        // No name is that long; the message echoes a readable part of it.
        if (setting.name.size() > kEchoMost) {
            why = EditFault::UnknownName;
            return "--set: unknown parameter " + Echoed(setting.name) + "; see quorvan-sim --help";
        }
        const std::string echo = "--set " + setting.name + ": " + Echoed(setting.value);
        double value = 0;
        if (!ParseFiniteNumber(setting.value, value)) {
            // The name is looked up even though the value is bad, so that a setting wrong in both
            // is reported as an unknown name.
            const ParameterLookup lookup = FindEditedParameter(patient, setting.name);
            why = lookup.ok() ? EditFault::NotFinite : EditFault::UnknownName;
            return lookup.ok()
                       ? echo + " is not a number; give a finite decimal value such as 1.5e8"
                       : "--set " + lookup.error;
        }
        const ParameterEdit edit = EditParameter(patient, setting.name, value);
        why = edit.fault;
        // The wording depends on the limit text being exactly "a whole number"; if EditParameter
        // phrased it differently, fractions would be reported as out of range.
        if (edit.fault == EditFault::NotWhole) {
            // A whole number too large to hold is out of range, not a fraction.
            return echo +
                   (edit.limit == "a whole number" ? " is not allowed; this parameter takes "
                                                   : " is out of range; this parameter takes ") +
                   edit.limit;
        }
        if (!edit.ok()) {
            return "--set " + edit.message;
        }
    }
    return {};
}
