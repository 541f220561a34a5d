// quorvan-sim: the headless batch runner. Runs a patient for a number of heart cycles
// and reports each completed cycle.

#include "BatchRun.h"
#include "CliOptions.h"
#include "CycleReport.h"
#include "ParameterSettings.h"
#include "PatientFile.h"
#include "Progress.h"
#include "RecordFolder.h"

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kUsageError = 2;
constexpr int kRecordError = 1;
constexpr int kFileError = 1;

int Refuse(const std::string& message) {
    std::fprintf(stderr, "quorvan-sim: %s\n", message.c_str());
    return kUsageError;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    const CliParse parse = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parse.error.empty()) {
        return Refuse(parse.error);
    }
    const CliOptions& options = parse.options;
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }

    std::string openError;
    const std::unique_ptr<CPacientDoc> doc = OpenPatient(options.patientFile, openError);
    if (!doc) {
        std::fprintf(stderr, "quorvan-sim: %s\n", openError.c_str());
        return kFileError;
    }
    PatientModel& patient = doc->Patient();
    if (const std::string error = WriteSettings(patient, options.settings); !error.empty()) {
        return Refuse(error);
    }
    patient.TakeEditedParameters();

    BatchRecording recording;
    if (!options.recordFolder.empty()) {
        if (const std::string error = PrepareRecordFolder(options.recordFolder); !error.empty()) {
            std::fprintf(stderr, "quorvan-sim: %s\n", error.c_str());
            return kRecordError;
        }
        recording.folder = options.recordFolder;
        recording.onFailure = [](const std::string& report) {
            std::fprintf(stderr, "quorvan-sim: value files: %s\n", report.c_str());
        };
    }

    const auto reporter = MakeReporter(options.format, stdout);
    reporter->Begin();
    Progress progress(options.cycles);
    const uint64_t unrecorded = RunCycles(
        patient, options.cycles,
        [&](const CycleRecord& record) {
            progress.Clear();
            reporter->Report(record);
            progress.Update(record.cycle);
        },
        recording);
    if (!options.saveFile.empty()) {
        if (const std::string error = SavePatient(*doc, options.saveFile, options.cycles);
            !error.empty()) {
            std::fprintf(stderr, "quorvan-sim: %s\n", error.c_str());
            return kFileError;
        }
    }
    // A cycle missing from the value files is a failed run, though every cycle ran.
    return unrecorded == 0 ? 0 : kRecordError;
}
