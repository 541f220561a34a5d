/*
 * Settles a scenario's patient, either directly on the calling thread or on a worker thread behind
 * a progress dialog. SettleWithProgress runs SettleScenarioPatient on the worker and keeps a local
 * event loop going until it has finished. Beat count, cancel request and completion cross between
 * the threads as atomics, while the result is a plain object read only after the join.
 */
#include "ScenarioSettling.h"

#include "study/Scenario.h"
#include "study/SettlePatient.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <thread>

namespace {

// How often the dialog looks at the settling thread.
constexpr int kLookMs = 50;

} // namespace

ScenarioSettled SettleScenarioPatient(PatientModel& patient, const Scenario& scenario,
                                      const std::function<void(int cycles)>& onCycle,
                                      const std::atomic<bool>& cancel) {
    // The accelerated settling, which a cancel leaves at the start of a whole cycle.
    SettleCancel stop;
    // Relaxed order is enough, as the flag carries no other data with it. The lambda holds cancel
    // by reference, so the flag must outlive the settling.
    stop.Stop().asked = [&cancel] { return cancel.load(std::memory_order_relaxed); };
    int cycles = 0;
    const PointOutcome outcome = SettlePatient(
        patient, SettleRequest{scenario.settleTolerance, scenario.settleLimit},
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
    // The outcome's own count is preferred; when it is zero, the last count reported through the
    // progress callback stands in.
    settled.cycles = outcome.cyclesRun > 0 ? outcome.cyclesRun : cycles;
    // A refusal takes precedence over a non-finite beat. Cycle 0 means that no such beat occurred;
    // 7 gives "its values stopped being finite in beat 7", with the cause in brackets if there is
    // one.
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

// Blocks its caller but keeps events running. The worker changes the patient meanwhile, so nothing
// else may touch it until this returns.
ScenarioSettled SettleWithProgress(PatientModel& patient, const Scenario& scenario,
                                   QWidget* parent) {
    std::atomic<bool> cancel{false};
    std::atomic<int> cycles{0};
    std::atomic<bool> done{false};
    ScenarioSettled result;
    // The worker holds these locals and both parameters by reference, which is why it must be
    // joined before the function returns.
    std::thread worker([&] {
        result = SettleScenarioPatient(
            patient, scenario, [&](int n) { cycles.store(n, std::memory_order_relaxed); }, cancel);
        // Stored last, after the result is written, so a timer tick that sees it knows the
        // settling has ended.
        done.store(true, std::memory_order_release);
    });

    const QString title = QString::fromStdString(scenario.title);
    QProgressDialog progress(QObject::tr("Settling \"%1\"...").arg(title), QObject::tr("Cancel"), 0,
                             0, parent);
    progress.setWindowTitle(QObject::tr("New from Scenario"));
    progress.setObjectName(QStringLiteral("settlingProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumWidth(progress.fontMetrics().averageCharWidth() * 50);
    QEventLoop loop;
    QTimer look;
    // Runs on the dialog's thread, since widgets must not be touched from the worker. It also ends
    // the loop, up to about one tick after the worker is done.
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done.load(std::memory_order_acquire)) {
            loop.quit();
            return;
        }
        const int n = cycles.load(std::memory_order_relaxed);
        progress.setLabelText(QObject::tr("Settling \"%1\": beat %2 (at most %3)")
                                  .arg(title)
                                  .arg(n)
                                  .arg(scenario.settleLimit));
    });
    // Cancelling only raises the flag; the loop goes on until the worker has stopped and set done.
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancel.store(true, std::memory_order_relaxed);
        progress.setLabelText(QObject::tr("Stopping at the end of this beat..."));
    });
    look.start(kLookMs);
    progress.show();
    loop.exec();
    worker.join();
    progress.close();
    return result;
}
