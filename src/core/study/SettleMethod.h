#pragma once
// How a run until settled reaches its periodic state, and what it reports about the way.

#include <limits>
#include <string>

enum class SettleMethod {
    // Anderson acceleration of the cycle map, confirmed by plain cycles (the default).
    Accelerated,
    // Plain cycles only, one after the other, until the settle detector is satisfied.
    Plain,
};

// How the run got there. method is "anderson" (the extrapolation reached its residual
// and plain cycles confirmed it), "plain" (asked for), or the name of the fallback that
// took over from the extrapolation: "stalled" (it stopped improving; plain cycles from
// its best point), "not finite" (a cycle was not finite: the run ends there, as a plain
// one does), "no period" (the devices beat
// at no common period with the heart within the detector's reach).
struct SettleReport {
    std::string method;
    int cycles = 0;   // every cycle run, extrapolated or plain
    int maps = 0;     // evaluations of the cycle map
    int restarts = 0; // times the history was dropped for a plain step from the best point
    // The last map's scaled residual |G(x) - x|; not a number where no map ran.
    double residual = std::numeric_limits<double>::quiet_NaN();
    int confirmed = 0; // plain cycles under the settle detector since the last extrapolation
};

// "anderson" or "plain", as --settle and Python's settle= take them; false for any other.
bool ParseSettleMethod(const std::string& text, SettleMethod& method);
