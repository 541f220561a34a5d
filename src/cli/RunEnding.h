#pragma once
// How a run or a study ended: the lines that say what cut it short and the exit status
// (ExitStatus.h), written once for both.

#include <string>

// What went wrong; where several did, the lowest status is returned.
struct RunEnding {
    bool fileFailed = false;   // a value file or the save could not be written
    bool reportFailed = false; // the report on standard output could not be written
    bool notFinite = false;    // the model's values stopped being finite numbers
    bool notSettled = false;   // --until-settled: a run did not settle in --cycles
    bool refused = false;      // a point of a study could not run
    int stoppedBy = 0;         // the signal (SIGTERM, SIGINT) that stopped it early, or 0
};

int ExitStatusOf(const RunEnding& ending);

// "the model is no longer finite from cycle N on: " and the cause, or what shows it when
// no cause was found.
std::string NotFiniteLine(int cycle, const std::string& cause);

// "warning: cycle N: " and what the cycle's values left that the model can represent.
std::string CycleWarningLine(int cycle, const std::string& text);

// "SIGTERM" or "SIGINT".
std::string SignalName(int signal);
