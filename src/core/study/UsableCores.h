#pragma once
// How many processors this process may really use: those it may run on, no more than the
// share of processor time its control group grants (a container's CPU limit).

int UsableCores();

// The most points a study runs at once: quorvan-sim --jobs, Python's jobs.
inline constexpr int kMaxJobs = 1024;
