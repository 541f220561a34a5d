#pragma once
// The rows of a study: one per point, with the point's index and values, how its run
// ended, how it was integrated, and the report of its last cycle as a run alone reports it.

#include "CliOptions.h"
#include "CycleReport.h"
#include "study/StudyPoint.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct StudyRow {
    uint64_t point = 0;
    std::vector<double> values; // one per axis
    PointOutcome outcome;
    bool untilSettled = false;
    RunNumerics numerics;              // how the point was integrated
    const CycleRecord* last = nullptr; // the last cycle run; none when nothing ran
    // The table's width of each value column (TableValueWidths); none: the narrowest.
    const std::vector<int>* valueWidths = nullptr;
};

// The width of each value column of the table: enough for the longest value of its axis
// as the table prints it.
std::vector<int> TableValueWidths(const std::vector<SweepAxis>& axes);

// "ok", "warning" (a cycle left what the model can represent), "not settled", "not
// finite" or "refused".
const char* StudyStatus(const StudyRow& row);

// How the study's points were integrated, for the table's and CSV's valves column: the
// valve scheme ("sealed", "step-end"), and the step where it is not the default
// ("sealed, step 1.5e-05 s").
std::string StudyValvesText(const RunNumerics& numerics);

// The header lines of the format (none for jsonl); the numerics are every row's.
void WriteStudyHeader(std::FILE* out, ReportFormat format, const std::vector<SweepAxis>& axes,
                      const RunNumerics& numerics);
// One row, with its line end.
void WriteStudyRow(std::FILE* out, ReportFormat format, const std::vector<SweepAxis>& axes,
                   const StudyRow& row);
// The row as text, for a thread that may not write to the report itself.
std::string StudyRowText(ReportFormat format, const std::vector<SweepAxis>& axes,
                         const StudyRow& row);
