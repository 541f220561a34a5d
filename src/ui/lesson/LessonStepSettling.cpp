#include "LessonStepSettling.h"

#include "common/ScenarioSettling.h"
#include "document/CPacientDoc.h"
#include "model/ParameterEdit.h"
#include "model/ParameterNames.h"
#include "run/CQuorvanThread.h"
#include "study/HeldPatient.h"
#include "study/LessonQuantity.h"

#include <QCoreApplication>
#include <QObject>

#include <mutex>

namespace {

// What the library's scenarios settle with, for a lesson whose patient is a file.
constexpr double kLessonTolerance = 1e-4;
constexpr int kLessonCycleLimit = 2000;

// Settles, then measures one whole cycle into values; false (with why in measured) when
// cancelled or when the patient cannot be settled or measured.
bool SettleAndMeasure(PatientModel& patient, const StepSettling& step, const SettlingWork& work,
                      std::vector<std::optional<double>>& values, StepMeasured& measured) {
    const ScenarioSettled settled = SettleToRequest(
        patient, step.settle, [&](int n) { work.beats.store(n, std::memory_order_relaxed); },
        work.cancel);
    measured.settled = settled.settled;
    measured.cycles = settled.cycles;
    if (settled.cancelled) {
        measured.cancelled = true;
        return false;
    }
    if (!settled.problem.empty()) {
        measured.problem = settled.problem;
        return false;
    }
    const MeasuredCycle cycle = MeasureWholeCycle(patient);
    if (!cycle.finite) {
        measured.problem = "its values stopped being finite";
        return false;
    }
    values.clear();
    for (const std::string& name : step.quantities) {
        values.push_back(LessonQuantityValue(name, patient, cycle.measured));
    }
    return true;
}

// As the parameter list stores an edit: into Edited under the edit locks, then the apply
// asked for at the next cycle start, as "Refresh Parameters" asks.
std::string ApplyChanges(PatientModel& patient, const std::vector<ScenarioSetting>& changes) {
    {
        std::scoped_lock locks(patient.Model.EditedMutex, patient.RA.EditedMutex,
                               patient.RV.EditedMutex, patient.LA.EditedMutex,
                               patient.LV.EditedMutex);
        for (const ScenarioSetting& change : changes) {
            double value = 0;
            if (!ParseFiniteNumber(change.value, value)) {
                return change.name + " = " + change.value + " is not a number";
            }
            const ParameterEdit edit = EditParameter(patient, change.name, value);
            if (!edit.ok()) {
                return edit.message;
            }
        }
    }
    patient.RequestApplyEdits(false);
    return {};
}

} // namespace

std::string CheckStepChanges(CPacientDoc& doc, const std::vector<ScenarioSetting>& changes) {
    for (const ScenarioSetting& change : changes) {
        double value = 0;
        if (!ParseFiniteNumber(change.value, value)) {
            return change.name + " = " + change.value + " is not a number";
        }
        const ParameterLookup lookup = FindEditedParameter(doc.Patient(), change.name);
        if (!lookup.ok()) {
            return lookup.error;
        }
        const ParameterEdit edit = CheckParameterEdit(*lookup.entry, value);
        if (!edit.ok()) {
            return edit.message;
        }
    }
    return {};
}

StepMeasured SettleLessonStep(CPacientDoc& doc, const StepSettling& step, QWidget* parent) {
    CQuorvanThread* thread = doc.Thread();
    const bool wasRunning = thread != nullptr && thread->IsRunning();
    // Returns at once; the settling thread waits until the worker stands still.
    doc.Pause();
    PatientModel& patient = doc.Patient();
    StepMeasured measured;
    RunWithSettlingProgress(
        SettlingText{QObject::tr("Lesson"), step.what, step.settle.maxCycles},
        [&](const SettlingWork& work) {
            if (thread != nullptr) {
                thread->WaitUntilHeld();
            }
            // The worker stopped anywhere in a cycle: settling begins at its end.
            FinishCycle(patient);
            // Each settling counts its own beats against the limit.
            if (step.measureBefore &&
                !SettleAndMeasure(patient, step, work, measured.before, measured)) {
                return;
            }
            if (!step.changes.empty()) {
                measured.problem = ApplyChanges(patient, step.changes);
                if (!measured.problem.empty()) {
                    return;
                }
                measured.changed = true;
            }
            if (step.settleAfter) {
                SettleAndMeasure(patient, step, work, measured.after, measured);
            }
        },
        parent);
    if (wasRunning) {
        doc.Resume();
    }
    return measured;
}

SettleRequest LessonSettleRequest(const std::string& scenarioName) {
    if (!scenarioName.empty()) {
        std::string error;
        const std::optional<Scenario> scenario =
            FindScenario(ScenarioFolder(QCoreApplication::applicationDirPath().toStdString()),
                         scenarioName, error);
        if (scenario) {
            return SettleRequest{scenario->settleTolerance, scenario->settleLimit};
        }
    }
    return SettleRequest{kLessonTolerance, kLessonCycleLimit};
}
