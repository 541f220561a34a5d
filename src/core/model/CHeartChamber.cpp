#include "CHeartChamber.h"

#include "Membrane.h"
#include "ParameterTable.h"

namespace {

struct ChamberDefaults {
    double cIst, gNa, gNaC, gS, gK, gX, h, r, E, kChem, V0;
    double Vref;           // m3, where the length-dependent activation is 1
    double stimStart;      // s after the cycle start
    bool stimAfterAvDelay; // ventricles: stimStart is added to AvDelayLead
};

// By type: RA, RV, LA, LV.
constexpr ChamberDefaults kDefaults[4] = {
    {5.5, 0.02, 0.02, 0.03, 1.5, 0.97, 0.0035, 0.012, 1000, 5e7, 1.28e-05, 1.28e-05, 0.01, false},
    {5.0, 0.8, 0.002, 0.15, 0.7, 1.3, 0.007, 0.02, 300, 5e7, 7.6e-05, 5e-05, 0.04, true},
    {5.9, 0.02, 0.025, 0.038, 1.7, 0.96, 0.0035, 0.013, 650, 5.9e7, 1e-05, 1e-05, 0.01, false},
    {5.0, 0.7, 0.002, 0.145, 0.6, 1.4, 0.014, 0.02, 460, 1.64e8, 9e-05, 5.5e-05, 0.042, true},
};

struct MembraneInitial {
    double m, h, j, d, f, x1, Vm, CCa;
};

constexpr MembraneInitial kInitial[4] = {
    {0.037, 0.77, 0.8, 0.0067, 1, 0.0074, -74.9, 1.5e-06},
    {0.011, 0.98, 0.97, 0.003, 1, 0.0058, -84.3, 2.1e-06},
    {0.046, 0.65, 0.72, 0.0078, 1, 0.017, -73.3, 1.7e-06},
    {0.012, 0.98, 0.97, 0.0032, 1, 0.0061, -83.6, 2.1e-06},
};

} // namespace

CHeartChamber::CHeartChamber(ChamberType t, double avDelayLead) : Type(static_cast<int32_t>(t)) {
    Active.Cm = 1;
    Active.StimDuration = 0.02;
    Active.ENa = SodiumReversalPotential();
    Edited = Active;
    SetDefaultParameters(t, avDelayLead);
    SetInitialState(t);
}

void CHeartChamber::SetDefaultParameters(ChamberType t, double avDelayLead) {
    const ChamberDefaults& d = kDefaults[static_cast<int>(t)];
    Active.cIst = d.cIst;
    Active.StimStart = d.stimAfterAvDelay ? avDelayLead + d.stimStart : d.stimStart;
    Active.gNa = d.gNa;
    Active.gNaC = d.gNaC;
    Active.gS = d.gS;
    Active.gK = d.gK;
    Active.gX = d.gX;
    Active.h = d.h;
    Active.r = d.r;
    Active.E = d.E;
    Active.kChem = d.kChem;
    Active.V0 = d.V0;
    // Off in every chamber: the wall law as it was.
    Active.FrankStarling = 0;
    Active.Vref = d.Vref;
    std::lock_guard lock(EditedMutex);
    CopyEditableFields(Active, Edited);
}

void CHeartChamber::SetInitialState(ChamberType t) {
    const MembraneInitial& s = kInitial[static_cast<int>(t)];
    State.gateM = s.m;
    State.gateH = s.h;
    State.gateJ = s.j;
    State.gateD = s.d;
    State.gateF = s.f;
    State.gateX1 = s.x1;
    State.Vm = s.Vm;
    State.CCa = s.CCa;
    CopyIntegrated(State, CycleStart);
    CopyIntegrated(State, Initial);
}

void CHeartChamber::CopyIntegrated(const ChamberState& source, ChamberState& target) {
    target.gateM = source.gateM;
    target.gateH = source.gateH;
    target.gateJ = source.gateJ;
    target.gateD = source.gateD;
    target.gateF = source.gateF;
    target.gateX1 = source.gateX1;
    target.Vm = source.Vm;
    target.CCa = source.CCa;
}

void CHeartChamber::CopyEditableFields(const ChamberParameters& source, ChamberParameters& target) {
    // The editable fields are the chamber kinds of the parameter table.
    for (int kind : parameter_kind::ChamberKinds) {
        *FieldOf(target, kind).real = ChamberValue(source, kind);
    }
}

void CHeartChamber::TakeEditedParameters() {
    std::lock_guard lock(EditedMutex);
    CopyEditableFields(Edited, Active);
}

void CHeartChamber::RequestApplyEdits(bool restoreInitialValues) {
    m_restoreInitialValues.store(restoreInitialValues ? 1 : 0, std::memory_order_relaxed);
    m_applyPending.store(1, std::memory_order_release);
}

bool CHeartChamber::ApplyEditsRequested() const {
    return m_applyPending.load(std::memory_order_acquire) != 0;
}

bool CHeartChamber::RestoreRequested() const {
    return m_restoreInitialValues.load(std::memory_order_relaxed) != 0;
}

void CHeartChamber::CycleStartWork() {
    CopyIntegrated(State, CycleStart);
    if (m_applyPending.load(std::memory_order_acquire) != 0) {
        m_applyPending.store(0, std::memory_order_relaxed);
        TakeEditedParameters();
        if (m_restoreInitialValues.load(std::memory_order_relaxed) != 0) {
            CopyIntegrated(Initial, CycleStart);
            CopyIntegrated(Initial, State);
        }
    }
}
