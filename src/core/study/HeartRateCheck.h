#pragma once
// Whether a patient can be run at all: a heart rate that never ends a cycle cannot.

#include "model/ParameterTable.h" // kLowestHeartRate, the heart rate's working range
#include "model/PatientModel.h"

#include <string>

// Empty when the patient's active heart rate is a finite number of at least
// kLowestHeartRate beats per minute; otherwise why the patient cannot be run (a heart
// rate of 0 or not a number gives a cycle that never ends).
std::string CheckHeartRate(const PatientModel& patient);
