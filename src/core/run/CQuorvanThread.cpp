#include "CQuorvanThread.h"

#include "ThreadPriority.h"

CQuorvanThread::CQuorvanThread(PatientModel& patient, std::filesystem::path valueFolder)
    : m_run(patient, std::move(valueFolder)) {
    m_run.SetGate(&m_gate);
    m_thread = std::thread([this] { Loop(); });
    SetIdlePriority(m_thread.native_handle());
}

CQuorvanThread::~CQuorvanThread() {
    RequestStop();
}

void CQuorvanThread::Resume() {
    m_gate.Resume();
}

void CQuorvanThread::Pause() {
    m_gate.Pause();
}

void CQuorvanThread::RequestStop() {
    if (!m_thread.joinable()) {
        return;
    }
    m_gate.RequestStop();
    // Let the last passes run at once rather than when the processor is idle.
    SetNormalPriority(m_thread.native_handle());
    m_thread.join();
}

void CQuorvanThread::Loop() {
    m_gate.WaitForStart();
    m_run.EnterLoop();
    for (;;) {
        m_gate.PausePoint();
        if (m_gate.StopRequested() && m_run.GraphListEmpty()) {
            break;
        }
        m_run.Pass();
    }
    m_gate.Ended();
}
