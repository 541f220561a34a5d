#pragma once
// The reference curves a lesson's window compares the live ones with, computed from a
// library scenario: the beat the student's patient is measured against.

#include "Lesson.h"
#include "Scenario.h"
#include "plot/SweepRecord.h"

#include <string>
#include <vector>

// The window's curves for the scenario's settled patient (settled as the scenario says,
// accelerated), in model units: one heart cycle, or on a time axis of timeAxisSeconds the
// whole beats it holds, sampled at about every millisecond; never more points a trace than
// a lesson file keeps (an axis longer than that many milliseconds gets the whole beats that
// fit). Empty, with error saying why, where the scenario does not settle or cannot be
// applied.
std::vector<CurveTrace> ScenarioReferenceTraces(const Scenario& scenario,
                                                const LessonWindow& window, double timeAxisSeconds,
                                                std::string& error);
