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

ScenarioSettled SettleToRequest(PatientModel& patient, const SettleRequest& request,
                                const std::function<void(int cycles)>& onCycle,
                                const std::atomic<bool>& cancel) {
    // The accelerated settling, which a cancel leaves at the start of a whole cycle.
    SettleCancel stop;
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
    settled.cycles = outcome.cyclesRun > 0 ? outcome.cyclesRun : cycles;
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
    std::atomic<bool> cancel{false};
    std::atomic<int> beats{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work(SettlingWork{beats, cancel});
        done.store(true, std::memory_order_release);
    });

    QProgressDialog progress(QObject::tr("Settling \"%1\"...").arg(text.what),
                             QObject::tr("Cancel"), 0, 0, parent);
    progress.setWindowTitle(text.windowTitle);
    progress.setObjectName(QStringLiteral("settlingProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumWidth(progress.fontMetrics().averageCharWidth() * 50);
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done.load(std::memory_order_acquire)) {
            loop.quit();
            return;
        }
        if (cancel.load(std::memory_order_relaxed)) {
            return; // the label says it is stopping
        }
        progress.setLabelText(QObject::tr("Settling \"%1\": beat %2 (at most %3)")
                                  .arg(text.what)
                                  .arg(beats.load(std::memory_order_relaxed))
                                  .arg(text.limit));
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancel.store(true, std::memory_order_relaxed);
        progress.setLabelText(QObject::tr("Stopping at the end of this beat..."));
    });
    look.start(kLookMs);
    progress.show();
    // The work may have ended before the loop runs: the first look sees it.
    loop.exec();
    worker.join();
    progress.close();
}

ScenarioSettled SettleWithProgress(PatientModel& patient, const Scenario& scenario,
                                   QWidget* parent) {
    ScenarioSettled result;
    RunWithSettlingProgress(
        SettlingText{QObject::tr("New from Scenario"), QString::fromStdString(scenario.title),
                     scenario.settleLimit},
        [&](const SettlingWork& work) {
            result = SettleScenarioPatient(
                patient, scenario, [&](int n) { work.beats.store(n, std::memory_order_relaxed); },
                work.cancel);
        },
        parent);
    return result;
}
