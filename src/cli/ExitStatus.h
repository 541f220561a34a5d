#pragma once
// quorvan-sim's exit statuses; where several apply, the lowest is returned. Each has its
// line on stderr.

inline constexpr int kExitFileError = 1;    // a file could not be read or written
inline constexpr int kExitUsageError = 2;   // refused before anything ran: command line, patient
inline constexpr int kExitReportError = 3;  // the report could not be written to standard output
inline constexpr int kExitNotFinite = 4;    // the model's values stopped being finite numbers
inline constexpr int kExitNotSettled = 5;   // --until-settled: a run did not settle in --cycles
inline constexpr int kExitPointRefused = 6; // a point of a study could not run (its heart rate)
// Stopped early by SIGINT (130) or SIGTERM (143): this plus the signal's number, as a
// shell reports a program the signal ended.
inline constexpr int kExitSignalBase = 128;
