#include "ScenarioSettling.h"

#include "study/Scenario.h"
#include "study/StudyPoint.h"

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
    PointRun run;
    run.maxCycles = scenario.settleLimit;
    run.settleTolerance = scenario.settleTolerance;
    // Asked only after a cycle has ended, so that a cancel never leaves half a cycle.
    std::atomic<bool> stopAtCycleEnd{false};
    BatchStop stop;
    stop.asked = [&stopAtCycleEnd] { return stopAtCycleEnd.load(std::memory_order_relaxed); };
    int cycles = 0;
    const PointOutcome outcome = RunStudyPoint(
        patient, run,
        [&](const CycleRecord& record) {
            cycles = record.cycle;
            if (onCycle) {
                onCycle(cycles);
            }
            if (cancel.load(std::memory_order_relaxed)) {
                stopAtCycleEnd.store(true, std::memory_order_relaxed);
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

ScenarioSettled SettleWithProgress(PatientModel& patient, const Scenario& scenario,
                                   QWidget* parent) {
    std::atomic<bool> cancel{false};
    std::atomic<int> cycles{0};
    std::atomic<bool> done{false};
    ScenarioSettled result;
    std::thread worker([&] {
        result = SettleScenarioPatient(
            patient, scenario, [&](int n) { cycles.store(n, std::memory_order_relaxed); }, cancel);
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
