/*
 * Runs a callable on a new thread while a local event loop keeps the dialog alive. Three atomics
 * join the two sides: the work reports through count, its thread then sets finished, and the
 * dialog sets cancel. A timer polls them every 50 ms. The thread holds references to these locals,
 * so it must be joined before they go.
 */
#include "WorkProgress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <thread>

namespace {

// How often the dialog looks at the work's thread.
constexpr int kLookMs = 50;

} // namespace

bool RunWithProgress(const WorkProgressText& text, const std::function<QString(int done)>& label,
                     const std::function<void(const WorkProgress&)>& work, QWidget* parent) {
    std::atomic<bool> cancel{false};
    std::atomic<int> count{0};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        work(WorkProgress{count, cancel});
        finished.store(true, std::memory_order_release);
    });

    QProgressDialog progress(text.first, QObject::tr("Cancel"), 0, text.steps, parent);
    progress.setWindowTitle(text.windowTitle);
    progress.setObjectName(text.objectName);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // A bar at its maximum must not close or reset the dialog, as the work may still be running.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumWidth(progress.fontMetrics().averageCharWidth() * 50);
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (finished.load(std::memory_order_acquire)) {
            loop.quit();
            return;
        }
        const int n = count.load(std::memory_order_relaxed);
        if (text.steps > 0) {
            progress.setValue(n);
        }
        if (cancel.load(std::memory_order_relaxed)) {
            return; // the label says it is stopping
        }
        progress.setLabelText(label(n));
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        // The dialog also emits canceled when it is closed, so without this check the close()
        // below would turn a normal end into a cancel.
        if (finished.load(std::memory_order_acquire)) {
            return;
        }
        cancel.store(true, std::memory_order_relaxed);
        progress.setLabelText(text.stopping);
    });
    look.start(kLookMs);
    progress.show();
    // The work may have ended before the loop runs: the first look sees it.
    loop.exec();
    worker.join();
    progress.close();
    return cancel.load();
}
