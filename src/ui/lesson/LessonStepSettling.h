#pragma once
// What a lesson's step does to its patient: the quantities to predict measured on the
// settled patient before the change, the change applied as the parameter list's edits and
// "Refresh Parameters" would apply it, the patient settled again and measured. The
// worker is paused by the program's own pause meanwhile and runs on afterwards; the
// settling runs on a thread of its own behind the settling dialog.

#include "study/Scenario.h"
#include "study/SettlePatient.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

class CPacientDoc;
class QWidget;

struct StepSettling {
    std::vector<std::string> quantities; // their values are measured (LessonQuantityValue)
    bool measureBefore = false;          // settle and measure before the change
    std::vector<ScenarioSetting> changes;
    bool settleAfter = true; // settle and measure after it
    SettleRequest settle;
    QString what; // the patient's title, for the dialog
};

struct StepMeasured {
    bool cancelled = false;
    bool changed = false; // the change was applied (the parameters were edited)
    bool settled = false; // the last settling reached its tolerance
    int cycles = 0;       // of the last settling
    std::string problem;  // why it could not be measured, when it could not
    // One per quantity, when measured (a name the program does not know has none).
    std::vector<std::optional<double>> before;
    std::vector<std::optional<double>> after;
};

// The changes' names and values checked as the patient's edits would be, without storing
// them; empty when all are sound, otherwise why the first one is not.
std::string CheckStepChanges(CPacientDoc& doc, const std::vector<ScenarioSetting>& changes);

// Runs the step's settling with the dialog over parent; the worker runs on afterwards
// when it ran before. Returns once done: the user-interface thread served its events
// meanwhile and never waited on the worker.
StepMeasured SettleLessonStep(CPacientDoc& doc, const StepSettling& step, QWidget* parent);

// The settling a lesson's steps use: its scenario's tolerance and limit where it names a
// scenario of the library, otherwise the library's usual ones.
SettleRequest LessonSettleRequest(const std::string& scenarioName);
