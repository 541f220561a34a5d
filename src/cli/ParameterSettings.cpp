/*
 * Looks up each setting by name, parses its value and stores it through the integer or real
 * pointer the lookup gives. Settings are applied in order, so a later one for the same name wins.
 * The first bad one ends the loop with its message, and those before it stay written.
 */
#include "ParameterSettings.h"

#include "model/ParameterNames.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

std::string WriteSettings(PatientModel& patient, const std::vector<ParameterSetting>& settings) {
    for (const ParameterSetting& setting : settings) {
        // No name is that long; the message echoes a readable part of it.
        if (setting.name.size() > kEchoMost) {
            return "--set: unknown parameter " + Echoed(setting.name) + "; see quorvan-sim --help";
        }
        const std::string echo = "--set " + setting.name + ": " + Echoed(setting.value);
        const ParameterLookup lookup = FindEditedParameter(patient, setting.name);
        if (!lookup.ok()) {
            return "--set " + lookup.error;
        }
        double value = 0;
        if (!ParseFiniteNumber(setting.value, value)) {
            return echo + " is not a number; give a finite decimal value such as 1.5e8";
        }
        if (lookup.target.integer != nullptr) {
            // A whole number too large to hold is out of range, not a fraction.
            if (value < std::numeric_limits<int32_t>::min() ||
                value > std::numeric_limits<int32_t>::max()) {
                return echo + " is out of range; this parameter takes a whole number from " +
                       std::to_string(std::numeric_limits<int32_t>::min()) + " to " +
                       std::to_string(std::numeric_limits<int32_t>::max());
            }
            // The range test comes first, so the cast below is reached only by whole numbers that
            // fit: 3e9 is out of range, 2.5 is refused here, and 2.0 is stored as 2.
            if (value != std::trunc(value)) {
                return echo + " is not allowed; this parameter takes a whole number";
            }
            *lookup.target.integer = static_cast<int32_t>(value);
        } else {
            *lookup.target.real = value;
        }
    }
    return {};
}
