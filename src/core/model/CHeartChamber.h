#pragma once
// One heart chamber: a thin-walled sphere whose wall stress has an elastic part and an
// active part driven by the calcium of its membrane patch.

#include "ChamberParameters.h"
#include "ElementLaws.h"
#include "LengthActivation.h"
#include "RungeKutta.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace circulation {
struct StageAccess;
}

class CHeartChamber {
public:
    // Builds a chamber of type t; avDelayLead is the model's AvDelayLead at that moment,
    // the basis of the ventricles' stimulus onset.
    CHeartChamber(ChamberType t, double avDelayLead);
    virtual ~CHeartChamber() = default;

    CHeartChamber(const CHeartChamber&) = delete;
    CHeartChamber& operator=(const CHeartChamber&) = delete;

    // Writes the type's defaults into Active (all but Cm, StimDuration, ENa) and copies
    // the editable fields into Edited.
    void SetDefaultParameters(ChamberType t, double avDelayLead);
    // Writes the type's initial membrane state into State, CycleStart and Initial.
    void SetInitialState(ChamberType t);

    // Pressure in Pa for a volume V in m3, with the chamber's current calcium: Laplace's
    // law for a thin-walled sphere, P = 2 h sigma / r, with the wall stress
    // sigma = E (V / V0 - 1) + kChem CCa phi(V), where phi is the length-dependent
    // activation (LengthActivation.h), left out while its exponent is 0.
    double Pressure(double V) const {
        double activeStress = State.CCa * Active.kChem;
        if (Active.FrankStarling != 0) {
            activeStress *= LengthActivation(V, Active.FrankStarling, Active.Vref);
        }
        return law::ChamberWall(V, Active.V0, Active.E, activeStress, Active.h * 2 / Active.r);
    }

    // One time step of the membrane model, with the cycle-start work when StepInCycle is 0.
    void Step();

    // Copies the eight integrated values (gates, Vm, CCa).
    static void CopyIntegrated(const ChamberState& source, ChamberState& target);
    // Copies the fields the user edits and the file stores: the eleven of the chamber's
    // block and the two of the length-dependent activation.
    static void CopyEditableFields(const ChamberParameters& source, ChamberParameters& target);

    // Edited into Active for the editable fields, as an applied edit or a load does.
    void TakeEditedParameters();

    // Runs edit(Edited) under EditedMutex; the way for another thread to change Edited.
    template <class Edit>
    void EditParameters(Edit&& edit) {
        std::lock_guard lock(EditedMutex);
        edit(Edited);
    }

    // The chamber's block of the patient file (ModelArchive.h).
    template <class Archive>
    void Serialize(Archive& archive, int version);
    // Undoes a partly read block before the file is read again in the older layout.
    void DiscardLoad();

    // Requests of the user-interface thread, carried out at the chamber's next cycle
    // start: Edited into Active, with restoreInitialValues also the integrated state back
    // to Initial (CCirculationModel::RequestApplyEdits).
    void RequestApplyEdits(bool restoreInitialValues);
    bool ApplyEditsRequested() const; // read with acquire
    bool RestoreRequested() const;

    // The Runge-Kutta stage increments of the last step, read-only (RungeKutta.h).
    using StageRows = double[kMembraneVariableCount][runge_kutta::kStageCount];
    const StageRows& StageY() const { return stageY; }

    int32_t Type;
    double Dt = 3e-5;

    ChamberParameters Active;
    // Written by the user-interface thread while the simulation runs, so every write and
    // the cycle-start copy into Active hold EditedMutex: the copy never sees a half
    // written value.
    ChamberParameters Edited;
    mutable std::mutex EditedMutex;

    ChamberState State;
    ChamberState CycleStart;
    ChamberState Initial;

    // At a cycle start, before the first stage: the snapshot into CycleStart and the
    // requested apply or restore. Step does it itself; exposed for stepping chambers
    // together.
    void CycleStartWork();

private:
    friend struct circulation::StageAccess;

    // Stage increments k = Dt * derivative of m, h, j, d, f, x1, Vm, CCa, one row
    // [k1, k2, k3, k4] each: the step's scratch.
    StageRows stageY = {};

    // The request flags behind RequestApplyEdits: m_restoreInitialValues stored first,
    // then m_applyPending with release; the cycle start reads m_applyPending with acquire
    // and clears it.
    std::atomic<int32_t> m_applyPending{0};
    std::atomic<int32_t> m_restoreInitialValues{0};
};
