#pragma once
// The batch runner's report of each completed heart cycle, in its three formats.

#include "CliOptions.h"
#include "study/CycleRecord.h"

#include <cstdio>
#include <memory>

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
