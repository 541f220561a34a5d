#pragma once
// What a scenario's targets say, in words for a student: "Ejection fraction 20 to 35 %",
// "Mean LA pressure at least 15 mmHg", "Forward output at most 80 % of heart failure's".
// A quantity bounded from both sides is one line.

#include "Scenario.h"

#include <string>
#include <string_view>
#include <vector>

// The quantity's name in words and its unit ("" when it has none); the quantity as
// written where it is not one the scenarios know.
struct QuantityWords {
    std::string name;
    std::string unit;
};
QuantityWords WordsOfQuantity(std::string_view quantity);

// One line per quantity (and scenario it is relative to), in the order of their first
// target.
std::vector<std::string> TargetsInWords(const std::vector<ScenarioTarget>& targets);
