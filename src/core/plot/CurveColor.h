#pragma once
// The colour a new curve gets from the number of curves already in its window.

#include <cstdint>

// 0x00BBGGRR; black from the 26th curve on.
uint32_t DefaultCurveColor(int curvesBefore);
