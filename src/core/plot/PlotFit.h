#pragma once
// Axis ranges that fit a graph window's curves: the extremes of the values shown, a small
// margin, and the ends rounded outward onto round numbers, so that a loop that left its
// axes after a change of the patient can be brought back with one command.

#include <optional>

// The smallest of 1, 2 and 5 times a power of ten that is at least `least` (> 0).
double RoundStep(double least);

struct ValueSpan {
    double min = 0;
    double max = 0;
};

// The span from lo to hi (display units, lo <= hi) widened by 5 % on each side, though not
// across zero from values half a margin or more away from it, and rounded outward to a multiple of
// a round step of about a twentieth of it. A flat span (lo == hi) is widened around its value
// first. None for values that are not finite.
std::optional<ValueSpan> FitSpan(double lo, double hi);

// The span from lo to hi (lo < hi) widened to `divisions` equal steps of 1, 1.5, 2, 2.5, 3,
// 4, 5, 6 or 8 times a power of ten, from a multiple of that step: the least such span that
// holds lo .. hi, so that an axis cut into that many divisions has every tick on a number
// of two significant digits at most.
// The span as it is for values that are not finite or fewer than one division.
ValueSpan RoundToDivisions(double lo, double hi, int divisions);
