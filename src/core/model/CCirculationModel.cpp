#include "CCirculationModel.h"

#include "CHeartChamber.h"
#include "ChamberStep.h"
#include "ChamberStepLanes.h"
#include "CodePath.h"
#include "Devices.h"

#include <cmath>
#include <cstring>

using namespace compartment;

namespace {

// The fields of a state that one evaluation reads or writes; the Runge-Kutta stages use
// it as scratch so that a step copies no more than it needs.
struct StageState {
    int32_t StepInCycle;
    double Time;
    double CycleStartTime;
    double EjectionTime;
    std::array<double, kConnectionCount> F;
    std::array<double, kCompartmentCount> V;
    std::array<double, kCompartmentCount> P;
};

void SetExtremesToStart(ModelState& X) {
    X.Vmin.fill(kExtremeMinStart);
    X.Pmin.fill(kExtremeMinStart);
    X.Vmax.fill(kExtremeMaxStart);
    X.Pmax.fill(kExtremeMaxStart);
}

// The body of MoveValve, inline in the step's evaluations.
[[gnu::always_inline]] inline void MoveValveOf(CCirculationModel& m, int v, double dP) {
    const double k = m.Active.Incompetence[v];
    const double tau = m.Active.ValveTime[v];
    const double Dt = m.Dt;
    double& s = m.ValveOpen[v];
    double& d = m.ValveDirection[v];
    if ((s == k && dP > 0) || (s == 1 && dP < 0)) {
        s = s + (1 - k) * d * Dt / tau;
    }
    if (k < s && s < 1) {
        s = s + (1 - k) * Dt * d / tau;
    }
    // The end clamps apply after every move: a valve whose incompetence was raised while
    // it was closed is brought to its new rest opening instead of sticking below it.
    if (s >= 1) {
        s = 1;
        d = -1;
    }
    if (s <= k) {
        s = k;
        d = +1;
    }
}

// The laws, shared by the straight-line evaluation of a step and the per-index access.
// Each reads Active through the model and the state through S.
class Laws {
public:
    explicit Laws(const CCirculationModel& m) : m_(m), a_(m.Active) {}

    double Elastic(int i, double V) const {
        const int slot = kElasticSlot[i];
        return (V - a_.VU[slot]) / a_.C[slot];
    }

    template <class S>
    double VesselFactor(int i, const S& X) const {
        return std::pow(X.V[i] / a_.VU[kElasticSlot[i]], 2.0);
    }

    double ChamberPressure(int chamber, double V) const {
        return m_.Chambers[chamber]->Pressure(V);
    }

    template <class S>
    double Pressure(int i, const S& X) const {
        switch (i) {
        case RA:
            return ChamberPressure(0, X.V[RA]);
        case RV:
            return ChamberPressure(1, X.V[RV]);
        case LA:
            return ChamberPressure(2, X.V[LA]);
        case LV:
            return ChamberPressure(3, X.V[LV]);
        case Pa:
            return (a_.ViscosityCoef[0] * VolumeRate(Pa, X) + X.V[Pa] - a_.VU[0]) / a_.C[0];
        case Ao:
            return (a_.ViscosityCoef[1] * VolumeRate(Ao, X) + X.V[Ao] - a_.VU[4]) / a_.C[4];
        case IRP:
        case ORP:
            return m_.PumpOn() ? Elastic(i, X.V[i]) : 0;
        case RP:
            return m_.PumpOn() ? Elastic(ORP, X.V[ORP]) - Elastic(IRP, X.V[IRP]) : 0;
        case SaaSvShunt:
            return m_.ShuntOn() ? Elastic(i, X.V[i]) : 0;
        case DialysisPump:
            return m_.DialysisOn()
                       ? DialysisPressure(X.CycleStartTime + X.Time, a_.DialysisPeriod, a_.PAmpl)
                       : 0;
        default:
            return Elastic(i, X.V[i]);
        }
    }

    // Algebraic flows other than the two valve flows, which move their valve first.
    template <class S>
    double PassiveFlow(int k, const S& X) const {
        const auto& P = X.P;
        switch (k) {
        case 3:
            return VesselFactor(Paa, X) * (P[Paa] - P[Pc]) / a_.R[3];
        case 4:
            return VesselFactor(Pc, X) * (P[Pc] - P[PV]) / a_.R[4];
        case 5:
            return (P[PV] - P[LA]) / a_.R[5];
        case 9:
            return VesselFactor(Saa, X) * (P[Saa] - P[Sc]) / a_.R[9];
        case 10:
            return VesselFactor(Sc, X) * (P[Sc] - P[Sv]) / a_.R[10];
        case 11:
            return (P[Sv] - P[RA]) / a_.R[11];
        case 13:
            return (P[Haa] - P[Hv]) / a_.R[13];
        case 14:
            return VesselFactor(Hv, X) * (P[Hv] - P[Sv]) / a_.R[14];
        case 17:
        case 18:
            return m_.PumpOn() ? PumpFlow(a_.Speed, P[RP]) : 0;
        case 19:
            return VesselFactor(Saa, X) * (P[Saa] - P[Kidney]) / a_.R[17];
        case 20:
            return VesselFactor(Kidney, X) * (P[Kidney] - P[Sv]) / a_.R[18];
        case 21:
            return m_.ShuntOn() ? VesselFactor(Saa, X) * (P[Saa] - P[SaaSvShunt]) / a_.R[19] : 0;
        case 22:
            return m_.ShuntOn() ? VesselFactor(SaaSvShunt, X) * (P[SaaSvShunt] - P[Sv]) / a_.R[20]
                                : 0;
        case 23:
            return m_.DialysisOn() ? VesselFactor(Saa, X) * (P[Saa] - P[DialysisPump]) / a_.R[21]
                                   : 0;
        default:
            return 0;
        }
    }

    template <class S>
    double VolumeRate(int i, const S& X) const {
        const auto& F = X.F;
        switch (i) {
        case RA:
            return F[11] - F[0];
        case RV:
            return F[0] - F[1];
        case Pa:
            return F[1] - F[2];
        case Paa:
            return F[2] - F[3];
        case Pc:
            return F[3] - F[4];
        case PV:
            return F[4] - F[5];
        case LA:
            return m_.PumpOn() ? F[5] - F[6] - F[15] : F[5] - F[6];
        case LV:
            return F[6] - F[7];
        case Ao:
            return m_.PumpOn() ? F[7] - F[8] - F[12] + F[16] : F[7] - F[8] - F[12];
        case Saa: {
            double rate = F[8] - F[9] - F[19];
            if (m_.ShuntOn()) {
                rate -= F[21];
            }
            if (m_.DialysisOn()) {
                rate -= F[23];
            }
            return rate;
        }
        case Sc:
            return F[9] - F[10];
        case Sv: {
            double rate = F[20] + F[14] + F[10] - F[11];
            if (m_.ShuntOn()) {
                rate += F[22];
            }
            if (m_.DialysisOn()) {
                rate += F[24];
            }
            return rate;
        }
        case Haa:
            return F[12] - F[13];
        case Hv:
            return F[13] - F[14];
        case IRP:
            return m_.PumpOn() ? F[15] - F[17] : 0;
        case ORP:
            return m_.PumpOn() ? F[18] - F[16] : 0;
        case RP:
            return m_.PumpOn() ? F[17] - F[18] : 0;
        case Kidney:
            return F[19] - F[20];
        case SaaSvShunt:
            return m_.ShuntOn() ? F[21] - F[22] : 0;
        case DialysisPump:
            return m_.DialysisOn() ? F[23] - F[24] : 0;
        default:
            return 0;
        }
    }

    // (EjectionTime * Frequency * coefficient / 60)^2, the share of the pressure
    // difference an outflow tract loses to its inertia.
    double InertiaLoss(int c) const {
        return std::pow(
            m_.State.EjectionTime * a_.Frequency * a_.InertiaCoef[c] * 0.016666666666666666, 2.0);
    }

    template <class S>
    double InertialRate(int k, const S& X) const {
        const auto& P = X.P;
        const auto& F = X.F;
        switch (k) {
        case 1:
            return ((1 - InertiaLoss(0)) * (P[RV] - P[Pa]) - a_.R[1] * F[1]) / a_.L[0];
        case 2:
            return (P[Pa] - P[Paa] - a_.R[2] * F[2]) / a_.L[1];
        case 7:
            return ((1 - InertiaLoss(1)) * (P[LV] - P[Ao]) - a_.R[7] * F[7]) / a_.L[2];
        case 8:
            return (P[Ao] - P[Saa] - a_.R[8] * F[8]) / a_.L[3];
        case 12:
            return (P[Ao] - P[Haa] - a_.R[12] * F[12]) / a_.L[4];
        case 15:
            return m_.PumpOn() ? CannulaRate(P[LA] - P[IRP], F[15], a_.Consistency, a_.FlowArea[0],
                                             a_.R[15], a_.L[5])
                               : 0;
        case 16:
            return m_.PumpOn() ? CannulaRate(P[ORP] - P[Ao], F[16], a_.Consistency, a_.FlowArea[1],
                                             a_.R[16], a_.L[6])
                               : 0;
        case 24:
            return m_.DialysisOn() ? CannulaRate(P[DialysisPump] - P[Sv], F[24], a_.Consistency,
                                                 a_.FlowArea[2], a_.R[22], a_.L[7])
                                   : 0;
        default:
            return 0;
        }
    }

private:
    const CCirculationModel& m_;
    const ModelParameters& a_;
};

constexpr int kAlgebraicOrder[] = {0, 3, 4, 5, 6, 9, 10, 11, 13, 14, 17, 18, 19, 20, 21, 22, 23};

// The flow of an algebraic connection; the two inflow valves move first under their
// pressure difference.
template <class S>
double AlgebraicFlowOf(CCirculationModel& m, const Laws& laws, int k, const S& X) {
    if (k == 0 || k == 6) {
        const int valve = k == 0 ? 0 : 2;
        const double dP = k == 0 ? X.P[RA] - X.P[RV] : X.P[LA] - X.P[LV];
        m.MoveValve(valve, dP);
        return dP / m.Active.R[k] * m.ValveOpen[valve];
    }
    return laws.PassiveFlow(k, X);
}

template <class S>
void EvaluateState(CCirculationModel& m, S& X) {
    const Laws laws(m);
    X.Time = X.StepInCycle * m.Dt;
    for (int i = 0; i < kCompartmentCount; ++i) {
        X.P[i] = laws.Pressure(i, X);
    }
    for (int k : kAlgebraicOrder) {
        X.F[k] = AlgebraicFlowOf(m, laws, k, X);
    }
}

template <class S>
void Derivatives(CCirculationModel& m, int stage, S& X) {
    EvaluateState(m, X);
    const Laws laws(m);
    for (int i = 0; i < kCompartmentCount; ++i) {
        m.kV[i][stage] = laws.VolumeRate(i, X) * m.Dt;
    }
    for (int j = 0; j < kInertialCount; ++j) {
        m.kF[j][stage] = laws.InertialRate(kInertialConnections[j], X) * m.Dt;
    }
}

// A scratch stage: bookkeeping from State, the integrated part from State plus
// weight times the increments of the previous stage.
[[gnu::always_inline]] inline void PrepareStage(const CCirculationModel& m, StageState& X,
                                                int previousStage, double weight) {
    const ModelState& s = m.State;
    X.StepInCycle = s.StepInCycle;
    X.Time = s.Time;
    X.CycleStartTime = s.CycleStartTime;
    X.EjectionTime = s.EjectionTime;
    // Unrolled, so that counting and branching add nothing to the step.
#pragma GCC unroll 20
    for (int i = 0; i < kCompartmentCount; ++i) {
        X.V[i] = m.kV[i][previousStage] * weight + s.V[i];
    }
    for (int j = 0; j < kInertialCount; ++j) {
        const int k = kInertialConnections[j];
        X.F[k] = m.kF[j][previousStage] * weight + s.F[k];
    }
}

inline void SumStages(CCirculationModel& m);

// The vector path's laws are compiled for AVX2, whose three-operand instructions need no
// register copies; no multiply and add is fused (-ffp-contract=off), so every operation
// is the plain path's.
#pragma GCC push_options
#pragma GCC target("avx2")

// The same laws as straight-line code: every pressure, flow and rate in the order and
// with the operations of Laws, without the per-index dispatch, and with what stays
// fixed during a step (the chambers' calcium stress and wall factor, the outflow
// tracts' inertia loss, the devices' switches) taken once per step.
class StraightLaws {
public:
    explicit StraightLaws(CCirculationModel& m)
        : m_(m), a_(m.Active), pump_(m.PumpOn()), shunt_(m.ShuntOn()), dialysis_(m.DialysisOn()) {
        const Laws laws(m);
        for (int c = 0; c < 4; ++c) {
            const ChamberParameters& p = m.Chambers[c]->Active;
            v0_[c] = p.V0;
            e_[c] = p.E;
            activeStress_[c] = m.Chambers[c]->State.CCa * p.kChem;
            wall_[c] = p.h * 2 / p.r;
        }
        keep_[0] = 1 - laws.InertiaLoss(0);
        keep_[1] = 1 - laws.InertiaLoss(1);
    }

    template <class S>
    void Evaluate(S& X) const {
        auto& P = X.P;
        auto& F = X.F;
        const auto& V = X.V;
        const auto& VU = a_.VU;
        const auto& C = a_.C;
        const auto& R = a_.R;
        X.Time = X.StepInCycle * m_.Dt;

        // Two independent divisions share one instruction wherever the laws allow; each
        // half performs exactly the operations of its law.
        Store(&P[RA], ChamberPair(0, Load(&V[RA])));
        const Pair paPc = Elastic(Load(&V[Paa]), Load(&VU[1]), Load(&C[1]));
        P[Paa] = paPc[0];
        P[Pc] = paPc[1];
        const Pair pvHv = Elastic(Pair{V[PV], V[Hv]}, Pair{VU[3], VU[9]}, Pair{C[3], C[9]});
        P[PV] = pvHv[0];
        Store(&P[LA], ChamberPair(2, Load(&V[LA])));
        const double aoRate = pump_ ? F[7] - F[8] - F[12] + F[16] : F[7] - F[8] - F[12];
        const Pair viscous = (Load(a_.ViscosityCoef.data()) * Pair{F[1] - F[2], aoRate} +
                              Pair{V[Pa], V[Ao]} - Pair{VU[0], VU[4]}) /
                             Pair{C[0], C[4]};
        P[Pa] = viscous[0];
        P[Ao] = viscous[1];
        Store(&P[Saa], Elastic(Load(&V[Saa]), Load(&VU[5]), Load(&C[5])));
        Store(&P[Sv], Elastic(Load(&V[Sv]), Load(&VU[7]), Load(&C[7])));
        P[Hv] = pvHv[1];
        if (pump_) {
            Store(&P[IRP], Elastic(Load(&V[IRP]), Load(&VU[10]), Load(&C[10])));
            P[RP] = P[ORP] - P[IRP];
        } else {
            P[IRP] = 0;
            P[ORP] = 0;
            P[RP] = 0;
        }
        P[Kidney] = (V[Kidney] - VU[12]) / C[12];
        P[SaaSvShunt] = shunt_ ? (V[SaaSvShunt] - VU[13]) / C[13] : 0;
        P[DialysisPump] =
            dialysis_ ? DialysisPressure(X.CycleStartTime + X.Time, a_.DialysisPeriod, a_.PAmpl)
                      : 0;

        // The inflow valves move under their pressure differences (each its own valve);
        // the quotients do not depend on the move.
        const double dP0 = P[RA] - P[RV];
        const double dP6 = P[LA] - P[LV];
        const Pair inflow = Pair{dP0, dP6} / Pair{R[0], R[6]};
        MoveValveOf(m_, 0, dP0);
        MoveValveOf(m_, 2, dP6);
        F[0] = inflow[0] * m_.ValveOpen[0];
        F[6] = inflow[1] * m_.ValveOpen[2];
        // The vessels' factors (V / VU)^2 of Paa and Pc, Saa and Sc, Hv and Kidney.
        const Pair pulmonary = Squared(Load(&V[Paa]) / Load(&VU[1]));
        const Pair systemic = Squared(Load(&V[Saa]) / Load(&VU[5]));
        const Pair venous = Squared(Pair{V[Hv], V[Kidney]} / Pair{VU[9], VU[12]});
        const double saa = systemic[0];
        Store(&F[3], pulmonary * (Load(&P[Paa]) - Load(&P[Pc])) / Load(&R[3]));
        const Pair f5f11 = Pair{P[PV] - P[LA], P[Sv] - P[RA]} / Pair{R[5], R[11]};
        F[5] = f5f11[0];
        Store(&F[9], systemic * (Load(&P[Saa]) - Load(&P[Sc])) / Load(&R[9]));
        F[11] = f5f11[1];
        // 1 * x is x to the bit, so the plain quotient of F[13] pairs with the vessel's.
        const Pair f13f19 =
            Pair{1, saa} * Pair{P[Haa] - P[Hv], P[Saa] - P[Kidney]} / Pair{R[13], R[17]};
        F[13] = f13f19[0];
        const Pair f14f20 = venous * Pair{P[Hv] - P[Sv], P[Kidney] - P[Sv]} / Pair{R[14], R[18]};
        F[14] = f14f20[0];
        const double pumpFlow = pump_ ? PumpFlow(a_.Speed, P[RP]) : 0;
        F[17] = pumpFlow;
        F[18] = pumpFlow;
        F[19] = f13f19[1];
        F[20] = f14f20[1];
        if (shunt_) {
            F[21] = saa * (P[Saa] - P[SaaSvShunt]) / R[19];
            F[22] = Vessel(X, SaaSvShunt, 13) * (P[SaaSvShunt] - P[Sv]) / R[20];
        } else {
            F[21] = 0;
            F[22] = 0;
        }
        F[23] = dialysis_ ? saa * (P[Saa] - P[DialysisPump]) / R[21] : 0;
    }

    template <class S>
    void Derivatives(int stage, S& X) const {
        Evaluate(X);
        const auto& P = X.P;
        const auto& F = X.F;
        const auto& R = a_.R;
        const auto& L = a_.L;
        const double dt = m_.Dt;
        auto& kV = m_.kV;
        kV[RA][stage] = (F[11] - F[0]) * dt;
        kV[RV][stage] = (F[0] - F[1]) * dt;
        kV[Pa][stage] = (F[1] - F[2]) * dt;
        kV[Paa][stage] = (F[2] - F[3]) * dt;
        kV[Pc][stage] = (F[3] - F[4]) * dt;
        kV[PV][stage] = (F[4] - F[5]) * dt;
        kV[LA][stage] = (pump_ ? F[5] - F[6] - F[15] : F[5] - F[6]) * dt;
        kV[LV][stage] = (F[6] - F[7]) * dt;
        kV[Ao][stage] = (pump_ ? F[7] - F[8] - F[12] + F[16] : F[7] - F[8] - F[12]) * dt;
        double saa = F[8] - F[9] - F[19];
        if (shunt_) {
            saa -= F[21];
        }
        if (dialysis_) {
            saa -= F[23];
        }
        kV[Saa][stage] = saa * dt;
        kV[Sc][stage] = (F[9] - F[10]) * dt;
        double sv = F[20] + F[14] + F[10] - F[11];
        if (shunt_) {
            sv += F[22];
        }
        if (dialysis_) {
            sv += F[24];
        }
        kV[Sv][stage] = sv * dt;
        kV[Haa][stage] = (F[12] - F[13]) * dt;
        kV[Hv][stage] = (F[13] - F[14]) * dt;
        kV[IRP][stage] = (pump_ ? F[15] - F[17] : 0) * dt;
        kV[ORP][stage] = (pump_ ? F[18] - F[16] : 0) * dt;
        kV[RP][stage] = (pump_ ? F[17] - F[18] : 0) * dt;
        kV[Kidney][stage] = (F[19] - F[20]) * dt;
        kV[SaaSvShunt][stage] = (shunt_ ? F[21] - F[22] : 0) * dt;
        kV[DialysisPump][stage] = (dialysis_ ? F[23] - F[24] : 0) * dt;

        auto& kF = m_.kF;
        // The outflow tracts (flows 1 and 7) and the vessels after them (2 and 8) in pairs.
        const Pair tracts = (Load(keep_) * Pair{P[RV] - P[Pa], P[LV] - P[Ao]} -
                             Pair{R[1], R[7]} * Pair{F[1], F[7]}) /
                            Pair{L[0], L[2]} * dt;
        const Pair vessels =
            (Pair{P[Pa], P[Ao]} - Pair{P[Paa], P[Saa]} - Pair{R[2], R[8]} * Pair{F[2], F[8]}) /
            Pair{L[1], L[3]} * dt;
        kF[0][stage] = tracts[0];
        kF[1][stage] = vessels[0];
        kF[2][stage] = tracts[1];
        kF[3][stage] = vessels[1];
        kF[4][stage] = ((P[Ao] - P[Haa] - R[12] * F[12]) / L[4]) * dt;
        if (pump_) {
            kF[5][stage] =
                CannulaRate(P[LA] - P[IRP], F[15], a_.Consistency, a_.FlowArea[0], R[15], L[5]) *
                dt;
            kF[6][stage] =
                CannulaRate(P[ORP] - P[Ao], F[16], a_.Consistency, a_.FlowArea[1], R[16], L[6]) *
                dt;
        } else {
            kF[5][stage] = 0 * dt;
            kF[6][stage] = 0 * dt;
        }
        kF[7][stage] = (dialysis_ ? CannulaRate(P[DialysisPump] - P[Sv], F[24], a_.Consistency,
                                                a_.FlowArea[2], R[22], L[7])
                                  : 0) *
                       dt;
    }

private:
    // Two values side by side; every operation acts on each half alone.
    using Pair = double __attribute__((vector_size(16)));

    static Pair Load(const double* x) {
        Pair pair;
        std::memcpy(&pair, x, sizeof pair);
        return pair;
    }
    static void Store(double* x, Pair pair) { std::memcpy(x, &pair, sizeof pair); }
    static Pair Squared(Pair x) { return x * x; } // pow(x, 2) is the rounded x * x
    static Pair Elastic(Pair V, Pair VU, Pair C) { return (V - VU) / C; }

    // The pressures of chambers c and c + 1.
    Pair ChamberPair(int c, Pair V) const {
        return ((V / Load(&v0_[c]) - 1) * Load(&e_[c]) + Load(&activeStress_[c])) * Load(&wall_[c]);
    }

    template <class S>
    double Vessel(const S& X, int i, int slot) const {
        return std::pow(X.V[i] / a_.VU[slot], 2.0);
    }

    CCirculationModel& m_;
    const ModelParameters& a_;
    const bool pump_;
    const bool shunt_;
    const bool dialysis_;
    double v0_[4];
    double e_[4];
    double activeStress_[4];
    double wall_[4];
    double keep_[2]; // 1 - inertia loss of the two outflow tracts
};

// The straight-line step stage by stage, so that the chambers' step can run the model's
// stages between its own. The laws take what they read of the chambers on construction.
class StraightStages {
public:
    explicit StraightStages(CCirculationModel& m) : m_(m), laws_(m) {}

    void operator()(int stage) {
        if (stage == 0) {
            laws_.Derivatives(0, m_.State);
        } else {
            // The last stage takes the whole increment.
            PrepareStage(m_, X_, stage - 1, stage == 3 ? 1.0 : 0.5);
            laws_.Derivatives(stage, X_);
        }
    }

    void Finish() {
        SumStages(m_);
        laws_.Evaluate(m_.State);
    }

private:
    CCirculationModel& m_;
    const StraightLaws laws_;
    StageState X_;
};

void StepStraight(CCirculationModel& m) {
    StraightStages stages(m);
    for (int stage = 0; stage < 4; ++stage) {
        stages(stage);
    }
    stages.Finish();
}

#pragma GCC pop_options

// The model's straight-line step with the chambers' vector step, one stage of each in
// turn, for AVX2. (No lambda here: it would not be compiled for the function's
// instructions.)
[[gnu::target("avx2,fma")]] void
StepStraightWithChambers(CCirculationModel& m, const std::array<CHeartChamber*, 4>& chambers) {
    StraightStages stages(m);
    StepChamberLanes<Vec4>(chambers.data(), stages);
    stages.Finish();
}

[[gnu::always_inline]] inline double RungeKuttaSum(const double k[4], double y) {
    return ((k[1] + k[2]) * 2 + k[3] + k[0]) * 0.16666666666666666 + y;
}

// The Runge-Kutta sums into State, and the extremes of the cycle; inline, so that the
// vector path's step has them in its own instructions.
[[gnu::always_inline]] inline void SumStages(CCirculationModel& m) {
    ModelState& State = m.State;
    // Straight through, as in PrepareStage.
#pragma GCC unroll 20
    for (int i = 0; i < kCompartmentCount; ++i) {
        const double V = RungeKuttaSum(m.kV[i], State.V[i]);
        State.V[i] = V;
        State.Vmin[i] = V < State.Vmin[i] ? V : State.Vmin[i];
        State.Vmax[i] = V > State.Vmax[i] ? V : State.Vmax[i];
        const double P = State.P[i];
        State.Pmin[i] = P < State.Pmin[i] ? P : State.Pmin[i];
        State.Pmax[i] = P > State.Pmax[i] ? P : State.Pmax[i];
    }
    for (int j = 0; j < kInertialCount; ++j) {
        double& F = State.F[kInertialConnections[j]];
        F = RungeKuttaSum(m.kF[j], F);
    }
}

} // namespace

CCirculationModel::CCirculationModel()
    : Dt(3e-5), ApplyParametersPending(0), RefreshVolumesPending(0), RestoreInitialValues(0) {
    State.StepInCycle = 0;
    State.Time = 0;
    State.CycleStartTime = 0;
    SetInitialState();
    CopyIntegrated(State, CycleStart);
    CopyIntegrated(State, Initial);
    SetDefaultParameters();
    UpdateTiming();
    SetExtremesToStart(State);
}

void CCirculationModel::AttachChambers(CHeartChamber& ra, CHeartChamber& rv, CHeartChamber& la,
                                       CHeartChamber& lv) {
    Chambers = {&ra, &rv, &la, &lv};
}

void CCirculationModel::SetDefaultParameters() {
    ModelParameters& a = Active;
    a.FlowArea = {0.0005, 0.0005, 0.0005};
    a.C = {9.9e-08, 1.2e-08, 7e-09,   6.02e-07, 3e-08, 1e-09, 6e-09,
           6.4e-07, 7e-10,   6.4e-07, 1e-08,    1e-08, 1e-08, 1e-08};
    a.VU = {1e-05,  0.0002,   0.00025,  0.00023, 1.3e-05, 0.0003, 5e-05,
            0.0027, 0.000114, 0.000552, 1e-06,   1e-06,   1e-06,  1e-06};
    a.R = {1.5e6, 2e5,    5e5, 8.7e6, 3e6, 2.9e5, 2.2e6, 8e5,   5e6, 1.7e8, 5e7,   2e5,
           5e6,   8.18e8, 1e6, 1e8,   5e8, 1e30,  1e30,  6.9e9, 1e8, 9e7,   1.03e8};
    a.L = {1000, 1000, 6000, 10000, 20000, 200000, 200000, 200000};
    a.InertiaCoef = {0.125, 0.325};
    a.ViscosityCoef = {0.18, 0.18};
    a.ValveTime = {0.001, 0.001, 0.001, 0.001};
    a.Incompetence = {0, 0, 0, 0};
    a.Activate = {0, 0, 0};
    a.Speed = 1000;
    a.PAmpl = 90;
    a.DialysisPeriod = 1;
    a.Frequency = 75;
    a.Consistency = 106180;
    a.Weight = 80;
    a.Height = 184;

    ValveOpen = {1, 0, 1, 0};
    ValveDirection = {-1, +1, -1, +1};

    std::lock_guard lock(EditedMutex);
    Edited = Active;
}

void CCirculationModel::SetInitialState() {
    State.V = {1.806e-05, 0.0001137, 0.0001553, 0.000216,  0.0002568, 0.0007324, 3.189e-05,
               0.0001215, 0.0003473, 0.0003104, 6.235e-05, 0.00289,   0.0001214, 0.0007495,
               6.536e-05, 0.000107,  0,         0,         0,         0};
    State.F[1] = 0;
    State.F[2] = 4.24e-05;
    State.F[7] = 0;
    State.F[8] = 4.97e-05;
    State.F[12] = 1.06e-05;
    State.F[15] = 0;
    State.F[16] = 0;
    State.F[24] = 0;
}

void CCirculationModel::UpdateTiming() {
    const double f = Active.Frequency;
    State.CycleLength = 60 / f;
    State.AvDelay = 0.4056 - 0.0083 * f + 8e-05 * std::pow(f, 2.0) - 3.6631e-07 * std::pow(f, 3.0) +
                    6.3447e-10 * std::pow(f, 4.0);
    State.AvDelayLead = State.AvDelay - 0.04;
    State.EjectionTime = 0.404 - 0.0016 * f;
}

void CCirculationModel::CopyIntegrated(const ModelState& source, ModelState& target) {
    target.V = source.V;
    for (int k : kInertialConnections) {
        target.F[k] = source.F[k];
    }
}

void CCirculationModel::TakeEditedParameters() {
    {
        std::lock_guard lock(EditedMutex);
        Active = Edited;
    }
    // The outflow valves are closed at a cycle start: put them exactly at their (possibly
    // changed) rest opening.
    ValveOpen[1] = Active.Incompetence[1];
    ValveOpen[3] = Active.Incompetence[3];
    UpdateTiming();
}

void CCirculationModel::ApplyEditedParameters() {
    ApplyParametersPending.store(0, std::memory_order_relaxed);
    TakeEditedParameters();
    if (RestoreInitialValues.load(std::memory_order_relaxed) != 0) {
        CopyIntegrated(Initial, CycleStart);
        CopyIntegrated(Initial, State);
    }
}

CCirculationModel::CycleSnapshot CCirculationModel::ReadCycleSnapshot() const {
    const std::lock_guard lock(CycleStartMutex);
    return CycleSnapshot{CycleStart.V, Indices};
}

void CCirculationModel::SetCycleStartVolume(int compartment, double volume) {
    const std::lock_guard lock(CycleStartMutex);
    CycleStart.V[static_cast<size_t>(compartment)] = volume;
}

void CCirculationModel::RefreshVolumes() {
    RefreshVolumesPending.store(0, std::memory_order_relaxed);
    State.V = CycleStart.V;
}

void CCirculationModel::Evaluate(ModelState& X) {
    EvaluateState(*this, X);
}

double CCirculationModel::Pressure(int i, const ModelState& X) const {
    return Laws(*this).Pressure(i, X);
}

double CCirculationModel::AlgebraicFlow(int k, ModelState& X) {
    return AlgebraicFlowOf(*this, Laws(*this), k, X);
}

double CCirculationModel::VolumeRate(int i, const ModelState& X) const {
    return Laws(*this).VolumeRate(i, X);
}

double CCirculationModel::InertialRate(int k, const ModelState& X) const {
    return Laws(*this).InertialRate(k, X);
}

void CCirculationModel::MoveValve(int v, double dP) {
    MoveValveOf(*this, v, dP);
}

void CCirculationModel::UpdateOutflowValves() {
    MoveValve(1, State.P[RV] - State.P[Pa]);
    State.F[1] *= ValveOpen[1];
    MoveValve(3, State.P[LV] - State.P[Ao]);
    State.F[7] *= ValveOpen[3];
}

void CCirculationModel::BeginStep() {
    if (State.StepInCycle == 0) {
        const std::lock_guard lock(CycleStartMutex);
        SetExtremesToStart(State);
        if (RefreshVolumesPending.load(std::memory_order_acquire) != 0) {
            RefreshVolumes();
        }
        CopyIntegrated(State, CycleStart);
        if (ApplyParametersPending.load(std::memory_order_acquire) != 0) {
            ApplyEditedParameters();
        }
    }
}

void CCirculationModel::EndStep() {
    UpdateOutflowValves();
    State.StepInCycle += 1;
}

void CCirculationModel::Step() {
    BeginStep();
    if (CurrentModelCodePath() == ModelCodePath::Vector) {
        StepStraight(*this);
    } else {
        Derivatives(*this, 0, State);
        StageState X;
        PrepareStage(*this, X, 0, 0.5);
        Derivatives(*this, 1, X);
        PrepareStage(*this, X, 1, 0.5);
        Derivatives(*this, 2, X);
        // The last stage takes the whole increment: k * 1 + V is V + k to the bit.
        PrepareStage(*this, X, 2, 1.0);
        Derivatives(*this, 3, X);
        SumStages(*this);
        EvaluateState(*this, State);
    }
    EndStep();
}

void StepModelAndChambers(CCirculationModel& model, const std::array<CHeartChamber*, 4>& chambers) {
    if (CurrentModelCodePath() != ModelCodePath::Vector) {
        model.Step();
        StepChambers(chambers);
        return;
    }
    model.BeginStep();
    StepStraightWithChambers(model, chambers);
    model.EndStep();
}
