/*
 * Turns the way a run or a study ended into its exit status and its stderr lines.
 */
#include "RunEnding.h"

#include "ExitStatus.h"
#include "study/RunHazards.h"

#include <csignal>

// The order of the tests decides: a run stopped by SIGTERM whose values were not finite returns
// kExitNotFinite, not kExitSignalBase + 15.
int ExitStatusOf(const RunEnding& ending) {
    if (ending.fileFailed) {
        return kExitFileError;
    }
    if (ending.reportFailed) {
        return kExitReportError;
    }
    if (ending.notFinite) {
        return kExitNotFinite;
    }
    if (ending.notSettled) {
        return kExitNotSettled;
    }
    if (ending.refused) {
        return kExitPointRefused;
    }
    return ending.stoppedBy != 0 ? kExitSignalBase + ending.stoppedBy : 0;
}

std::string NotFiniteLine(int cycle, const std::string& cause) {
    return "the model is no longer finite from cycle " + std::to_string(cycle) +
           " on: " + (cause.empty() ? std::string(kNoFiniteValues) : cause);
}

std::string CycleWarningLine(int cycle, const std::string& text) {
    return "warning: cycle " + std::to_string(cycle) + ": " + text;
}

// Anything but SIGTERM gives "SIGINT", 0 included, so ask only after a stop.
std::string SignalName(int signal) {
    return signal == SIGTERM ? "SIGTERM" : "SIGINT";
}
