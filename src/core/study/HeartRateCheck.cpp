/*
 * Refuses a patient whose cycle would never end or would overrun the step counters, and says why
 * in one line.
 */
#include "HeartRateCheck.h"

#include "model/RunPass.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

// Covers the lowest rate at kRunStepLength; CheckHeartRate repeats the sum for the patient's own
// step.
static_assert(60 / (kLowestHeartRate * kRunStepLength) + 3 < std::numeric_limits<int32_t>::max(),
              "the longest cycle fits the step counters");

std::string CheckHeartRate(const PatientModel& patient) {
    const double rate = patient.Model.Active.Frequency;
    // A negated >= so that a rate that is not a number is refused too.
    if (!(rate >= kLowestHeartRate && std::isfinite(rate))) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", rate);
        return std::string("the heart rate (Frequency) is ") + text +
               "; a patient runs only with a finite heart rate of at least 0.001 beats per "
               "minute";
    }
    // A shorter step than the default takes more steps for a cycle; its counters hold
    // fewer than 2^31.
    const double step = patient.Numerics.step;
    const double steps = CCirculationModel::CycleLengthAt(rate) / step + 3;
    // A step of zero makes the count infinite, which is refused here as well.
    if (!(steps < std::numeric_limits<int32_t>::max())) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the heart rate (Frequency) of %g per minute takes more than 2^31 steps "
                      "of %g s for a cycle",
                      rate, step);
        return text;
    }
    return {};
}
