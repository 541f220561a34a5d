#pragma once
// Keeps a worker's simulated time at a chosen pace against the wall clock: level with it
// (the heart on the screen beats at its real rate), or two or five times as fast. Plain
// arithmetic on two clocks read by the caller: nothing is allocated and nothing waits here.

#include <cstdint>
#include <limits>

// Simulated seconds per wall-clock second: real speed, and as fast as the processor allows
// (not paced at all).
inline constexpr double kRealSpeed = 1;
inline constexpr double kFastest = std::numeric_limits<double>::infinity();

// Whether a speed is one the pacer holds: positive and finite.
constexpr bool Paced(double speed) {
    return speed > 0 && speed < kFastest;
}

class RealSpeedPacer {
public:
    // The simulation may run ahead of its pace by this much wall-clock time before it is
    // held back, so that it sleeps in a few long naps rather than in many short ones.
    static constexpr double kLeadSeconds = 0.002;
    // A longest nap: a pause or a stop is seen within it.
    static constexpr double kLongestNapSeconds = 0.005;
    // Further behind than this (a busy machine, a view drawing slowly) the pacer starts
    // afresh instead of racing to catch up.
    static constexpr double kMostBehindSeconds = 0.25;
    // Further ahead than this, the simulated time was moved on while the worker was held
    // (its patient settled on another thread): the pacer starts afresh there rather than
    // sleep the jump off with the heart standing still.
    static constexpr double kMostAheadSeconds = 0.25;

    // Measures from this moment on, at speed (Paced) simulated seconds per wall-clock
    // second: after a pause, when pacing is switched on or its speed changes.
    void Restart(double wallSeconds, double simulatedSeconds, double speed = kRealSpeed) {
        m_wallStart = wallSeconds;
        m_simulatedStart = simulatedSeconds;
        m_speed = speed;
        m_started = true;
    }
    bool Started() const { return m_started; }
    double Speed() const { return m_speed; }
    void Stop() { m_started = false; }

    // A worker's look at the clocks, running at speed now: how long to sleep, in
    // wall-clock seconds. Not paced (kFastest), it never sleeps; the first look, and the
    // first at a new speed, measures from there on.
    double Look(double wallSeconds, double simulatedSeconds, double speed) {
        if (!Paced(speed)) {
            Stop();
            return 0;
        }
        if (!m_started || speed != m_speed) {
            Restart(wallSeconds, simulatedSeconds, speed);
            return 0;
        }
        return NapSeconds(wallSeconds, simulatedSeconds);
    }

    // How long to sleep now, in wall-clock seconds: 0 while the simulation is not ahead.
    double NapSeconds(double wallSeconds, double simulatedSeconds) {
        const double ahead =
            (simulatedSeconds - m_simulatedStart) / m_speed - (wallSeconds - m_wallStart);
        if (ahead < -kMostBehindSeconds || ahead > kMostAheadSeconds) {
            Restart(wallSeconds, simulatedSeconds, m_speed);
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
    double m_speed = kRealSpeed;
    bool m_started = false;
};
