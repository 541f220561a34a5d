#pragma once
// Anderson acceleration of a fixed-point iteration x = G(x), undamped: from the last few
// evaluations (x_i, g_i = G(x_i)) with residuals f_i = g_i - x_i, the next point is
//     x_next = g_k - dG gamma,   gamma = argmin || f_k - dF gamma ||_2,
// where the columns of dF and dG are the differences of successive residuals and maps,
// the newest `depth` of them. With no history x_next = g_k, the plain iteration.

#include "CycleMapPoint.h"

#include <vector>

inline constexpr int kAndersonDepth = 5;

// No more than this many differences are kept, whatever the depth asked for.
inline constexpr int kMaxAndersonDepth = 8;

class AndersonMixer {
public:
    explicit AndersonMixer(int depth = kAndersonDepth); // 0 to kMaxAndersonDepth

    // Forgets every evaluation: the next point is the plain step.
    void Reset();
    // Takes the evaluation g = G(x) and returns the next point to evaluate.
    CycleMapPoint Next(const CycleMapPoint& x, const CycleMapPoint& g);
    // Differences held, at most depth.
    int HistoryCount() const { return static_cast<int>(m_dF.size()); }

private:
    int m_depth;
    bool m_hasLast = false;
    CycleMapPoint m_lastF{};
    CycleMapPoint m_lastG{};
    std::vector<CycleMapPoint> m_dF; // oldest first
    std::vector<CycleMapPoint> m_dG;
};
