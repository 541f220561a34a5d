#include "VectorStep.h"

#include "ChamberStepLanes.h"
#include "model/CirculationLaws.h"

#include <cstring>

namespace circulation {
namespace {

// Compiled for AVX2, whose three-operand instructions need no register copies; no
// multiply and add is fused (-ffp-contract=off), so every operation is the plain path's.
#pragma GCC push_options
#pragma GCC target("avx2")

// The model's laws as straight-line code: every pressure, flow and rate of Laws in its
// order, without the per-index dispatch, two independent elements at a time wherever
// they pair (the element laws of ElementLaws.h on pairs, each half performing exactly the
// operations of its law), and with what stays fixed during a step (the chambers' calcium
// stress and wall factor, the outflow tracts' inertia loss, the devices' switches) taken
// once per step.
class VectorLaws {
public:
    explicit VectorLaws(CCirculationModel& m) : m_model(m), m_active(m.Active), m_laws(m) {
        for (int c = 0; c < 4; ++c) {
            const ChamberParameters& p = m.Chambers[c]->Active;
            m_v0[c] = p.V0;
            m_e[c] = p.E;
            m_activeStress[c] = m.Chambers[c]->State.CCa * p.kChem;
            m_wall[c] = p.h * 2 / p.r;
            m_lengthExponent[c] = p.FrankStarling;
            m_vref[c] = p.Vref;
            m_lengthActivation = m_lengthActivation || p.FrankStarling != 0;
        }
        m_keep[outflow::RV_Pa] = 1 - m_laws.InertiaLoss(outflow::RV_Pa);
        m_keep[outflow::LV_Ao] = 1 - m_laws.InertiaLoss(outflow::LV_Ao);
        m_opening[outflow::RV_Pa] = m_laws.Opening(outflow::RV_Pa);
        m_opening[outflow::LV_Ao] = m_laws.Opening(outflow::LV_Ao);
    }

    // The pressures, then the algebraic flows, of X.
    template <class S>
    void Evaluate(S& X) const {
        using namespace compartment;
        using namespace connection;
        auto& P = X.P;
        auto& F = X.F;
        const auto& V = X.V;
        const auto& VU = m_active.VU;
        const auto& C = m_active.C;
        const auto& R = m_active.R;
        X.Time = X.StepInCycle * m_model.Dt;

        StorePair<RA, RV>(P, ChamberPair<chamber::RA, chamber::RV>(LoadPair<RA, RV>(V)));
        const Pair paaPc =
            law::Elastic(LoadPair<Paa, Pc>(V), LoadPair<elastic::Paa, elastic::Pc>(VU),
                         LoadPair<elastic::Paa, elastic::Pc>(C));
        P[Paa] = paaPc[0];
        P[Pc] = paaPc[1];
        const Pair pvHv = law::Elastic(Pair{V[PV], V[Hv]}, Pair{VU[elastic::PV], VU[elastic::Hv]},
                                       Pair{C[elastic::PV], C[elastic::Hv]});
        P[PV] = pvHv[0];
        StorePair<LA, LV>(P, ChamberPair<chamber::LA, chamber::LV>(LoadPair<LA, LV>(V)));
        // The viscoelastic walls of Pa and Ao.
        const Pair viscousPair = law::Viscoelastic(
            LoadPair<viscous::Pa, viscous::Ao>(m_active.ViscosityCoef),
            Pair{m_laws.VolumeRate(Pa, X), m_laws.VolumeRate(Ao, X)}, Pair{V[Pa], V[Ao]},
            Pair{VU[elastic::Pa], VU[elastic::Ao]}, Pair{C[elastic::Pa], C[elastic::Ao]});
        P[Pa] = viscousPair[0];
        P[Ao] = viscousPair[1];
        StorePair<Saa, Sc>(P, law::Elastic(LoadPair<Saa, Sc>(V),
                                           LoadPair<elastic::Saa, elastic::Sc>(VU),
                                           LoadPair<elastic::Saa, elastic::Sc>(C)));
        StorePair<Sv, Haa>(P, law::Elastic(LoadPair<Sv, Haa>(V),
                                           LoadPair<elastic::Sv, elastic::Haa>(VU),
                                           LoadPair<elastic::Sv, elastic::Haa>(C)));
        P[Hv] = pvHv[1];
        if (m_laws.Pump()) {
            StorePair<IRP, ORP>(P, law::Elastic(LoadPair<IRP, ORP>(V),
                                                LoadPair<elastic::IRP, elastic::ORP>(VU),
                                                LoadPair<elastic::IRP, elastic::ORP>(C)));
            P[RP] = P[ORP] - P[IRP];
        } else {
            P[IRP] = 0;
            P[ORP] = 0;
            P[RP] = 0;
        }
        P[Kidney] = m_laws.Pressure(Kidney, X);
        P[SaaSvShunt] = m_laws.Pressure(SaaSvShunt, X);
        P[DialysisPump] = m_laws.Pressure(DialysisPump, X);

        // The inflow valves move under their pressure differences (each its own valve),
        // then pass their flows.
        const Pair dPInflow = Pair{P[RA], P[LA]} - Pair{P[RV], P[LV]};
        MoveValveOf(m_model, valve::RA_RV, dPInflow[0]);
        MoveValveOf(m_model, valve::LA_LV, dPInflow[1]);
        const Pair inflow =
            law::ValveFlow(dPInflow, Pair{R[RA_RV], R[LA_LV]},
                           Pair{m_model.ValveOpen[valve::RA_RV], m_model.ValveOpen[valve::LA_LV]});
        F[RA_RV] = inflow[0];
        F[LA_LV] = inflow[1];
        // The vessels' factors of Paa and Pc, Saa and Sc, Hv and Kidney.
        const Pair pulmonary =
            law::VesselFactor(LoadPair<Paa, Pc>(V), LoadPair<elastic::Paa, elastic::Pc>(VU));
        const Pair systemic =
            law::VesselFactor(LoadPair<Saa, Sc>(V), LoadPair<elastic::Saa, elastic::Sc>(VU));
        const Pair venous =
            law::VesselFactor(Pair{V[Hv], V[Kidney]}, Pair{VU[elastic::Hv], VU[elastic::Kidney]});
        const double saa = systemic[0];
        StorePair<Paa_Pc, Pc_PV>(F,
                                 law::VesselFlow(pulmonary, LoadPair<Paa, Pc>(P),
                                                 LoadPair<Pc, PV>(P), LoadPair<Paa_Pc, Pc_PV>(R)));
        const Pair veins =
            law::Flow(Pair{P[PV], P[Sv]}, Pair{P[LA], P[RA]}, Pair{R[PV_LA], R[Sv_RA]});
        F[PV_LA] = veins[0];
        StorePair<Saa_Sc, Sc_Sv>(F,
                                 law::VesselFlow(systemic, LoadPair<Saa, Sc>(P),
                                                 LoadPair<Sc, Sv>(P), LoadPair<Saa_Sc, Sc_Sv>(R)));
        F[Sv_RA] = veins[1];
        // 1 * x is x to the bit, so the plain flow of Haa->Hv pairs with the vessel's.
        const Pair headKidney =
            law::VesselFlow(Pair{1, saa}, Pair{P[Haa], P[Saa]}, Pair{P[Hv], P[Kidney]},
                            Pair{R[Haa_Hv], R[resistance::Saa_Kidney]});
        F[Haa_Hv] = headKidney[0];
        const Pair venousReturn =
            law::VesselFlow(venous, Pair{P[Hv], P[Kidney]}, Pair{P[Sv], P[Sv]},
                            Pair{R[Hv_Sv], R[resistance::Kidney_Sv]});
        F[Hv_Sv] = venousReturn[0];
        const double pumpFlow = m_laws.PassiveFlow(IRP_RP, X); // the same through the pump
        F[IRP_RP] = pumpFlow;
        F[RP_ORP] = pumpFlow;
        F[Saa_Kidney] = headKidney[1];
        F[Kidney_Sv] = venousReturn[1];
        if (m_laws.Shunt()) {
            F[Saa_SaaSvShunt] =
                law::VesselFlow(saa, P[Saa], P[SaaSvShunt], R[resistance::Saa_SaaSvShunt]);
            F[SaaSvShunt_Sv] = m_laws.PassiveFlow(SaaSvShunt_Sv, X);
        } else {
            F[Saa_SaaSvShunt] = 0;
            F[SaaSvShunt_Sv] = 0;
        }
        F[Saa_DialysisPump] = m_laws.Dialysis() ? law::VesselFlow(saa, P[Saa], P[DialysisPump],
                                                                  R[resistance::Saa_DialysisPump])
                                                : 0;
    }

    // k = h f(t, X) of one stage: X evaluated, then the volume and flow rates times Dt
    // into the stage's column of the increments.
    template <class S>
    void Derivatives(int stage, S& X) const {
        using namespace compartment;
        using namespace connection;
        Evaluate(X);
        const auto& P = X.P;
        const auto& F = X.F;
        const auto& R = m_active.R;
        const auto& L = m_active.L;
        const double dt = m_model.Dt;
        auto& stageV = StageAccess::StageV(m_model);
        auto& stageF = StageAccess::StageF(m_model);
#pragma GCC unroll 20
        for (int i = 0; i < kCompartmentCount; ++i) {
            stageV[i][stage] = m_laws.VolumeRate(i, X) * dt;
        }
        // The outflow tracts and the vessels after them in pairs.
        const Pair tracts = law::OutflowTract(LoadPair<outflow::RV_Pa, outflow::LV_Ao>(m_keep),
                                              Pair{P[RV], P[LV]}, Pair{P[Pa], P[Ao]},
                                              LoadPair<outflow::RV_Pa, outflow::LV_Ao>(m_opening),
                                              Pair{R[RV_Pa], R[LV_Ao]}, Pair{F[RV_Pa], F[LV_Ao]},
                                              Pair{L[inertial::RV_Pa], L[inertial::LV_Ao]}) *
                            dt;
        const Pair vessels = law::Inertial(Pair{P[Pa], P[Ao]}, Pair{P[Paa], P[Saa]},
                                           Pair{R[Pa_Paa], R[Ao_Saa]}, Pair{F[Pa_Paa], F[Ao_Saa]},
                                           Pair{L[inertial::Pa_Paa], L[inertial::Ao_Saa]}) *
                             dt;
        stageF[inertial::RV_Pa][stage] = tracts[0];
        stageF[inertial::Pa_Paa][stage] = vessels[0];
        stageF[inertial::LV_Ao][stage] = tracts[1];
        stageF[inertial::Ao_Saa][stage] = vessels[1];
        stageF[inertial::Ao_Haa][stage] = m_laws.InertialRate(Ao_Haa, X) * dt;
        stageF[inertial::LV_IRP][stage] = m_laws.InertialRate(LV_IRP, X) * dt;
        stageF[inertial::ORP_Ao][stage] = m_laws.InertialRate(ORP_Ao, X) * dt;
        stageF[inertial::DialysisPump_Sv][stage] = m_laws.InertialRate(DialysisPump_Sv, X) * dt;
    }

private:
    // Two values side by side; every operation acts on each half alone.
    using Pair = double __attribute__((vector_size(16)));

    // The values of ids First and Second of an array, which must be adjacent.
    template <int First, int Second, class Array>
    static Pair LoadPair(const Array& x) {
        static_assert(Second == First + 1, "a paired load reads two adjacent ids");
        Pair pair;
        std::memcpy(&pair, &x[First], sizeof pair);
        return pair;
    }
    template <int First, int Second, class Array>
    static void StorePair(Array& x, Pair pair) {
        static_assert(Second == First + 1, "a paired store writes two adjacent ids");
        std::memcpy(&x[First], &pair, sizeof pair);
    }

    // The pressures of two chambers (CHeartChamber::Pressure). A chamber without the
    // length-dependent activation has its active stress times 1, which is that stress to
    // the bit.
    template <int First, int Second>
    Pair ChamberPair(Pair V) const {
        Pair activeStress = LoadPair<First, Second>(m_activeStress);
        if (m_lengthActivation) [[unlikely]] {
            activeStress = activeStress * LengthFactors(First, V);
        }
        return law::ChamberWall(V, LoadPair<First, Second>(m_v0), LoadPair<First, Second>(m_e),
                                activeStress, LoadPair<First, Second>(m_wall));
    }

    // Out of line, so that the patient without the law keeps its registers across the
    // pressures.
    [[gnu::noinline]] Pair LengthFactors(int first, Pair V) const {
        Pair factor = {1, 1};
        for (int i = 0; i < 2; ++i) {
            const double n = m_lengthExponent[first + i];
            if (n != 0) {
                factor[i] = LengthActivation(V[i], n, m_vref[first + i]);
            }
        }
        return factor;
    }

    CCirculationModel& m_model;
    const ModelParameters& m_active;
    const Laws m_laws;
    double m_v0[4];
    double m_e[4];
    double m_activeStress[4];
    double m_wall[4];
    double m_lengthExponent[4];
    double m_vref[4];
    bool m_lengthActivation = false; // in any chamber
    double m_keep[2];                // 1 - inertia loss of the two outflow tracts
    double m_opening[2]; // what their valves let act of the drive (Laws::OutflowOpening)
};

// The vector step stage by stage, so that the chambers' step can run the model's
// stages between its own. The laws take what they read of the chambers on construction.
class VectorStages {
public:
    explicit VectorStages(CCirculationModel& m) : m_model(m), m_laws(m) {}

    // k1 = h f(t, y) at State itself; k2, k3, k4 at the stage's point in the scratch.
    void operator()(int stage) {
        if (stage == 0) {
            m_laws.Derivatives(0, m_model.State);
        } else {
            PrepareStage(m_model, m_scratch, stage);
            m_laws.Derivatives(stage, m_scratch);
        }
    }

    // y + (k1 + 2 k2 + 2 k3 + k4) / 6, and the new state evaluated.
    void Finish() {
        CombineStages(m_model);
        m_laws.Evaluate(m_model.State);
    }

private:
    CCirculationModel& m_model;
    const VectorLaws m_laws;
    StageState m_scratch;
};

#pragma GCC pop_options

} // namespace

#pragma GCC push_options
#pragma GCC target("avx2")
void VectorStep(CCirculationModel& m) {
    VectorStages stages(m);
    for (int stage = 0; stage < runge_kutta::kStageCount; ++stage) {
        stages(stage);
    }
    stages.Finish();
}
#pragma GCC pop_options

// The model's stages between the chambers' four-lane ones, for AVX2. (No lambda here: it
// would not be compiled for the function's instructions.)
[[gnu::target("avx2,fma")]] void
VectorStepWithChambers(CCirculationModel& m, const std::array<CHeartChamber*, 4>& chambers) {
    VectorStages stages(m);
    StepChamberLanes<Vec4>(chambers.data(), stages);
    stages.Finish();
}

} // namespace circulation
