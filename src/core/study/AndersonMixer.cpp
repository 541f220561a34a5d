/*
 * Turns successive evaluations of a fixed-point map into the next point to try: the newest
 * residual is fitted by differences of earlier residuals, and the same combination of image
 * differences is taken off the newest image. Next records its evaluation before solving, so calls
 * must come in the order of the iteration. Both difference lists grow, shrink and clear together,
 * so one index means the same pair of evaluations in each.
 */
#include "AndersonMixer.h"

#include <algorithm>
#include <cmath>

namespace {

double Dot(const CycleMapPoint& a, const CycleMapPoint& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sum += a[i] * b[i];
    }
    return sum;
}

// A column whose part outside the span of the others is below this share of its length
// adds nothing but rounding to the least-squares fit: it is left out.
constexpr double kDependentColumn = 1e-10;

} // namespace

AndersonMixer::AndersonMixer(int depth) : m_depth(std::clamp(depth, 0, kMaxAndersonDepth)) {
    m_dF.reserve(static_cast<size_t>(depth) + 1);
    m_dG.reserve(static_cast<size_t>(depth) + 1);
}

void AndersonMixer::Reset() {
    m_hasLast = false;
    m_dF.clear();
    m_dG.clear();
}

CycleMapPoint AndersonMixer::Next(const CycleMapPoint& x, const CycleMapPoint& g) {
    CycleMapPoint f;
    for (size_t i = 0; i < f.size(); ++i) {
        f[i] = g[i] - x[i];
    }
    if (m_hasLast) {
        CycleMapPoint df;
        CycleMapPoint dg;
        for (size_t i = 0; i < f.size(); ++i) {
            df[i] = f[i] - m_lastF[i];
            dg[i] = g[i] - m_lastG[i];
        }
        m_dF.push_back(df);
        m_dG.push_back(dg);
        // Keeps n within the fixed-size arrays below; at depth 0 the pair just added goes again,
        // which leaves the plain step.
        if (static_cast<int>(m_dF.size()) > m_depth) {
            m_dF.erase(m_dF.begin());
            m_dG.erase(m_dG.begin());
        }
    }
    m_hasLast = true;
    m_lastF = f;
    m_lastG = g;

    // Least squares by modified Gram-Schmidt, newest column first: dF = Q R, then
    // R gamma = Q^T f by back substitution.
    const int n = static_cast<int>(m_dF.size());
    std::array<CycleMapPoint, kMaxAndersonDepth> q;
    std::array<int, kMaxAndersonDepth> column{}; // which difference each q belongs to
    int k = 0;                                   // columns kept
    double r[kMaxAndersonDepth][kMaxAndersonDepth] = {};
    for (int c = n - 1; c >= 0; --c) {
        CycleMapPoint v = m_dF[static_cast<size_t>(c)];
        const double length = std::sqrt(Dot(v, v));
        const int j = k;
        for (int p = 0; p < j; ++p) {
            const double h = Dot(q[static_cast<size_t>(p)], v);
            r[p][j] = h;
            for (size_t i = 0; i < v.size(); ++i) {
                v[i] -= h * q[static_cast<size_t>(p)][i];
            }
        }
        const double rest = std::sqrt(Dot(v, v));
        // Written negated so that a NaN is skipped too, as is a zero column (0 > 0 is false),
        // which would divide by zero. As k stays put, the next column overwrites the entries left
        // in r.
        if (!(rest > kDependentColumn * length)) {
            continue;
        }
        r[j][j] = rest;
        for (double& e : v) {
            e /= rest;
        }
        q[static_cast<size_t>(k)] = v;
        column[static_cast<size_t>(k)] = c;
        ++k;
    }
    double gamma[kMaxAndersonDepth] = {};
    double rhs[kMaxAndersonDepth] = {};
    for (int p = 0; p < k; ++p) {
        rhs[p] = Dot(q[static_cast<size_t>(p)], f);
    }
    for (int p = k - 1; p >= 0; --p) {
        double sum = rhs[p];
        for (int s = p + 1; s < k; ++s) {
            sum -= r[p][s] * gamma[s];
        }
        gamma[p] = sum / r[p][p];
    }
    // One-component example: G(0) = 1, then G(1) = 1.5 gives f = 0.5, df = -0.5, dg = 0.5, gamma =
    // -1 and next = 2, the fixed point of 1 + x/2.
    CycleMapPoint next = g;
    for (int p = 0; p < k; ++p) {
        const CycleMapPoint& dg = m_dG[static_cast<size_t>(column[static_cast<size_t>(p)])];
        for (size_t i = 0; i < next.size(); ++i) {
            next[i] -= gamma[p] * dg[i];
        }
    }
    return next;
}
