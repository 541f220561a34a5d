#pragma once
// Keeps a worker's simulated time level with the wall clock, so the heart on the screen
// beats at its real rate. Plain arithmetic on two clocks read by the caller: nothing is
// allocated and nothing waits here.

#include <cstdint>

class RealSpeedPacer {
public:
    // The simulation may run ahead of the wall clock by this much before it is held back,
    // so that it sleeps in a few long naps rather than in many short ones.
    static constexpr double kLeadSeconds = 0.002;
    // A longest nap: a pause or a stop is seen within it.
    static constexpr double kLongestNapSeconds = 0.005;
    // Further behind than this (a busy machine, a view drawing slowly) the pacer starts
    // afresh instead of racing to catch up.
    static constexpr double kMostBehindSeconds = 0.25;

    // Measures from this moment on: after a pause, or when pacing is switched on.
    void Restart(double wallSeconds, double simulatedSeconds) {
        m_wallStart = wallSeconds;
        m_simulatedStart = simulatedSeconds;
        m_started = true;
    }
    bool Started() const { return m_started; }
    void Stop() { m_started = false; }

    // How long to sleep now, in s: 0 while the simulation is not ahead.
    double NapSeconds(double wallSeconds, double simulatedSeconds) {
        const double ahead = (simulatedSeconds - m_simulatedStart) - (wallSeconds - m_wallStart);
        if (ahead < -kMostBehindSeconds) {
            Restart(wallSeconds, simulatedSeconds);
            return 0;
        }
        if (ahead <= kLeadSeconds) {
            return 0;
        }
        return ahead < kLongestNapSeconds ? ahead : kLongestNapSeconds;
    }

private:
    double m_wallStart = 0;
    double m_simulatedStart = 0;
    bool m_started = false;
};
