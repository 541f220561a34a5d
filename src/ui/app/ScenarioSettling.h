#pragma once
// A patient made from a scenario is settled before it is shown, so that its graphs fit
// its periodic state, not its first beats. The settling runs on a thread of its own while
// a progress dialog with Cancel shows; the user-interface thread only waits on events.

#include <atomic>
#include <functional>
#include <string>

class PatientModel;
class QWidget;
struct Scenario;

struct ScenarioSettled {
    bool settled = false;
    bool cancelled = false;
    int cycles = 0;
    std::string problem; // why it could not settle (not finite, a refused heart rate)
};

// Runs the patient (its edits taken, nothing else stepping it) until it has settled at
// the scenario's tolerance or run its cycle limit, by the accelerated settling, on the
// calling thread; after every cycle onCycle sees the cycles done. A cancel is seen within
// a few thousand steps and leaves the patient at the start of a whole cycle, from where
// its worker runs on.
ScenarioSettled SettleScenarioPatient(PatientModel& patient, const Scenario& scenario,
                                      const std::function<void(int cycles)>& onCycle,
                                      const std::atomic<bool>& cancel);

// SettleScenarioPatient on a thread of its own, with a progress dialog over parent.
ScenarioSettled SettleWithProgress(PatientModel& patient, const Scenario& scenario,
                                   QWidget* parent);
