#pragma once
// The quantities a lesson's steps ask the student to predict, by the names the scenarios'
// targets use (EF.LV, ForwardCO, Pmean.LA, ...), their values for a patient after a whole
// heart cycle, and the direction a change moved them.

#include "model/PatientModel.h"
#include "run/MeasuredFlows.h"

#include <optional>
#include <string_view>
#include <vector>

// Every name LessonQuantityValue knows, in the order the scenarios' words list them.
const std::vector<std::string_view>& LessonQuantityNames();
bool IsLessonQuantity(std::string_view name);

// The value of the named quantity for a patient after a whole cycle and that cycle's
// measured flows, in the unit WordsOfQuantity gives (%, l/min, mmHg, ml, ml/beat);
// nothing for a name it does not know.
std::optional<double> LessonQuantityValue(std::string_view name, const PatientModel& patient,
                                          const MeasuredFlows& measured);

enum class LessonDirection { Down, Unchanged, Up };

// How a quantity moved from before to after: unchanged when the step is within 2 % of
// the value before, or within a small floor of its unit where the value is near zero
// (a backflow of 0.2 ml/beat, a pressure of 0.5 mmHg).
LessonDirection DirectionOfChange(std::string_view name, double before, double after);

// "down", "unchanged", "up".
std::string_view DirectionWord(LessonDirection direction);
