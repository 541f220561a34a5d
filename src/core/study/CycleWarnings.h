#pragma once
// Where a completed cycle left what the model can represent: a heart chamber's or
// vessel's volume below zero (its pressure law then has no meaning, and indices such as
// the ejection fraction pass 100 %), or a parameter the cycle ran with outside the range
// its law is made for (the pump's curve ends at 1000 and 3000 rot/min, outside which it
// gives no flow at all). The model runs on regardless; these say so.

#include "model/PatientModel.h"
#include "run/MeasuredFlows.h"

#include <array>
#include <string>
#include <vector>

struct CycleWarning {
    std::string key;  // the same for the same cause in every cycle ("volume RA", "range Speed")
    std::string text; // one line for the user, with this cycle's value
};

// The warnings of the cycle that has just ended (its extremes are in State, its means in
// measured): besides the above, a running device's compartment below zero volume (the
// pump's inlet drawn empty, most often; the dialysis pump's volume does not count, its
// pressure is imposed) and the rotary pump running backwards over the cycle. None for a sound
// cycle, which allocates nothing.
std::vector<CycleWarning> CycleWarnings(const PatientModel& patient, const MeasuredFlows& measured);

// The devices' part of those: their compartments' smallest volumes of the cycle, the
// pump's mean flow, with the devices switched as they ran. For a reader that has only the
// cycle's measurements (the program's window, which leaves the worker's state alone).
std::vector<CycleWarning> DeviceWarnings(const std::array<double, kCompartmentCount>& Vmin,
                                         const MeasuredFlows& measured, DevicesOn devices);
