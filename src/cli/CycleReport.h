#pragma once
// What the batch runner reports of one completed heart cycle, and its three formats.

#include "CliOptions.h"
#include "model/PatientModel.h"

#include <cstdint>
#include <cstdio>
#include <memory>

struct CycleRecord {
    int cycle;     // counted from 1
    double start;  // CycleStartTime of the cycle, s
    int64_t steps; // steps the cycle took
    // The cycle gave numbers (CycleStayedFinite); when not, its extremes and indices are
    // reported as not a number, never as the values their trackers start from.
    bool finite;
    const PatientModel&
        patient; // extremes of the cycle, its indices, the state after its last step
};

class CycleReporter {
public:
    virtual ~CycleReporter() = default;
    virtual void Begin() {}
    virtual void Report(const CycleRecord& record) = 0;
};

std::unique_ptr<CycleReporter> MakeReporter(ReportFormat format, std::FILE* out);

// The summary columns of a cycle, as the table and CSV rows show them.
int SummaryColumnCount();
const char* SummaryTitle(int column);
const char* SummaryUnit(int column);
double SummaryValue(int column, const CycleRecord& record);
// One cycle as the JSONL report's object, without a line end.
void WriteCycleJson(std::FILE* out, const CycleRecord& record);

// 0.0075 mmHg per Pa, as the run's summaries show pressures.
inline constexpr double kMmHgPerPa = 0.0075;
