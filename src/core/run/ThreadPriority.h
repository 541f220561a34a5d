#pragma once
// Scheduling priority of a worker thread. Where the system refuses a change (an
// unprivileged process may not leave the idle class again on Linux), the thread keeps
// the priority it has; the run goes on either way.

#include <thread>

// Runs the thread only when nothing else wants the processor. Returns whether it took.
bool SetIdlePriority(std::thread::native_handle_type thread);
// The ordinary time-sharing priority. Returns whether it took.
bool SetNormalPriority(std::thread::native_handle_type thread);
// Whether a simulation worker runs in the idle class: yes, unless the environment says
// QUORVAN_WORKER_PRIORITY=normal (a machine busy with other work would otherwise hold the
// simulation back almost to a stop; the test suite runs its workers so).
bool WorkersRunIdle();
