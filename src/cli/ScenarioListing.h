#pragma once
// quorvan-sim --list-scenarios: the scenario library, one row per scenario (name, title,
// text, settings, targets), in the report formats.

#include "CliOptions.h"
#include "study/Scenario.h"

#include <cstdio>
#include <vector>

void WriteScenarioListing(std::FILE* out, ReportFormat format,
                          const std::vector<Scenario>& scenarios);
