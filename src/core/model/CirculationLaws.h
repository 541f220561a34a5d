#pragma once
// The laws of the circulation, written once by compartment and connection, and the
// Runge-Kutta bookkeeping of the model's step. Internal to the model's step: the
// per-index functions of CCirculationModel, its plain step and its vector step
// (vector/VectorStep.cpp) all evaluate these.

#include "CCirculationModel.h"
#include "CHeartChamber.h"
#include "Devices.h"
#include "ElementLaws.h"
#include "RungeKutta.h"
#include "vector/StageAccess.h"

#include <cmath>

namespace circulation {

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

// One move of a valve under the pressure difference dP across it (upstream minus
// downstream): a closed valve (at its rest opening) opens under a forward difference, an
// open one closes under a backward one, each over ValveTime; one in motion goes on.
[[gnu::always_inline]] inline void MoveValveOf(CCirculationModel& m, int v, double dP) {
    const double rest = m.Active.Incompetence[v];
    const double tau = m.Active.ValveTime[v];
    const double Dt = m.Dt;
    double& s = m.ValveOpen[v];
    double& d = m.ValveDirection[v];
    if ((s == rest && dP > 0) || (s == 1 && dP < 0)) {
        s = s + (1 - rest) * d * Dt / tau;
    }
    if (rest < s && s < 1) {
        s = s + (1 - rest) * Dt * d / tau;
    }
    // The end clamps apply after every move: a valve whose incompetence was raised while
    // it was closed is brought to its new rest opening instead of sticking below it.
    if (s >= 1) {
        s = 1;
        d = -1;
    }
    if (s <= rest) {
        s = rest;
        d = +1;
    }
}

// The laws of every compartment and connection, on a state X (ModelState or
// StageState) with the parameters Active and the devices switched on or off as when the
// laws were made.
class Laws {
public:
    explicit Laws(const CCirculationModel& m)
        : m_model(m), m_active(m.Active), m_pump(m.PumpOn()), m_shunt(m.ShuntOn()),
          m_dialysis(m.DialysisOn()), m_opening{OutflowOpening(m, outflow::RV_Pa),
                                                OutflowOpening(m, outflow::LV_Ao)} {}

    // What outflow tract c's valve lets act of its drive: sealed valves their opening,
    // step-end valves all of it (their opening scales the flow at the step's end). The
    // valves move only between steps, so the value holds for every stage of a step.
    static double OutflowOpening(const CCirculationModel& m, int c) {
        if (m.Valves == ValveScheme::StepEnd) {
            return 1;
        }
        return m.ValveOpen[c == outflow::RV_Pa ? valve::RV_Pa : valve::LV_Ao];
    }
    double Opening(int c) const { return m_opening[c]; }

    bool Pump() const { return m_pump; }
    bool Shunt() const { return m_shunt; }
    bool Dialysis() const { return m_dialysis; }

    // P = (V - VU) / C: the wall of compartment i at volume V.
    [[gnu::always_inline]] double Elastic(int i, double V) const {
        const int slot = kElasticSlot[i];
        return law::Elastic(V, m_active.VU[slot], m_active.C[slot]);
    }

    // (V / VU)^2: the conductance of vessel i grows with the square of its filling.
    template <class S>
    [[gnu::always_inline]] double VesselFactor(int i, const S& X) const {
        return law::VesselFactor(X.V[i], m_active.VU[kElasticSlot[i]]);
    }

    template <class S>
    [[gnu::always_inline]] double Pressure(int i, const S& X) const {
        using namespace compartment;
        const ModelParameters& a = m_active;
        switch (i) {
        // The chambers: their wall stress at the volume (CHeartChamber::Pressure).
        case RA:
            return ChamberPressure(chamber::RA, X.V[RA]);
        case RV:
            return ChamberPressure(chamber::RV, X.V[RV]);
        case LA:
            return ChamberPressure(chamber::LA, X.V[LA]);
        case LV:
            return ChamberPressure(chamber::LV, X.V[LV]);
        // The great arteries' walls are viscoelastic: P = (eta dV/dt + V - VU) / C.
        case Pa:
            return law::Viscoelastic(a.ViscosityCoef[viscous::Pa], VolumeRate(Pa, X), X.V[Pa],
                                     a.VU[elastic::Pa], a.C[elastic::Pa]);
        case Ao:
            return law::Viscoelastic(a.ViscosityCoef[viscous::Ao], VolumeRate(Ao, X), X.V[Ao],
                                     a.VU[elastic::Ao], a.C[elastic::Ao]);
        // The rotary pump's two ends, and across it the rise from its inlet to its outlet.
        case IRP:
        case ORP:
            return m_pump ? Elastic(i, X.V[i]) : 0;
        case RP:
            return m_pump ? Elastic(ORP, X.V[ORP]) - Elastic(IRP, X.V[IRP]) : 0;
        case SaaSvShunt:
            return m_shunt ? Elastic(i, X.V[i]) : 0;
        // The dialysis pump is a pressure source in time.
        case DialysisPump:
            return m_dialysis
                       ? DialysisPressure(X.CycleStartTime + X.Time, a.DialysisPeriod, a.PAmpl)
                       : 0;
        default:
            return Elastic(i, X.V[i]);
        }
    }

    // Algebraic flows other than the two inflow valves' (AlgebraicFlowOf): F = dP / R,
    // times the upstream vessel's factor where its filling widens it; the pump's two
    // connections carry its characteristic's flow.
    template <class S>
    [[gnu::always_inline]] double PassiveFlow(int k, const S& X) const {
        using namespace compartment;
        using namespace connection;
        const auto& P = X.P;
        const auto& R = m_active.R;
        switch (k) {
        case Paa_Pc:
            return law::VesselFlow(VesselFactor(Paa, X), P[Paa], P[Pc], R[Paa_Pc]);
        case Pc_PV:
            return law::VesselFlow(VesselFactor(Pc, X), P[Pc], P[PV], R[Pc_PV]);
        case PV_LA:
            return law::Flow(P[PV], P[LA], R[PV_LA]);
        case Saa_Sc:
            return law::VesselFlow(VesselFactor(Saa, X), P[Saa], P[Sc], R[Saa_Sc]);
        case Sc_Sv:
            return law::VesselFlow(VesselFactor(Sc, X), P[Sc], P[Sv], R[Sc_Sv]);
        case Sv_RA:
            return law::Flow(P[Sv], P[RA], R[Sv_RA]);
        case Haa_Hv:
            return law::Flow(P[Haa], P[Hv], R[Haa_Hv]);
        case Hv_Sv:
            return law::VesselFlow(VesselFactor(Hv, X), P[Hv], P[Sv], R[Hv_Sv]);
        case IRP_RP:
        case RP_ORP:
            return m_pump ? PumpFlow(m_active.Speed, P[RP]) : 0;
        case Saa_Kidney:
            return law::VesselFlow(VesselFactor(Saa, X), P[Saa], P[Kidney],
                                   R[resistance::Saa_Kidney]);
        case Kidney_Sv:
            return law::VesselFlow(VesselFactor(Kidney, X), P[Kidney], P[Sv],
                                   R[resistance::Kidney_Sv]);
        case Saa_SaaSvShunt:
            return m_shunt ? law::VesselFlow(VesselFactor(Saa, X), P[Saa], P[SaaSvShunt],
                                             R[resistance::Saa_SaaSvShunt])
                           : 0;
        case SaaSvShunt_Sv:
            return m_shunt ? law::VesselFlow(VesselFactor(SaaSvShunt, X), P[SaaSvShunt], P[Sv],
                                             R[resistance::SaaSvShunt_Sv])
                           : 0;
        case Saa_DialysisPump:
            return m_dialysis ? law::VesselFlow(VesselFactor(Saa, X), P[Saa], P[DialysisPump],
                                                R[resistance::Saa_DialysisPump])
                              : 0;
        default:
            return 0;
        }
    }

    // dV/dt of compartment i: what flows in minus what flows out, over the connections
    // of the devices that are on.
    template <class S>
    [[gnu::always_inline]] double VolumeRate(int i, const S& X) const {
        using namespace compartment;
        using namespace connection;
        const auto& F = X.F;
        switch (i) {
        case RA:
            return F[Sv_RA] - F[RA_RV];
        case RV:
            return F[RA_RV] - F[RV_Pa];
        case Pa:
            return F[RV_Pa] - F[Pa_Paa];
        case Paa:
            return F[Pa_Paa] - F[Paa_Pc];
        case Pc:
            return F[Paa_Pc] - F[Pc_PV];
        case PV:
            return F[Pc_PV] - F[PV_LA];
        case LA:
            return m_pump ? F[PV_LA] - F[LA_LV] - F[LV_IRP] : F[PV_LA] - F[LA_LV];
        case LV:
            return F[LA_LV] - F[LV_Ao];
        case Ao:
            return m_pump ? F[LV_Ao] - F[Ao_Saa] - F[Ao_Haa] + F[ORP_Ao]
                          : F[LV_Ao] - F[Ao_Saa] - F[Ao_Haa];
        case Saa: {
            double rate = F[Ao_Saa] - F[Saa_Sc] - F[Saa_Kidney];
            if (m_shunt) {
                rate -= F[Saa_SaaSvShunt];
            }
            if (m_dialysis) {
                rate -= F[Saa_DialysisPump];
            }
            return rate;
        }
        case Sc:
            return F[Saa_Sc] - F[Sc_Sv];
        case Sv: {
            double rate = F[Kidney_Sv] + F[Hv_Sv] + F[Sc_Sv] - F[Sv_RA];
            if (m_shunt) {
                rate += F[SaaSvShunt_Sv];
            }
            if (m_dialysis) {
                rate += F[DialysisPump_Sv];
            }
            return rate;
        }
        case Haa:
            return F[Ao_Haa] - F[Haa_Hv];
        case Hv:
            return F[Haa_Hv] - F[Hv_Sv];
        case IRP:
            return m_pump ? F[LV_IRP] - F[IRP_RP] : 0;
        case ORP:
            return m_pump ? F[RP_ORP] - F[ORP_Ao] : 0;
        case RP:
            return m_pump ? F[IRP_RP] - F[RP_ORP] : 0;
        case Kidney:
            return F[Saa_Kidney] - F[Kidney_Sv];
        case SaaSvShunt:
            return m_shunt ? F[Saa_SaaSvShunt] - F[SaaSvShunt_Sv] : 0;
        case DialysisPump:
            return m_dialysis ? F[Saa_DialysisPump] - F[DialysisPump_Sv] : 0;
        default:
            return 0;
        }
    }

    // (EjectionTime * Frequency * coefficient / 60)^2, the share of the pressure
    // difference outflow tract c loses to its inertia.
    double InertiaLoss(int c) const {
        return std::pow(m_model.State.EjectionTime * m_active.Frequency * m_active.InertiaCoef[c] *
                            0.016666666666666666,
                        2.0);
    }

    // dF/dt of inertial connection k: L dF/dt = dP - R F, the outflow tracts with the
    // share of dP their inertia keeps, the cannulas with their Bernoulli loss. An outflow
    // tract's valve, of opening s (Incompetence <= s <= 1), acts on the drive:
    //
    //   L dF/dt = ((1 - a) dP) s - R F
    //
    // so that a valve passes blood as its opening does, in time and not per step: the
    // steady flow (1 - a) dP s / R has the conductance s / R, the law of the inflow
    // valves (F = dP s / R), and a shut valve (s = 0) drives nothing. With step-end valves
    // s is 1 here and the step's end scales the flow instead (UpdateOutflowValves).
    template <class S>
    [[gnu::always_inline]] double InertialRate(int k, const S& X) const {
        using namespace compartment;
        using namespace connection;
        const ModelParameters& a = m_active;
        const auto& P = X.P;
        const auto& F = X.F;
        const auto& R = a.R;
        const auto& L = a.L;
        switch (k) {
        case RV_Pa:
            return law::OutflowTract(1 - InertiaLoss(outflow::RV_Pa), P[RV], P[Pa],
                                     m_opening[outflow::RV_Pa], R[RV_Pa], F[RV_Pa],
                                     L[inertial::RV_Pa]);
        case Pa_Paa:
            return law::Inertial(P[Pa], P[Paa], R[Pa_Paa], F[Pa_Paa], L[inertial::Pa_Paa]);
        case LV_Ao:
            return law::OutflowTract(1 - InertiaLoss(outflow::LV_Ao), P[LV], P[Ao],
                                     m_opening[outflow::LV_Ao], R[LV_Ao], F[LV_Ao],
                                     L[inertial::LV_Ao]);
        case Ao_Saa:
            return law::Inertial(P[Ao], P[Saa], R[Ao_Saa], F[Ao_Saa], L[inertial::Ao_Saa]);
        case Ao_Haa:
            return law::Inertial(P[Ao], P[Haa], R[Ao_Haa], F[Ao_Haa], L[inertial::Ao_Haa]);
        case LV_IRP:
            return m_pump ? CannulaRate(P[LA] - P[IRP], F[LV_IRP], a.Consistency,
                                        a.FlowArea[cannula::LV_IRP], R[LV_IRP], L[inertial::LV_IRP])
                          : 0;
        case ORP_Ao:
            return m_pump ? CannulaRate(P[ORP] - P[Ao], F[ORP_Ao], a.Consistency,
                                        a.FlowArea[cannula::ORP_Ao], R[ORP_Ao], L[inertial::ORP_Ao])
                          : 0;
        case DialysisPump_Sv:
            return m_dialysis
                       ? CannulaRate(P[DialysisPump] - P[Sv], F[DialysisPump_Sv], a.Consistency,
                                     a.FlowArea[cannula::DialysisPump_Sv],
                                     R[resistance::DialysisPump_Sv], L[inertial::DialysisPump_Sv])
                       : 0;
        default:
            return 0;
        }
    }

private:
    double ChamberPressure(int c, double V) const { return m_model.Chambers[c]->Pressure(V); }

    const CCirculationModel& m_model;
    const ModelParameters& m_active;
    const bool m_pump;
    const bool m_shunt;
    const bool m_dialysis;
    const double m_opening[2]; // OutflowOpening of the two outflow tracts
};

// The algebraic connections in the order of their evaluation.
inline constexpr int kAlgebraicOrder[] = {
    connection::RA_RV,         connection::Paa_Pc,          connection::Pc_PV,
    connection::PV_LA,         connection::LA_LV,           connection::Saa_Sc,
    connection::Sc_Sv,         connection::Sv_RA,           connection::Haa_Hv,
    connection::Hv_Sv,         connection::IRP_RP,          connection::RP_ORP,
    connection::Saa_Kidney,    connection::Kidney_Sv,       connection::Saa_SaaSvShunt,
    connection::SaaSvShunt_Sv, connection::Saa_DialysisPump};

// The flow of an algebraic connection. The two inflow valves first move under their
// pressure difference, then pass dP / R times their opening.
template <class S>
double AlgebraicFlowOf(CCirculationModel& m, const Laws& laws, int k, const S& X) {
    using namespace compartment;
    if (k == connection::RA_RV || k == connection::LA_LV) {
        const bool right = k == connection::RA_RV;
        const int v = right ? valve::RA_RV : valve::LA_LV;
        const double dP = right ? X.P[RA] - X.P[RV] : X.P[LA] - X.P[LV];
        m.MoveValve(v, dP);
        return law::ValveFlow(dP, m.Active.R[k], m.ValveOpen[v]);
    }
    return laws.PassiveFlow(k, X);
}

// Stage s's point (s = 1, 2, 3) in the scratch X: the bookkeeping from State, the
// integrated values y + weight * k of stage s - 1 (RungeKutta.h).
[[gnu::always_inline]] inline void PrepareStage(CCirculationModel& m, StageState& X, int stage) {
    const ModelState& s = m.State;
    const auto& stageV = StageAccess::StageV(m);
    const auto& stageF = StageAccess::StageF(m);
    X.StepInCycle = s.StepInCycle;
    X.Time = s.Time;
    X.CycleStartTime = s.CycleStartTime;
    X.EjectionTime = s.EjectionTime;
    // Unrolled, so that counting and branching add nothing to the step.
#pragma GCC unroll 20
    for (int i = 0; i < kCompartmentCount; ++i) {
        X.V[i] = runge_kutta::StagePoint(s.V[i], stageV[i][stage - 1], stage);
    }
    for (int j = 0; j < kInertialCount; ++j) {
        const int k = kInertialConnections[j];
        X.F[k] = runge_kutta::StagePoint(s.F[k], stageF[j][stage - 1], stage);
    }
}

inline void SetExtremesToStart(ModelState& X) {
    X.Vmin.fill(kExtremeMinStart);
    X.Pmin.fill(kExtremeMinStart);
    X.Vmax.fill(kExtremeMaxStart);
    X.Pmax.fill(kExtremeMaxStart);
}

// The four stages combined into State, and the extremes of the cycle taken; inline, so
// that the vector step has them in its own instructions.
[[gnu::always_inline]] inline void CombineStages(CCirculationModel& m) {
    ModelState& State = m.State;
    const auto& stageV = StageAccess::StageV(m);
    const auto& stageF = StageAccess::StageF(m);
    // Straight through, as in PrepareStage.
#pragma GCC unroll 20
    for (int i = 0; i < kCompartmentCount; ++i) {
        const double V = runge_kutta::Combine(stageV[i], State.V[i]);
        State.V[i] = V;
        State.Vmin[i] = V < State.Vmin[i] ? V : State.Vmin[i];
        State.Vmax[i] = V > State.Vmax[i] ? V : State.Vmax[i];
        const double P = State.P[i];
        State.Pmin[i] = P < State.Pmin[i] ? P : State.Pmin[i];
        State.Pmax[i] = P > State.Pmax[i] ? P : State.Pmax[i];
    }
    for (int j = 0; j < kInertialCount; ++j) {
        double& F = State.F[kInertialConnections[j]];
        F = runge_kutta::Combine(stageF[j], F);
    }
}

} // namespace circulation
