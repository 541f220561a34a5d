#include "LengthActivation.h"

#include <cmath>

double LengthActivation(double V, double n, double Vref) {
    if (!(V > 0)) {
        return 0;
    }
    const double x = V / Vref;
    // The exponent the lessons use without a logarithm; any other in one exponential.
    // Both are exactly 1 at x = 1.
    if (n == 1) {
        return x * std::exp((1 - x) / 5);
    }
    return std::exp(n * (std::log(x) + (1 - x) / 5));
}
