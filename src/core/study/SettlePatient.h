#pragma once
// A patient brought to its periodic state before it is shown: what a program calls to
// open a scenario settled. It runs on the caller's thread (a worker of the program's,
// never its user-interface thread), on a patient that nothing else steps meanwhile and
// whose edits have been taken (PatientModel::TakeEditedParameters). Progress is told
// after every cycle; a cancel is seen within a few thousand steps, and the patient is
// then left at the end of its last whole cycle, from where it may run on.

#include "BatchRun.h"
#include "SettleMethod.h"
#include "StudyPoint.h"
#include "model/PatientModel.h"

#include <atomic>
#include <functional>

struct SettleRequest {
    double tolerance = 1e-6; // the settle detector's (a scenario's settleTolerance)
    int maxCycles = 1000;    // the limit (a scenario's settleLimit)
    SettleMethod method = SettleMethod::Accelerated;
};

// Where the settling stands after a cycle: report.cycles of limit run so far, and
// report.method, maps and residual as they are.
struct SettleProgress {
    const SettleReport& report;
    int limit;
};

// Any thread may cancel; the settling thread sees it.
class SettleCancel {
public:
    void Cancel() { m_stop.signal.store(1, std::memory_order_relaxed); }
    bool Cancelled() const { return m_stop.signal.load(std::memory_order_relaxed) != 0; }
    BatchStop& Stop() { return m_stop; }

private:
    BatchStop m_stop;
};

// Runs the patient until settled (or the limit, or a cancel). The outcome says how it
// ended: settled with its period, not settled within the limit, not finite, refused (a
// heart rate that never ends a cycle), or stopped (cancelled); outcome.settle how it got
// there.
PointOutcome SettlePatient(PatientModel& patient, const SettleRequest& request,
                           const std::function<void(const SettleProgress&)>& onProgress = {},
                           SettleCancel* cancel = nullptr);
