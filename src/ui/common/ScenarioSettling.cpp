/*
 * Settles a patient on a thread of its own behind a dialog with Cancel and turns the outcome into
 * a ScenarioSettled. SettleWithProgress passes its work to RunWithSettlingProgress, which supplies
 * the texts for RunWithProgress; that work calls SettleScenarioPatient, which hands the scenario's
 * tolerance and limit to SettleToRequest. Beat counts reach the dialog through one atomic, and the
 * cancel request comes back through another.
 */
#include "ScenarioSettling.h"

#include "WorkProgress.h"
#include "study/Scenario.h"
#include "study/SettlePatient.h"

#include <QObject>

ScenarioSettled SettleToRequest(PatientModel& patient, const SettleRequest& request,
                                const std::function<void(int cycles)>& onCycle,
                                const std::atomic<bool>& cancel) {
    // The accelerated settling, which a cancel leaves at the start of a whole cycle.
    SettleCancel stop;
    // Relaxed order is enough: the flag carries no other data, and a later poll sees it if this
    // one misses it.
    stop.Stop().asked = [&cancel] { return cancel.load(std::memory_order_relaxed); };
    int cycles = 0;
    const PointOutcome outcome = SettlePatient(
        patient, request,
        [&](const SettleProgress& progress) {
            cycles = progress.report.cycles;
            if (onCycle) {
                onCycle(cycles);
            }
        },
        &stop);
    ScenarioSettled settled;
    settled.settled = outcome.settled;
    settled.cancelled = outcome.stopped;
    // An outcome that counts no cycles falls back on the last progress report: cyclesRun 0 after a
    // report of 12 gives 12.
    settled.cycles = outcome.cyclesRun > 0 ? outcome.cyclesRun : cycles;
    // A refusal takes precedence over a non-finite value; with neither, problem stays empty even
    // when settled is false.
    if (!outcome.refusal.empty()) {
        settled.problem = outcome.refusal;
    } else if (outcome.firstNonFiniteCycle != 0) {
        settled.problem = "its values stopped being finite in beat " +
                          std::to_string(outcome.firstNonFiniteCycle);
        if (!outcome.nonFiniteCause.empty()) {
            settled.problem += " (" + outcome.nonFiniteCause + ")";
        }
    }
    return settled;
}

ScenarioSettled SettleScenarioPatient(PatientModel& patient, const Scenario& scenario,
                                      const std::function<void(int cycles)>& onCycle,
                                      const std::atomic<bool>& cancel) {
    return SettleToRequest(patient, SettleRequest{scenario.settleTolerance, scenario.settleLimit},
                           onCycle, cancel);
}

void RunWithSettlingProgress(const SettlingText& text,
                             const std::function<void(const SettlingWork&)>& work,
                             QWidget* parent) {
    // With zero steps the bar only shows activity, so the beat count appears in the label alone.
    RunWithProgress(
        WorkProgressText{text.windowTitle, QStringLiteral("settlingProgress"),
                         QObject::tr("Settling \"%1\"...").arg(text.what),
                         QObject::tr("Stopping at the end of this beat..."), 0},
        [&text](int beats) {
            return QObject::tr("Settling \"%1\": beat %2 (at most %3)")
                .arg(text.what)
                .arg(beats)
                .arg(text.limit);
        },
        [&work](const WorkProgress& progress) {
            work(SettlingWork{progress.done, progress.cancel});
        },
        parent);
}

ScenarioSettled SettleWithProgress(PatientModel& patient, const Scenario& scenario,
                                   QWidget* parent) {
    ScenarioSettled result;
    RunWithSettlingProgress(
        SettlingText{QObject::tr("New from Scenario"), QString::fromStdString(scenario.title),
                     scenario.settleLimit},
        [&](const SettlingWork& work) {
            // Written on the settling thread and read only after that thread has been joined, so
            // result needs no lock.
            result = SettleScenarioPatient(
                patient, scenario, [&](int n) { work.beats.store(n, std::memory_order_relaxed); },
                work.cancel);
        },
        parent);
    return result;
}
