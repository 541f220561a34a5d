#pragma once
// A patient made from a scenario is settled before it is shown, so that its graphs fit
// its periodic state, not its first beats; a lesson's step settles its patient after its
// change. The settling runs on a thread of its own while a progress dialog with Cancel
// shows; the user-interface thread only waits on events.

#include <QString>

#include <atomic>
#include <functional>
#include <string>

class PatientModel;
class QWidget;
struct Scenario;
struct SettleRequest;

struct ScenarioSettled {
    bool settled = false;
    bool cancelled = false;
    int cycles = 0;
    std::string problem; // why it could not settle (not finite, a refused heart rate)
};

// Runs the patient (its edits taken, nothing else stepping it) until it has settled at
// the request's tolerance or run its cycle limit, by the accelerated settling, on the
// calling thread; after every cycle onCycle sees the cycles done. A cancel is seen within
// a few thousand steps and leaves the patient at the start of a whole cycle, from where
// its worker runs on.
ScenarioSettled SettleToRequest(PatientModel& patient, const SettleRequest& request,
                                const std::function<void(int cycles)>& onCycle,
                                const std::atomic<bool>& cancel);
// The same at the scenario's tolerance and limit.
ScenarioSettled SettleScenarioPatient(PatientModel& patient, const Scenario& scenario,
                                      const std::function<void(int cycles)>& onCycle,
                                      const std::atomic<bool>& cancel);

// What the progress dialog says: its window title, and "Settling "what": beat N (at most
// limit)".
struct SettlingText {
    QString windowTitle;
    QString what;
    int limit = 0;
};

// What runs on the settling thread: it tells the beats it has run through beats, and
// stops soon once cancel is true.
struct SettlingWork {
    std::atomic<int>& beats;
    const std::atomic<bool>& cancel;
};

// Runs work on a thread of its own while a window-modal progress dialog over parent says
// how far it is, with Cancel; returns once work has returned. The user-interface thread
// serves its events meanwhile and never waits on the work.
void RunWithSettlingProgress(const SettlingText& text,
                             const std::function<void(const SettlingWork&)>& work, QWidget* parent);

// SettleScenarioPatient with the progress dialog over parent.
ScenarioSettled SettleWithProgress(PatientModel& patient, const Scenario& scenario,
                                   QWidget* parent);
