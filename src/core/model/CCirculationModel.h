#pragma once
// The lumped-parameter circulation of one patient: twenty elastic compartments joined by
// twenty-five resistive or inertial connections, four valves, the devices, and the
// requests the user interface leaves for the next heart cycle.

#include "HemodynamicIndices.h"
#include "ModelParameters.h"
#include "RunNumerics.h"
#include "RungeKutta.h"
#include "Topology.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

class CHeartChamber;
namespace circulation {
struct StageAccess;
}

class CCirculationModel {
public:
    CCirculationModel();
    virtual ~CCirculationModel() = default;

    CCirculationModel(const CCirculationModel&) = delete;
    CCirculationModel& operator=(const CCirculationModel&) = delete;

    // The chambers that give compartments RA, RV, LA and LV their pressure; not owned.
    void AttachChambers(CHeartChamber& ra, CHeartChamber& rv, CHeartChamber& la, CHeartChamber& lv);

    // Defaults into Active, the default valve state, then Active into Edited.
    void SetDefaultParameters();
    // The built-in volumes and inertial flows into State; nothing else.
    void SetInitialState();
    // CycleLength, AvDelay, AvDelayLead and EjectionTime of State from Active.Frequency.
    void UpdateTiming();
    // The length in s of a heart cycle at a heart rate in beats per minute.
    static constexpr double CycleLengthAt(double frequency) { return 60 / frequency; }
    // Copies the integrated part (all volumes, the eight inertial flows).
    static void CopyIntegrated(const ModelState& source, ModelState& target);

    // Requests of the user-interface thread, carried out by the simulation thread at the
    // next cycle start. RequestApplyEdits takes Edited into Active ("Refresh
    // Parameters"), with restoreInitialValues also the integrated state back to Initial;
    // RequestRefreshVolumes puts State's volumes back to the cycle-start volumes, which
    // the user may have edited meanwhile.
    void RequestApplyEdits(bool restoreInitialValues);
    // Any thread: how many applies the cycle starts have made, and the simulated time of
    // the cycle start that made the last (-1 before the first).
    int32_t AppliedCount() const { return m_appliedCount.load(std::memory_order_acquire); }
    double LastAppliedAt() const { return m_lastAppliedAt.load(std::memory_order_relaxed); }
    void RequestRefreshVolumes();
    // Whether a request is pending (read with acquire, as the cycle start reads it), and
    // whether the last apply request asked for the restore.
    bool ApplyEditsRequested() const;
    bool RefreshVolumesRequested() const;
    bool RestoreRequested() const;
    // While an apply is pending: the cycle length it will bring and whether it changes
    // the heart rate. For the simulation thread, which alone writes Active.
    struct PendingCycle {
        double cycleLength;
        bool rateChanges;
    };
    std::optional<PendingCycle> PendingCycleLength() const;

    // The two cycle-start actions behind the requests.
    void ApplyEditedParameters();
    void RefreshVolumes();

    // Edited into Active, outflow valves to their rest opening, timing: what an applied
    // edit and a load do to the parameters, without touching the state.
    void TakeEditedParameters();

    // Runs edit(Edited) under EditedMutex; the way for another thread to change Edited.
    template <class Edit>
    void EditParameters(Edit&& edit) {
        std::lock_guard lock(EditedMutex);
        edit(Edited);
    }

    // One time step of length Dt, with the cycle-start work when StepInCycle is 0.
    void Step();
    // The same step, then the chambers' (given in the run's order), as Step and
    // StepChambers in turn compute them. On the vector path the model's four stages run
    // between the chambers' four, whose work is independent of theirs: the model takes
    // what it reads of the chambers when its step begins.
    void StepWithChambers(const std::array<CHeartChamber*, 4>& chambers);
    // Step's first part (the cycle-start work) and its last (the outflow valves and the
    // step count).
    void BeginStep();
    void EndStep();

    // The laws of one compartment or connection on a state, as Step uses them.
    void Evaluate(ModelState& X);
    double Pressure(int i, const ModelState& X) const;
    double AlgebraicFlow(int k, ModelState& X); // moves the inflow valve of RA_RV or LA_LV
    double VolumeRate(int i, const ModelState& X) const;
    double InertialRate(int k, const ModelState& X) const;
    void UpdateOutflowValves();
    // Sealed valves: the flow of a shut outflow valve (opening 0) is 0.
    void SealShutOutflowValves();
    // One move of valve v (valve::) under the pressure difference dP (upstream minus
    // downstream).
    void MoveValve(int v, double dP);

    // The per-cycle indices from the extremes of State and Active.
    void ComputeHemodynamicIndices();

    // The model's block of the patient file: stores the version-1 block, or loads the
    // block of the given version and performs the after-load steps (ModelArchive.h).
    template <class Archive>
    void Serialize(Archive& archive, int version);
    // Undoes a partly read block before the file is read again in the older layout.
    void DiscardLoad();

    bool PumpOn() const { return Active.Activate[device::RotationPump] != 0; }
    bool ShuntOn() const { return Active.Activate[device::SaaSvShunt] != 0; }
    bool DialysisOn() const { return Active.Activate[device::Dialysis] != 0; }

    // The Runge-Kutta stage increments of the last step, read-only (RungeKutta.h).
    using StageVolumes = double[kCompartmentCount][runge_kutta::kStageCount];
    using StageFlows = double[kInertialCount][runge_kutta::kStageCount];
    const StageVolumes& StageV() const { return stageV; }
    const StageFlows& StageF() const { return stageF; }

    double Dt;
    // How the outflow valves act on their flows (RunNumerics.h); the run sets it with Dt.
    ValveScheme Valves = ValveScheme::Sealed;
    std::array<double, kValveCount> ValveOpen{};      // opening, between Incompetence and 1
    std::array<double, kValveCount> ValveDirection{}; // +1 opens next, -1 closes next

    ModelParameters Active; // what the integration uses; written by the simulation thread
    // What the user edits and the file stores. The user-interface thread writes it while
    // the simulation runs, so every write and the cycle-start copy into Active hold
    // EditedMutex: the copy never reads a value half written.
    ModelParameters Edited;
    mutable std::mutex EditedMutex;

    ModelState State;      // the running state
    ModelState CycleStart; // integrated state at the start of the current cycle; stored
    ModelState Initial;    // integrated state that "Restore Init Values" brings back

    HemodynamicIndices Indices;

    // CycleStart and Indices change once per cycle start on the simulation thread, which
    // holds this lock meanwhile; another thread that shows or edits them takes it too.
    mutable std::mutex CycleStartMutex;
    struct CycleSnapshot {
        std::array<double, kCompartmentCount> volumes; // CycleStart.V, m3
        HemodynamicIndices indices;
    };
    // Any thread: the cycle-start volumes and the last indices, from one cycle start.
    CycleSnapshot ReadCycleSnapshot() const;
    // Any thread: a new cycle-start volume of one compartment, in m3.
    void SetCycleStartVolume(int compartment, double volume);

    // RA, RV, LA, LV.
    std::array<CHeartChamber*, 4> Chambers{};

private:
    friend struct circulation::StageAccess;

    // Stage increments k = Dt * derivative, one row [k1, k2, k3, k4] per volume, then per
    // inertial flow in the order of kInertialConnections: the steps' scratch.
    StageVolumes stageV = {};
    StageFlows stageF = {};

    // The request flags behind the Request functions. The user-interface thread stores
    // m_restoreInitialValues first and then m_applyPending with release; the simulation
    // thread reads the pending flags with acquire and clears them.
    std::atomic<int32_t> m_applyPending{0};
    std::atomic<double> m_lastAppliedAt{-1};
    std::atomic<int32_t> m_appliedCount{0};
    std::atomic<int32_t> m_refreshVolumesPending{0};
    std::atomic<int32_t> m_restoreInitialValues{0};
};
