#pragma once
// The values of a graph window's last whole sweep as a CSV table: a time plot as one time
// column and one column per curve, a phase plot as an x and a y column per curve; then the
// reference curves the same way, their headings starting with "Reference ". Each heading
// names the curve with its quantity and unit, the values in the units shown, each in the
// shortest decimals that read back as the same number.

#include "plot/SweepRecord.h"

#include <QString>

#include <cstdint>
#include <vector>

QString SweepCsv(const std::vector<CurveTrace>& traces, const std::vector<CurveTrace>& reference,
                 uint32_t xType, uint32_t yType);
