#include "ParameterSettings.h"

#include "model/ParameterNames.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

bool ParseFiniteNumber(const std::string& text, double& value) {
    if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

std::string WriteSettings(PatientModel& patient, const std::vector<ParameterSetting>& settings) {
    for (const ParameterSetting& setting : settings) {
        const ParameterLookup lookup = FindEditedParameter(patient, setting.name);
        if (!lookup.ok()) {
            return "--set " + lookup.error;
        }
        double value = 0;
        if (!ParseFiniteNumber(setting.value, value)) {
            return "--set " + setting.name + "=" + setting.value + ": \"" + setting.value +
                   "\" is not a number; give a finite decimal value such as 1.5e8";
        }
        if (lookup.target.integer != nullptr) {
            if (value != std::trunc(value) || value < std::numeric_limits<int32_t>::min() ||
                value > std::numeric_limits<int32_t>::max()) {
                return "--set " + setting.name + "=" + setting.value + ": \"" + setting.value +
                       "\" is not allowed; this parameter takes a whole number";
            }
            *lookup.target.integer = static_cast<int32_t>(value);
        } else {
            *lookup.target.real = value;
        }
    }
    return {};
}
