// The document's worker in the browser edition. A page runs each patient in a Web Worker
// of its own (WebPatient steps it there), so the document's worker starts no thread: it
// holds the run and never leaves its pause. Built in place of the threaded worker.

#include "run/CQuorvanThread.h"

CQuorvanThread::CQuorvanThread(PatientModel& patient, std::filesystem::path valueFolder)
    : m_run(patient, std::move(valueFolder)) {}

CQuorvanThread::~CQuorvanThread() = default;

void CQuorvanThread::Resume() {}

void CQuorvanThread::Pause() {}

void CQuorvanThread::BeginStop() {}

void CQuorvanThread::RequestStop() {}
