#include "LengthActivation.h"

#include <cmath>

double LengthActivation(double V, double n, double Vref) {
    if (!(V > 0)) {
        return 0;
    }
    const double x = V / Vref;
    // x^n exp(n (1 - x) / 5) in one exponential: exact 1 at x = 1.
    return std::exp(n * (std::log(x) + (1 - x) / 5));
}
