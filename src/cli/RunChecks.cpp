/*
 * Makes the checks and warnings that a single run and a study share, and sends what they find to
 * stderr. A warning changes no status; a failed output check comes back as an exit status, which
 * the callers return before any cycle runs.
 */
#include "RunChecks.h"

#include "ExitStatus.h"
#include "ReportStream.h"
#include "study/PatientFile.h"
#include "study/RecordFolder.h"

void WarnOfValuesOutsideLimits(CPacientDoc& doc, const std::string& patientFile) {
    if (const std::string warning = OutOfLimitsWarning(doc, patientFile); !warning.empty()) {
        SayOnStderr("warning: " + warning);
    }
}

// The first failure ends the check, so the record folder is not prepared when the save file is
// refused.
int CheckOutputFiles(const CliOptions& options) {
    if (!options.saveFile.empty()) {
        if (const std::string error = CheckSaveFile(options.saveFile); !error.empty()) {
            SayOnStderr(error);
            return kExitFileError;
        }
    }
    if (!options.recordFolder.empty()) {
        if (const std::string error = PrepareRecordFolder(
                options.recordFolder, [](const std::string& line) { SayOnStderr(line); });
            !error.empty()) {
            SayOnStderr(error);
            return kExitFileError;
        }
    }
    return 0;
}

BatchRecording RecordingOf(const CliOptions& options) {
    BatchRecording recording;
    if (!options.recordFolder.empty()) {
        recording.folder = options.recordFolder;
        recording.onFailure = [](const std::string& report) {
            SayOnStderr("value files: " + report);
        };
        recording.onMended = [](const std::string& mended) { SayOnStderr(mended); };
    }
    return recording;
}

std::vector<RunHazard> WarnOfHazards(const PatientModel& patient, double step) {
    // The list is empty when nothing was found, and then nothing is printed.
    std::vector<RunHazard> hazards = FindRunHazards(patient, step);
    for (const RunHazard& hazard : hazards) {
        SayOnStderr("warning: " + hazard.text);
    }
    return hazards;
}
