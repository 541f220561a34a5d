#pragma once
// The classical fourth-order Runge-Kutta scheme that advances the circulation and the
// chambers' membrane patches, for y' = f(t, y) over one step of length h:
//
//   k1 = h f(t,       y)
//   k2 = h f(t + h/2, y + k1/2)
//   k3 = h f(t + h/2, y + k2/2)
//   k4 = h f(t + h,   y + k3)
//   y(t + h) = y + (k1 + 2 k2 + 2 k3 + k4) / 6
//
// The model and the chambers keep the increments k of every integrated value in a row
// [k1, k2, k3, k4] and combine them with the functions below, one value (double) or four
// side by side (Vec4) at a time, with the same operations in the same order.

namespace runge_kutta {

inline constexpr int kStageCount = 4;

// The share of the previous stage's increment in a stage's point: none for k1, half for
// k2 and k3, all for k4.
inline constexpr double kStageWeight[kStageCount] = {0, 0.5, 0.5, 1.0};

// The point at which stage (1, 2 or 3) evaluates f: y + weight * k of the stage before,
// computed as k * weight + y. For k4, k * 1 + y is y + k to the bit.
template <class T>
[[gnu::always_inline]] inline T StagePoint(T y, T previousIncrement, int stage) {
    return previousIncrement * kStageWeight[stage] + y;
}

// y + (k1 + 2 k2 + 2 k3 + k4) / 6, computed as ((k2 + k3) * 2 + k4 + k1) * (1/6) + y.
template <class T>
[[gnu::always_inline]] inline T Combine(T k1, T k2, T k3, T k4, T y) {
    return ((k2 + k3) * 2 + k4 + k1) * 0.16666666666666666 + y;
}

// The same for a row [k1, k2, k3, k4].
[[gnu::always_inline]] inline double Combine(const double (&k)[kStageCount], double y) {
    return Combine(k[0], k[1], k[2], k[3], y);
}

} // namespace runge_kutta
