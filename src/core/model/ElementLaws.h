#pragma once
// The laws of the circulation's elements (walls, resistances, inertances, valves), each
// written once over its value type T: one value, as the plain step evaluates them index
// by index, or two side by side, as the vector step pairs independent elements. Every
// operation acts on each lane alone and in the order written here, so both compute the
// same bits.

namespace law {

// P = (V - VU) / C: an elastic wall at volume V.
template <class T>
[[gnu::always_inline]] inline T Elastic(T V, T VU, T C) {
    return (V - VU) / C;
}

// P = (eta dV/dt + V - VU) / C: a viscoelastic wall (the great arteries).
template <class T>
[[gnu::always_inline]] inline T Viscoelastic(T eta, T dVdt, T V, T VU, T C) {
    return (eta * dVdt + V - VU) / C;
}

// Laplace's law of a chamber's sphere: the elastic stress of the wall at volume V plus
// its active stress, times the wall factor 2 h / r.
template <class T>
[[gnu::always_inline]] inline T ChamberWall(T V, T V0, T E, T activeStress, T wall) {
    return ((V / V0 - 1) * E + activeStress) * wall;
}

// (V / VU)^2: a vessel's conductance grows with the square of its filling (the rounded
// square, which is also what pow(x, 2) gives).
template <class T>
[[gnu::always_inline]] inline T VesselFactor(T V, T VU) {
    const T x = V / VU;
    return x * x;
}

// F = dP / R through a resistance.
template <class T>
[[gnu::always_inline]] inline T Flow(T upstream, T downstream, T R) {
    return (upstream - downstream) / R;
}

// F = factor dP / R through a vessel widened by its filling (VesselFactor).
template <class T>
[[gnu::always_inline]] inline T VesselFlow(T factor, T upstream, T downstream, T R) {
    return factor * (upstream - downstream) / R;
}

// F = dP / R s through an inflow valve of opening s.
template <class T>
[[gnu::always_inline]] inline T ValveFlow(T dP, T R, T opening) {
    return dP / R * opening;
}

// dF/dt = (dP - R F) / L of an inertial connection.
template <class T>
[[gnu::always_inline]] inline T Inertial(T upstream, T downstream, T R, T F, T L) {
    return (upstream - downstream - R * F) / L;
}

// dF/dt = (keep dP s - R F) / L of an outflow tract: keep the share of dP its inertia
// leaves, s what its valve lets act of the drive.
template <class T>
[[gnu::always_inline]] inline T OutflowTract(T keep, T upstream, T downstream, T opening, T R, T F,
                                             T L) {
    return (keep * (upstream - downstream) * opening - R * F) / L;
}

} // namespace law
