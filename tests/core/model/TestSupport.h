#pragma once
// Helpers shared by the model tests: running whole cycles and comparing within a few
// units in the last place.

#include "model/RunPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

inline constexpr double kMmHgPerPa = 0.0075;

// Steps until the cycle in progress has ended; returns the passes it took.
inline int RunCycle(PatientModel& patient, bool computeIndices = false) {
    int passes = 0;
    do {
        ++passes;
    } while (!RunModelPass(patient, computeIndices).cycleEnded);
    return passes;
}

inline int64_t UlpDistance(double a, double b) {
    int64_t ia;
    int64_t ib;
    std::memcpy(&ia, &a, sizeof ia);
    std::memcpy(&ib, &b, sizeof ib);
    ia = ia < 0 ? INT64_MIN - ia : ia;
    ib = ib < 0 ? INT64_MIN - ib : ib;
    return ia > ib ? ia - ib : ib - ia;
}

#define EXPECT_WITHIN_ULP(actual, expected, ulps)                                                  \
    EXPECT_LE(UlpDistance((actual), (expected)), (ulps))                                           \
        << #actual " = " << (actual) << " vs " << (expected)
