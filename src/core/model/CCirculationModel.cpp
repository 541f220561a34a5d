#include "CCirculationModel.h"

#include "CHeartChamber.h"
#include "ChamberStep.h"
#include "CirculationLaws.h"
#include "ParameterTable.h"
#include "vector/CodePath.h"
#include "vector/VectorStep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace compartment;
using circulation::Laws;
using circulation::StageAccess;

namespace {

// The pressures, then the algebraic flows, of X at its own time.
template <class S>
void EvaluateState(CCirculationModel& m, S& X) {
    const Laws laws(m);
    // Time is counted from the cycle start and multiplied out rather than summed up, so rounding
    // does not build up: with Dt = 3e-5, step 1000 is at 0.03 s.
    X.Time = X.StepInCycle * m.Dt;
    for (int i = 0; i < kCompartmentCount; ++i) {
        X.P[i] = laws.Pressure(i, X);
    }
    // The flows need the pressures above. Working them out can also move an inflow valve, so
    // evaluating a state changes the model, and an extra call is not free of effect.
    for (int k : circulation::kAlgebraicOrder) {
        X.F[k] = circulation::AlgebraicFlowOf(m, laws, k, X);
    }
}

// k = h f(t, X) of one stage on the per-index laws: X evaluated, then the volume and
// flow rates times Dt into the stage's column of the increments.
template <class S>
void Derivatives(CCirculationModel& m, int stage, S& X) {
    EvaluateState(m, X);
    const Laws laws(m);
    auto& stageV = StageAccess::StageV(m);
    auto& stageF = StageAccess::StageF(m);
    for (int i = 0; i < kCompartmentCount; ++i) {
        stageV[i][stage] = laws.VolumeRate(i, X) * m.Dt;
    }
    for (int j = 0; j < kInertialCount; ++j) {
        stageF[j][stage] = laws.InertialRate(kInertialConnections[j], X) * m.Dt;
    }
}

} // namespace

CCirculationModel::CCirculationModel() : Dt(3e-5) {
    State.StepInCycle = 0;
    State.Time = 0;
    State.CycleStartTime = 0;
    // The state must be set before it is copied to CycleStart and Initial, and the parameters
    // before UpdateTiming, which reads Active.Frequency.
    SetInitialState();
    CopyIntegrated(State, CycleStart);
    CopyIntegrated(State, Initial);
    SetDefaultParameters();
    UpdateTiming();
    circulation::SetExtremesToStart(State);
}

void CCirculationModel::AttachChambers(CHeartChamber& ra, CHeartChamber& rv, CHeartChamber& la,
                                       CHeartChamber& lv) {
    // The pointers are null until this call, and the chambers have to outlive their use by the
    // model.
    Chambers = {&ra, &rv, &la, &lv};
}

void CCirculationModel::SetDefaultParameters() {
    // The built-in patient's values are the parameter table's.
    ModelParameters& a = Active;
    a = ModelParameters{};
    for (const ParameterKind& kind : ParameterKinds) {
        if (kind.owner != ParameterOwner::Model) {
            continue;
        }
        for (int slot = 0; slot < std::max(kind.count, 1); ++slot) {
            const ParameterField field = FieldOf(a, kind.kind, slot);
            const double value = kind.defaults[static_cast<std::size_t>(slot)];
            if (field.real != nullptr) {
                *field.real = value;
            } else {
                *field.integer = static_cast<int32_t>(value);
            }
        }
    }

    ValveOpen = {1, 0, 1, 0};
    ValveDirection = {-1, +1, -1, +1};

    std::lock_guard lock(EditedMutex);
    Edited = Active;
}

// Sets only what is integrated. Pressures and the other flows follow from these values at the next
// evaluation.
void CCirculationModel::SetInitialState() {
    State.V = {1.806e-05, 0.0001137, 0.0001553, 0.000216,  0.0002568, 0.0007324, 3.189e-05,
               0.0001215, 0.0003473, 0.0003104, 6.235e-05, 0.00289,   0.0001214, 0.0007495,
               6.536e-05, 0.000107,  0,         0,         0,         0};
    using namespace connection;
    State.F[RV_Pa] = 0;
    State.F[Pa_Paa] = 4.24e-05;
    State.F[LV_Ao] = 0;
    State.F[Ao_Saa] = 4.97e-05;
    State.F[Ao_Haa] = 1.06e-05;
    State.F[LV_IRP] = 0;
    State.F[ORP_Ao] = 0;
    State.F[DialysisPump_Sv] = 0;
}

// At 75 beats per minute this gives a CycleLength of 0.8 s, an AvDelay of about 0.0986, an
// AvDelayLead of about 0.0586 and an EjectionTime of 0.284. It has to run again whenever
// Active.Frequency changes.
void CCirculationModel::UpdateTiming() {
    const double f = Active.Frequency;
    State.CycleLength = CycleLengthAt(f);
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
        // The lock covers just the copy, so an editing thread does not wait for the valve and
        // timing work.
        std::lock_guard lock(EditedMutex);
        Active = Edited;
    }
    // The outflow valves are closed at a cycle start: put them exactly at their (possibly
    // changed) rest opening.
    ValveOpen[valve::RV_Pa] = Active.Incompetence[valve::RV_Pa];
    ValveOpen[valve::LV_Ao] = Active.Incompetence[valve::LV_Ao];
    UpdateTiming();
}

void CCirculationModel::ApplyEditedParameters() {
    // Cleared before Edited is copied: a request that arrives during the copy sets the flag again
    // and is served at the next cycle start, whereas clearing it last would lose that request.
    m_applyPending.store(0, std::memory_order_relaxed);
    TakeEditedParameters();
    if (m_restoreInitialValues.load(std::memory_order_relaxed) != 0) {
        // BeginStep has already saved the old state in CycleStart, so the restore must overwrite
        // both copies.
        CopyIntegrated(Initial, CycleStart);
        CopyIntegrated(Initial, State);
    }
    m_lastAppliedAt.store(State.CycleStartTime, std::memory_order_relaxed);
    // Counted last and with release, so a thread that sees the new count through AppliedCount also
    // sees the time stored above.
    m_appliedCount.fetch_add(1, std::memory_order_release);
}

void CCirculationModel::RequestApplyEdits(bool restoreInitialValues) {
    // The restore flag first: the cycle start reads it after the pending flag's acquire.
    m_restoreInitialValues.store(restoreInitialValues ? 1 : 0, std::memory_order_relaxed);
    m_applyPending.store(1, std::memory_order_release);
}

void CCirculationModel::RequestRefreshVolumes() {
    m_refreshVolumesPending.store(1, std::memory_order_release);
}

bool CCirculationModel::ApplyEditsRequested() const {
    return m_applyPending.load(std::memory_order_acquire) != 0;
}

bool CCirculationModel::RefreshVolumesRequested() const {
    return m_refreshVolumesPending.load(std::memory_order_acquire) != 0;
}

bool CCirculationModel::RestoreRequested() const {
    return m_restoreInitialValues.load(std::memory_order_relaxed) != 0;
}

std::optional<CCirculationModel::PendingCycle> CCirculationModel::PendingCycleLength() const {
    if (!ApplyEditsRequested()) {
        return std::nullopt;
    }
    double edited = 0;
    {
        std::lock_guard lock(EditedMutex);
        edited = Edited.Frequency;
    }
    // Active is read without a lock because the caller is the thread that writes it. With 60
    // edited over an active 75 the result is 1 s and true.
    return PendingCycle{CycleLengthAt(edited), edited != Active.Frequency};
}

CCirculationModel::CycleSnapshot CCirculationModel::ReadCycleSnapshot() const {
    const std::lock_guard lock(CycleStartMutex);
    return CycleSnapshot{CycleStart.V, Indices};
}

// The new volume reaches State only if RequestRefreshVolumes follows before the next cycle start;
// otherwise BeginStep overwrites it with the running volume.
void CCirculationModel::SetCycleStartVolume(int compartment, double volume) {
    const std::lock_guard lock(CycleStartMutex);
    CycleStart.V[static_cast<size_t>(compartment)] = volume;
}

// Takes no lock itself: BeginStep calls it with CycleStartMutex held, and locking that mutex twice
// in one thread is not allowed. Flows stay as they are.
void CCirculationModel::RefreshVolumes() {
    m_refreshVolumesPending.store(0, std::memory_order_relaxed);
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
    circulation::MoveValveOf(*this, v, dP);
}

void CCirculationModel::UpdateOutflowValves() {
    // The outflow valves move once per step, on the step's final state. Step-end valves
    // then scale the flow of their outflow tract by their opening; sealed ones have let
    // their opening act in the stages already (Laws::InertialRate) and only hold a shut
    // valve's flow at 0.
    MoveValve(valve::RV_Pa, State.P[RV] - State.P[Pa]);
    if (Valves == ValveScheme::StepEnd) {
        State.F[connection::RV_Pa] *= ValveOpen[valve::RV_Pa];
    }
    MoveValve(valve::LV_Ao, State.P[LV] - State.P[Ao]);
    if (Valves == ValveScheme::StepEnd) {
        State.F[connection::LV_Ao] *= ValveOpen[valve::LV_Ao];
    } else {
        SealShutOutflowValves();
    }
}

void CCirculationModel::SealShutOutflowValves() {
    // A valve that has just shut stops the blood that was still moving through it; from
    // then on its stages drive nothing (0 times the pressure difference) and the flow
    // stays exactly 0.
    if (ValveOpen[valve::RV_Pa] == 0) {
        State.F[connection::RV_Pa] = 0;
    }
    if (ValveOpen[valve::LV_Ao] == 0) {
        State.F[connection::LV_Ao] = 0;
    }
}

void CCirculationModel::BeginStep() {
    if (State.StepInCycle == 0) {
        const std::lock_guard lock(CycleStartMutex);
        circulation::SetExtremesToStart(State);
        if (m_refreshVolumesPending.load(std::memory_order_acquire) != 0) {
            RefreshVolumes();
        }
        CopyIntegrated(State, CycleStart);
        if (m_applyPending.load(std::memory_order_acquire) != 0) {
            ApplyEditedParameters();
        }
        // A cycle start puts the outflow valves at their rest opening (an apply, a load):
        // one that is shut there holds its flow at 0 from the first stage on.
        if (Valves == ValveScheme::Sealed) {
            SealShutOutflowValves();
        }
    }
}

void CCirculationModel::EndStep() {
    UpdateOutflowValves();
    State.StepInCycle += 1;
}

namespace {

// Whether the model's own step takes the vector step's straight-line laws, which give the
// per-index laws' values to the bit. They need AVX2 only to be fast; WebAssembly has none
// and runs them still faster than the per-index laws (its whole step by a tenth), while
// its chambers take the plain step.
bool StraightLineLaws() {
#if defined(__wasm__)
    return true;
#else
    return CurrentModelCodePath() == ModelCodePath::Vector;
#endif
}

} // namespace

void CCirculationModel::Step() {
    BeginStep();
    if (StraightLineLaws()) {
        circulation::VectorStep(*this);
    } else {
        // k1 = h f(t, y) at State itself, then k2, k3 and k4 at their stage's point in the
        // scratch, and y + (k1 + 2 k2 + 2 k3 + k4) / 6 (RungeKutta.h).
        Derivatives(*this, 0, State);
        circulation::StageState X;
        for (int stage = 1; stage < runge_kutta::kStageCount; ++stage) {
            circulation::PrepareStage(*this, X, stage);
            Derivatives(*this, stage, X);
        }
        circulation::CombineStages(*this);
        EvaluateState(*this, State);
    }
    EndStep();
}

void CCirculationModel::StepWithChambers(const std::array<CHeartChamber*, 4>& chambers) {
    if (CurrentModelCodePath() != ModelCodePath::Vector) {
        Step();
        StepChambers(chambers);
        return;
    }
    BeginStep();
    circulation::VectorStepWithChambers(*this, chambers);
    EndStep();
}
