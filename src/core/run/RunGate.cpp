#include "RunGate.h"

void RunGate::Resume() {
    // The beat goes before the run is set: a worker ending the beat in between clears a
    // run bit that is set again right after.
    m_control.fetch_and(~kOneBeat);
    m_control.fetch_or(kRun);
    m_control.notify_all();
}

void RunGate::RunOneBeat() {
    m_control.fetch_or(kRun | kOneBeat);
    m_control.notify_all();
}

bool RunGate::EndBeat(int32_t control) {
    while ((control & kOneBeat) != 0) {
        if (m_control.compare_exchange_weak(control, control & ~(kRun | kOneBeat))) {
            return true;
        }
    }
    return false;
}

void RunGate::Pause() {
    m_control.fetch_and(~(kRun | kOneBeat));
    for (int32_t inside = m_cycleStart.load(); inside != 0; inside = m_cycleStart.load()) {
        m_cycleStart.wait(inside);
    }
}

void RunGate::WaitUntilHeld() {
    for (int32_t worker = m_worker.load(); worker == kStepping && !StopRequested();
         worker = m_worker.load()) {
        m_worker.wait(worker);
    }
}

void RunGate::RequestStop() {
    m_control.fetch_or(kStop);
    m_control.notify_all();
}

void RunGate::SetWorker(int32_t worker) {
    m_worker.store(worker);
    m_worker.notify_all();
}

void RunGate::Hold() {
    for (;;) {
        SetWorker(kHeld);
        for (int32_t control = m_control.load(); (control & (kRun | kStop)) == 0;
             control = m_control.load()) {
            m_control.wait(control);
        }
        m_worker.store(kStepping);
        if (Released()) {
            return;
        }
    }
}

void RunGate::EnterCycleStart() {
    for (;;) {
        // Raised before the check: a Pause that misses the flag has already cleared the run bit,
        // so the check sees it.
        m_cycleStart.store(1);
        if (Released()) {
            return;
        }
        // Paused before the step began: let the owner go on, and wait here.
        LeaveCycleStart();
        Hold();
    }
}

void RunGate::LeaveCycleStart() {
    m_cycleStart.store(0);
    m_cycleStart.notify_all();
}

void RunGate::BeginWait() {
    // Counts a pacing nap as held, so WaitUntilHeld need not sit it out.
    SetWorker(kHeld);
}

void RunGate::Ended() {
    SetWorker(kEnded);
}
