#pragma once
// Long work runs on a thread of its own while a window-modal progress dialog with Cancel
// says how far it is; the user-interface thread serves its events meanwhile and never
// waits on the work.

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

// What the dialog shows: its window title and object name, its label before the first
// look and once Cancel is pressed, and the steps of its bar (none: a busy bar).
struct WorkProgressText {
    QString windowTitle;
    QString objectName;
    QString first;
    QString stopping;
    int steps = 0;
};

// What the work is given: it tells how far it is through done, and stops soon once
// cancel is true.
struct WorkProgress {
    std::atomic<int>& done;
    const std::atomic<bool>& cancel;
};

// Runs work on a thread of its own while the dialog over parent shows label(done) at every
// look and, with steps, its bar at done; returns once work has returned, true if Cancel
// was pressed before then (pressed or closed later, it is too late to count).
bool RunWithProgress(const WorkProgressText& text, const std::function<QString(int done)>& label,
                     const std::function<void(const WorkProgress&)>& work, QWidget* parent);
