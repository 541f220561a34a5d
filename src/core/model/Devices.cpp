/*
 * Evaluates the device laws from their arguments alone, keeping no state. Pump flow is
 * interpolated over speed between four curves, each quadratic in the pressure rise.
 */
#include "Devices.h"

#include <cmath>

double PumpFlowLitresPerMinute(int32_t speed, double p) {
    const double p2 = std::pow(p, 2.0);
    const double Q1 = 3.93601 - 0.04244 * p - 0.00475 * p2;
    const double Q2 = 0.22138 * p + 2.88553 - 0.00129 * p2;
    const double Q3 = 17.52295 - 0.06554 * p + 2e-05 * p2;
    const double Q4 = 0.09433 * p + 2.95202 - 0.00028 * p2;

    // Lagrange weights of the node speeds; taken in floating point, since the products
    // overflow 32-bit integers.
    const double n = speed;
    // Each weight is 1 at its own node and 0 at the others: n = 1000 gives -1000 * -1500 * -2000 *
    // -3.33e-10 = 1, so Q = Q1.
    const double w1 = (n - 2000) * (n - 2500) * (n - 3000) * -3.3333333333333337e-10;
    const double w2 = (n - 1000) * (n - 2500) * (n - 3000) * 2e-09;
    const double w3 = (n - 1000) * (n - 2000) * (n - 3000) * -2.666666666666667e-09;
    const double w4 = (n - 1000) * (n - 2000) * (n - 2500) * 1e-09;

    double Q = 0;
    Q += w1 * Q1;
    Q += w2 * Q2;
    Q += w3 * Q3;
    Q += w4 * Q4;
    return Q;
}

double PumpFlow(int32_t speed, double pressureRise) {
    if (speed < 1000 || speed > 3000) {
        return 0;
    }
    const double p = pressureRise * 0.007500000286102306;
    return PumpFlowLitresPerMinute(speed, p) * 1.6666666666666667e-05;
}

double DialysisPressure(double totalTime, double period, double amplitudeMmHg) {
    // Squaring the sine halves its cycle, so the pressure repeats once per period, peaking at
    // period / 2.
    return std::pow(std::sin(totalTime * (3.1415927410125732 / period)), 2.0) * amplitudeMmHg *
           133.3333282470703;
}
