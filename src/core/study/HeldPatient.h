#pragma once
// A patient whose worker holds it paused, measured or settled on another thread. The
// worker stops at the top of any pass, inside a cycle; a settling and a measurement
// begin at a cycle end.

#include "model/PatientModel.h"
#include "run/MeasuredFlows.h"

// Runs the rest of the cycle the patient is in, as the worker's passes would, so that it
// stands at a cycle end; nothing when it already does (a patient that never ran too).
void FinishCycle(PatientModel& patient);

struct MeasuredCycle {
    MeasuredFlows measured;
    bool finite = false;
};

// One whole cycle from a cycle end. Afterwards the patient's indices and extremes are that
// cycle's; returned are its measured flows and whether it stayed finite.
MeasuredCycle MeasureWholeCycle(PatientModel& patient);
