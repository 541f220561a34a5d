#include "CQuorvanThread.h"

#include "ThreadPriority.h"

#include <chrono>

namespace {

// The wall clock is read once in this many passes (about a millisecond of simulated
// time), which keeps the pacing well below the cost of the passes themselves.
constexpr int32_t kPassesPerPacingLook = 32;

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

CQuorvanThread::CQuorvanThread(PatientModel& patient, std::filesystem::path valueFolder)
    : m_run(patient, std::move(valueFolder)) {
    m_run.SetGate(&m_gate);
    m_thread = std::thread([this] { Loop(); });
    if (WorkersRunIdle()) {
        SetIdlePriority(m_thread.native_handle());
    }
}

CQuorvanThread::~CQuorvanThread() {
    RequestStop();
}

bool CQuorvanThread::TakeNotFiniteNews(int32_t& cycle, std::string& cause) {
    if (m_notFiniteTold) {
        return false;
    }
    cycle = m_run.FirstNotFiniteCycle();
    if (cycle == 0) {
        return false;
    }
    m_notFiniteTold = true;
    cause = m_run.NotFiniteCause();
    return true;
}

void CQuorvanThread::Resume() {
    m_gate.Resume();
}

void CQuorvanThread::Pause() {
    m_gate.Pause();
}

void CQuorvanThread::BeginStop() {
    if (!m_thread.joinable() || m_gate.StopRequested()) {
        return;
    }
    m_gate.RequestStop();
    // Let the last passes run at once rather than when the processor is idle, where the
    // system allows it.
    SetNormalPriority(m_thread.native_handle());
}

void CQuorvanThread::RequestStop() {
    if (!m_thread.joinable()) {
        return;
    }
    BeginStop();
    m_thread.join();
}

void CQuorvanThread::Loop() {
    RealSpeedPacer pacer;
    int32_t passesSinceLook = 0;
    m_gate.WaitForStart();
    m_run.EnterLoop();
    for (;;) {
        if (m_gate.PausePoint()) {
            pacer.Stop(); // the time held is not made up afterwards
        }
        if (m_gate.StopRequested() && m_run.GraphListEmpty()) {
            break;
        }
        if (m_run.Pass().cycleEnded && m_gate.BeatEnded()) {
            continue; // held at the next pause point, the next cycle's first pass
        }
        const double speed = m_speed.load(std::memory_order_relaxed);
        if (!Paced(speed)) {
            pacer.Stop();
            continue;
        }
        if (++passesSinceLook < kPassesPerPacingLook) {
            continue;
        }
        passesSinceLook = 0;
        const double nap = pacer.Look(WallSeconds(), m_run.SimulatedTime(), speed);
        if (nap > 0 && !m_gate.StopRequested()) {
            m_gate.BeginWait();
            std::this_thread::sleep_for(std::chrono::duration<double>(nap));
            m_gate.EndWait();
        }
    }
    m_gate.Ended();
}
