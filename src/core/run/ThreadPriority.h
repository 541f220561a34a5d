#pragma once
// Scheduling priority of a worker thread. Where the system refuses a change (an
// unprivileged process may not leave the idle class again on Linux), the thread keeps
// the priority it has; the run goes on either way.

#include <thread>

// Runs the thread only when nothing else wants the processor. Returns whether it took.
bool SetIdlePriority(std::thread::native_handle_type thread);
// The ordinary time-sharing priority. Returns whether it took.
bool SetNormalPriority(std::thread::native_handle_type thread);
