#pragma once
// The colour a new curve gets from the number of curves already in its window.

#include <cstdint>

// 0x00BBGGRR: 25 colours that each show by 3:1 or more on black and on white, over again
// from the 26th curve on.
uint32_t DefaultCurveColor(int curvesBefore);
