/*
 * Gives a chamber its starting parameters and membrane state, and brings edits made on another
 * thread into the running simulation. Edits collect in Edited under EditedMutex while Pressure
 * computes from Active. RequestApplyEdits only raises flags; CycleStartWork later finds them and
 * copies Edited into Active, so a requested edit takes effect between cycles rather than within
 * one. Initial keeps the starting membrane values, from which a requested restore refills State.
 */
#include "CHeartChamber.h"

#include "Membrane.h"
#include "ParameterTable.h"

#include <cstddef>

namespace {

// When each chamber is stimulated; its editable values are the parameter table's.
struct StimulusTiming {
    double stimStart;      // s after the cycle start
    bool stimAfterAvDelay; // ventricles: stimStart is added to AvDelayLead
};

// By type: RA, RV, LA, LV.
constexpr StimulusTiming kStimulus[4] = {{0.01, false}, {0.04, true}, {0.01, false}, {0.042, true}};

struct MembraneInitial {
    double m, h, j, d, f, x1, Vm, CCa;
};

// Rows follow ChamberType's numbering, since SetInitialState indexes them by its value.
constexpr MembraneInitial kInitial[4] = {
    {0.037, 0.77, 0.8, 0.0067, 1, 0.0074, -74.9, 1.5e-06},
    {0.011, 0.98, 0.97, 0.003, 1, 0.0058, -84.3, 2.1e-06},
    {0.046, 0.65, 0.72, 0.0078, 1, 0.017, -73.3, 1.7e-06},
    {0.012, 0.98, 0.97, 0.0032, 1, 0.0061, -83.6, 2.1e-06},
};

} // namespace

CHeartChamber::CHeartChamber(ChamberType t, double avDelayLead) : Type(static_cast<int32_t>(t)) {
    // Set before the copy into Edited, because CopyEditableFields does not carry these three
    // across.
    Active.Cm = 1;
    Active.StimDuration = 0.02;
    Active.ENa = SodiumReversalPotential();
    Edited = Active;
    SetDefaultParameters(t, avDelayLead);
    SetInitialState(t);
}

void CHeartChamber::SetDefaultParameters(ChamberType t, double avDelayLead) {
    const auto type = static_cast<std::size_t>(t);
    for (int kind : parameter_kind::ChamberKinds) {
        *FieldOf(Active, kind).real = KindOf(kind).defaults[type];
    }
    // With avDelayLead 0.1, LV starts at 0.1 + 0.042 = 0.142 s, while LA stays at 0.01 s.
    const StimulusTiming& stimulus = kStimulus[type];
    Active.StimStart =
        stimulus.stimAfterAvDelay ? avDelayLead + stimulus.stimStart : stimulus.stimStart;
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
    // The mutex is not recursive, so calling this from inside an EditParameters callback would
    // deadlock.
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
        // Cleared before the copy, so a request arriving meanwhile raises the flag again and is
        // served at the next cycle start instead of being lost.
        m_applyPending.store(0, std::memory_order_relaxed);
        TakeEditedParameters();
        if (m_restoreInitialValues.load(std::memory_order_relaxed) != 0) {
            // CycleStart was just filled from the old State, so it is overwritten too;
            // StepInCycle, Time and the currents keep their values.
            CopyIntegrated(Initial, CycleStart);
            CopyIntegrated(Initial, State);
        }
    }
}
