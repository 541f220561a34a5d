#pragma once
// One Runge-Kutta step of as many chambers as T has lanes.

#include "StageAccess.h"
#include "model/CHeartChamber.h"
#include "model/MembraneEquations.h"
#include "model/RungeKutta.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace chamber_step {

inline constexpr double ChamberState::*kVariables[kMembraneVariableCount] = {
    &ChamberState::gateM, &ChamberState::gateH,  &ChamberState::gateJ, &ChamberState::gateD,
    &ChamberState::gateF, &ChamberState::gateX1, &ChamberState::Vm,    &ChamberState::CCa};

template <class T, class Get>
[[gnu::always_inline]] inline T Gather(CHeartChamber* const* c, Get get) {
    if constexpr (kLaneCount<T> == 1) {
        return get(*c[0]);
    } else {
        T x;
        for (int i = 0; i < kLaneCount<T>; ++i) {
            x[i] = get(*c[i]);
        }
        return x;
    }
}

template <class T>
[[gnu::always_inline]] inline double Lane(const T& x, int i) {
    if constexpr (kLaneCount<T> == 1) {
        (void)i;
        return x;
    } else {
        return x[i];
    }
}

// Whether every lane's potential keeps the exponentials' arguments in the inline
// exponential's range.
template <class T>
[[gnu::always_inline]] inline bool PotentialInExpRange(T V) {
    const auto inRange = V > -membrane::kExpSafePotential && V < membrane::kExpSafePotential;
    if constexpr (kLaneCount<T> == 1) {
        return inRange;
    } else {
        bool all = true;
        for (int i = 0; i < kLaneCount<T>; ++i) {
            all = all && inRange[i] != 0;
        }
        return all;
    }
}

// One stage: the derivatives at Y and time t, times the step length. One lane is the
// plain path with the library's functions; four lanes take the inline ones, with one
// range check per stage instead of one per exponential.
template <class T>
[[gnu::always_inline]] inline void Rates(const membrane::Parameters<T>& p, membrane::Point<T>& Y,
                                         T t, T dt,
                                         std::array<T, kMembraneVariableCount>& increments) {
    std::array<T, kMembraneVariableCount> d;
    if constexpr (kLaneCount<T> == 1) {
        d = membrane::Derivatives<membrane::LibraryFunctions>(p, Y, t);
    } else if (PotentialInExpRange(Y.y[membrane_variable::Vm])) [[likely]] {
        d = membrane::Derivatives<membrane::InlineFunctions<true>>(p, Y, t);
    } else {
        d = membrane::Derivatives<membrane::InlineFunctions<false>>(p, Y, t);
    }
    for (int v = 0; v < kMembraneVariableCount; ++v) {
        increments[v] = d[v] * dt;
    }
}

} // namespace chamber_step

// What runs before each stage's evaluation: nothing, or (in the model's step with its
// chambers) the model's own stage, independent work for the processor to overlap.
struct NoStageWork {
    void operator()(int /*stage*/) const {}
};

template <class T, class StageWork = NoStageWork>
[[gnu::always_inline]] inline void StepChamberLanes(CHeartChamber* const* c,
                                                    StageWork&& beforeStage = {}) {
    using namespace chamber_step;
    constexpr int N = kLaneCount<T>;
    for (int i = 0; i < N; ++i) {
        if (c[i]->State.StepInCycle == 0) {
            c[i]->CycleStartWork();
        }
        c[i]->State.Time = c[i]->State.StepInCycle * c[i]->Dt;
    }

    const membrane::Parameters<T> p{
        Gather<T>(c, [](const CHeartChamber& x) { return x.Active.Cm; }),
        Gather<T>(c, [](const CHeartChamber& x) { return x.Active.cIst; }),
        Gather<T>(c, [](const CHeartChamber& x) { return x.Active.StimStart; }),
        Gather<T>(c, [](const CHeartChamber& x) { return x.Active.StimDuration; }),
        Gather<T>(c, [](const CHeartChamber& x) { return x.Active.gNa; }),
        Gather<T>(c, [](const CHeartChamber& x) { return x.Active.gNaC; }),
        Gather<T>(c, [](const CHeartChamber& x) { return x.Active.gS; }),
        Gather<T>(c, [](const CHeartChamber& x) { return x.Active.gK; }),
        Gather<T>(c, [](const CHeartChamber& x) { return x.Active.gX; }),
        Gather<T>(c, [](const CHeartChamber& x) { return x.Active.ENa; }),
    };
    const T dt = Gather<T>(c, [](const CHeartChamber& x) { return x.Dt; });
    const T step = Gather<T>(
        c, [](const CHeartChamber& x) { return static_cast<double>(x.State.StepInCycle); });
    const T time = Gather<T>(c, [](const CHeartChamber& x) { return x.State.Time; });
    const T tHalf = (step + 0.5) * dt; // t + h/2
    const T tEnd = (step + 1) * dt;    // t + h

    std::array<T, kMembraneVariableCount> y0;
    for (int v = 0; v < kMembraneVariableCount; ++v) {
        const auto member = kVariables[v];
        y0[v] = Gather<T>(c, [member](const CHeartChamber& x) { return x.State.*member; });
    }

    // The four stages in one loop, so that the rate evaluation is compiled once:
    // k1 = h f(t, y0), k2 = h f(t + h/2, y0 + k1/2), k3 = h f(t + h/2, y0 + k2/2),
    // k4 = h f(t + h, y0 + k3) (RungeKutta.h). The currents of the first stage are what
    // the step leaves behind.
    std::array<std::array<T, kMembraneVariableCount>, runge_kutta::kStageCount> k;
    membrane::Point<T> Y;
    Y.y = y0;
    T INa{}, Is{}, IK{}, Ix{}, Ist{}; // set by the first stage
    const T stageTime[runge_kutta::kStageCount] = {time, tHalf, tHalf, tEnd};
#pragma GCC unroll 1
    for (int stage = 0; stage < runge_kutta::kStageCount; ++stage) {
        if (stage > 0) {
            for (int v = 0; v < kMembraneVariableCount; ++v) {
                Y.y[v] = runge_kutta::StagePoint(y0[v], k[stage - 1][v], stage);
            }
        }
        beforeStage(stage);
        Rates(p, Y, stageTime[stage], dt, k[stage]);
        if (stage == 0) {
            INa = Y.INa;
            Is = Y.Is;
            IK = Y.IK;
            Ix = Y.Ix;
            Ist = Y.Ist;
        }
    }

    // y0 + (k1 + 2 k2 + 2 k3 + k4) / 6.
    std::array<T, kMembraneVariableCount> next;
    for (int v = 0; v < kMembraneVariableCount; ++v) {
        next[v] = runge_kutta::Combine(k[0][v], k[1][v], k[2][v], k[3][v], y0[v]);
    }

    for (int i = 0; i < N; ++i) {
        CHeartChamber& chamber = *c[i];
        ChamberState& s = chamber.State;
        auto& stageY = circulation::StageAccess::StageY(chamber);
        // The currents of the step's first stage, at its start.
        s.INa = Lane(INa, i);
        s.Is = Lane(Is, i);
        s.IK = Lane(IK, i);
        s.Ix = Lane(Ix, i);
        s.Ist = Lane(Ist, i);
        for (int v = 0; v < kMembraneVariableCount; ++v) {
            s.*kVariables[v] = Lane(next[v], i);
            for (int stage = 0; stage < runge_kutta::kStageCount; ++stage) {
                stageY[v][stage] = Lane(k[stage][v], i);
            }
        }
        s.StepInCycle += 1;
        s.Time = s.StepInCycle * chamber.Dt;
    }
}

#pragma GCC diagnostic pop
