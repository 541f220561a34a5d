#pragma once
// The exponential's table of 2^(j / 64) computed as it was first made: a Taylor series
// of exp(j ln2 / 64) summed in long double, rounded to a double and the rounding error to
// another. With x86-64's 80-bit long double (64 significant bits) this gives the
// constants ModelExp.h holds; print_exp_table prints them from here and model_tests
// compare them.

#include "model/vector/ModelExp.h"

#include <array>

// high[j] at 2j, low[j] at 2j + 1, as in model_exp::kPowerPairs.
inline std::array<double, 2 * model_exp::kTableSize> SumPowersOfTwoSeries() {
    using model_exp::kTableSize;
    // Read at run time, so that the sums are the processor's long double arithmetic and
    // not the compiler's folding of it.
    volatile long double ln2 = 0.693147180559945309417232121458176568L;
    std::array<double, 2 * kTableSize> pairs{};
    for (int j = 0; j < kTableSize; ++j) {
        const long double y = ln2 * j / kTableSize;
        long double term = 1;
        long double sum = 1;
        for (int n = 1; n < 40; ++n) {
            term = term * y / n;
            sum += term;
        }
        pairs[2 * j] = static_cast<double>(sum);
        pairs[2 * j + 1] = static_cast<double>(sum - pairs[2 * j]);
    }
    return pairs;
}
