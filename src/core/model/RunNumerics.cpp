/*
 * Converts valve schemes to names and back, and words the refusal of a step length out of range.
 */
#include "RunNumerics.h"

#include <cmath>
#include <cstdio>

const char* ValveSchemeName(ValveScheme scheme) {
    return scheme == ValveScheme::StepEnd ? "step-end" : "sealed";
}

std::optional<ValveScheme> ValveSchemeFromName(std::string_view name) {
    if (name == "sealed") {
        return ValveScheme::Sealed;
    }
    if (name == "step-end") {
        return ValveScheme::StepEnd;
    }
    return std::nullopt;
}

std::string StepLengthProblem(double step) {
    // A NaN step fails both comparisons, so it gets the message too; both bounds themselves are
    // accepted.
    if (step >= kShortestStepLength && step <= kLongestStepLength) {
        return {};
    }
    char text[160];
    std::snprintf(text, sizeof text, "the step must be %g to %g s, not %g", kShortestStepLength,
                  kLongestStepLength, step);
    return text;
}
