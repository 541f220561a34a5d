#include "model/RunPass.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(Scratch, PrintFirstCycle) {
    PatientModel p;
    EnterRunLoop(p);
    for (int cycle = 0; cycle < 3; ++cycle) {
        int steps = 0;
        while (!RunModelPass(p).cycleEnded) {
            ++steps;
        }
        const auto& s = p.Model.State;
        std::printf("steps %d LV P %.2f..%.2f V %.2f..%.2f Ao %.2f..%.2f RV P %.2f..%.2f V %.2f..%.2f Pa %.2f..%.2f LA %.2f..%.2f RA %.2f..%.2f\n",
            steps + 1, s.Pmin[7] * 0.0075, s.Pmax[7] * 0.0075, s.Vmin[7] * 1e6, s.Vmax[7] * 1e6,
            s.Pmin[8] * 0.0075, s.Pmax[8] * 0.0075, s.Pmin[1] * 0.0075, s.Pmax[1] * 0.0075,
            s.Vmin[1] * 1e6, s.Vmax[1] * 1e6, s.Pmin[2] * 0.0075, s.Pmax[2] * 0.0075,
            s.Pmin[6] * 0.0075, s.Pmax[6] * 0.0075, s.Pmin[0] * 0.0075, s.Pmax[0] * 0.0075);
    }
}
