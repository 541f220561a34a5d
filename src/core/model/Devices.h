#pragma once
// The laws of the rotation pump, the cannulas and the dialysis pump.

#include <cstdint>

// Pump characteristic: flow in m3/s at speed n (rot/min) against a pressure rise in Pa;
// a cubic through four measured curves, 0 outside 1000..3000 rot/min.
double PumpFlow(int32_t speed, double pressureRise);

// The pump's flow in l/min at speed n and a pressure rise p in mmHg, inside 1000..3000.
double PumpFlowLitresPerMinute(int32_t speed, double p);

// dF/dt of a cannula or return line: inertance, linear resistance and a Bernoulli loss
// that is subtracted whatever the sign of the flow.
inline double CannulaRate(double pressureDrop, double F, double consistency, double area, double R,
                          double L) {
    return (pressureDrop - F * (consistency * F / (area * area * 2) + R)) / L;
}

// Source pressure in Pa of the dialysis pump at a total simulated time.
double DialysisPressure(double totalTime, double period, double amplitudeMmHg);
