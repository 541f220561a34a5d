#pragma once
// quorvan-sim --list-parameters: one row per parameter of the parameter table (name,
// label, meaning, unit, the built-in patient's value, the range of the model's laws), in
// the report formats. The names are exactly those --set takes.

#include "CliOptions.h"

#include <cstdio>

void WriteParameterListing(std::FILE* out, ReportFormat format);
