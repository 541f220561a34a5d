// Prints the exponential's table of 2^(j / 64) as the lines of hexadecimal constants
// that ModelExp.h holds. Run it on a machine whose long double has 64 significant bits
// (x86-64) to remake them.

#include "PowersOfTwoSeries.h"

#include <cstdio>
#include <limits>

int main() {
    if (std::numeric_limits<long double>::digits != 64) {
        std::fprintf(stderr,
                     "long double has %d significant bits here, not 64: the table "
                     "would not be the model's\n",
                     std::numeric_limits<long double>::digits);
        return 1;
    }
    const auto pairs = SumPowersOfTwoSeries();
    for (int j = 0; j < model_exp::kTableSize; ++j) {
        std::printf("    %a, %a, // 2^(%d/64)\n", pairs[2 * j], pairs[2 * j + 1], j);
    }
    return 0;
}
