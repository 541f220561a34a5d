#pragma once
// What the batch runner reports of one completed heart cycle, and its three formats.

#include "CliOptions.h"
#include "model/PatientModel.h"

#include <cstdio>
#include <memory>

struct CycleRecord {
    int cycle;    // counted from 1
    double start; // CycleStartTime of the cycle, s
    int steps;    // steps the cycle took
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

// 0.0075 mmHg per Pa, as the run's summaries show pressures.
inline constexpr double kMmHgPerPa = 0.0075;
