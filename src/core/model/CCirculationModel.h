#pragma once
// The lumped-parameter circulation of one patient: twenty elastic compartments joined by
// twenty-five resistive or inertial connections, four valves, the devices, and the
// requests the user interface leaves for the next heart cycle.

#include "HemodynamicIndices.h"
#include "ModelParameters.h"
#include "Topology.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

class CHeartChamber;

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
    // Copies the integrated part (all volumes, the eight inertial flows).
    static void CopyIntegrated(const ModelState& source, ModelState& target);

    // The two cycle-start actions behind the request flags.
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
    // Step's first part (the cycle-start work) and its last (the outflow valves and the
    // step count), for a step computed with the chambers' (StepModelAndChambers).
    void BeginStep();
    void EndStep();

    // The laws of one compartment or connection on a state, as Step uses them.
    void Evaluate(ModelState& X);
    double Pressure(int i, const ModelState& X) const;
    double AlgebraicFlow(int k, ModelState& X); // moves valve 0 or 2 for connection 0 or 6
    double VolumeRate(int i, const ModelState& X) const;
    double InertialRate(int k, const ModelState& X) const;
    void UpdateOutflowValves();
    // One move of valve v under the pressure difference dP (upstream minus downstream).
    void MoveValve(int v, double dP);

    // The per-cycle indices from the extremes of State and Active.
    void ComputeHemodynamicIndices();

    // The model's block of the patient file: stores the version-1 block, or loads the
    // block of the given version and performs the after-load steps (ModelArchive.h).
    template <class Archive>
    void Serialize(Archive& archive, int version);
    // Undoes a partly read block before the file is read again in the older layout.
    void DiscardLoad();

    bool PumpOn() const { return Active.Activate[0] != 0; }
    bool ShuntOn() const { return Active.Activate[1] != 0; }
    bool DialysisOn() const { return Active.Activate[2] != 0; }

    // Runge-Kutta stage increments (derivative times Dt): volumes, then the inertial flows
    // in the order of kInertialConnections.
    double kV[kCompartmentCount][4] = {};
    double kF[kInertialCount][4] = {};
    double Dt;
    std::array<double, kValveCount> ValveOpen{};      // opening, between Incompetence and 1
    std::array<double, kValveCount> ValveDirection{}; // +1 opens next, -1 closes next

    // Request flags: set by the user-interface thread, read and cleared by the simulation
    // thread only at a cycle start. "Refresh Parameters" stores RestoreInitialValues first
    // and then ApplyParametersPending with release; the worker reads it with acquire.
    std::atomic<int32_t> ApplyParametersPending;
    std::atomic<int32_t> RefreshVolumesPending;
    std::atomic<int32_t> RestoreInitialValues;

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
};
