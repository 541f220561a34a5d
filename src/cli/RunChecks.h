#pragma once
// The checks before a run or a study, which could take hours, made before it rather than
// when it is over. Each tells its line on stderr; a failed one gives the exit status
// (ExitStatus.h) the runner ends with.

#include "CliOptions.h"
#include "study/BatchRun.h"
#include "study/RunHazards.h"

#include <string>
#include <vector>

class CPacientDoc;
class PatientModel;

// The patient runs with values its parameters cannot hold, as its file has them: a warning.
void WarnOfValuesOutsideLimits(CPacientDoc& doc, const std::string& patientFile);

// --save can be written and the --record folder is ready for the value files: 0, or
// kExitFileError when either is not.
int CheckOutputFiles(const CliOptions& options);

// The --record value files a run appends to, each failure and mend told on stderr; no
// folder without --record.
BatchRecording RecordingOf(const CliOptions& options);

// What can be seen beforehand to make the values stop being finite, each a warning; the
// hazards are returned for the cause of a run that is no longer finite.
std::vector<RunHazard> WarnOfHazards(const PatientModel& patient, double step);
