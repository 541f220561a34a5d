// quorvan-sim: the headless batch runner. Runs a patient for a number of heart cycles
// and reports each completed cycle.

#include "BatchRun.h"
#include "CliOptions.h"
#include "CycleReport.h"
#include "ParameterSettings.h"
#include "PatientFile.h"
#include "Progress.h"
#include "RecordFolder.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Exit statuses; where several apply, the lowest is returned. Each has its line on stderr.
constexpr int kFileError = 1;   // a file could not be read or written (patient, value files)
constexpr int kUsageError = 2;  // refused before anything ran: the command line or the patient
constexpr int kReportError = 3; // the report could not be written to standard output
constexpr int kNotFinite = 4;   // the model's values stopped being finite numbers

void Say(const std::string& message) {
    std::fprintf(stderr, "quorvan-sim: %s\n", message.c_str());
}

int Refuse(const std::string& message) {
    Say(message);
    return kUsageError;
}

int Fail(const std::string& message) {
    Say(message);
    return kFileError;
}

// The report on standard output. Every write is checked: a full disk or a reader that
// has gone is one line on stderr, told once, and the report stops there.
class ReportStream {
public:
    // False once a write has failed.
    bool Check() {
        if (m_failed) {
            return false;
        }
        if (std::ferror(stdout) != 0 || std::fflush(stdout) != 0) {
            Failed(errno);
        }
        return !m_failed;
    }
    // The last flush and the close; false when any write of the report failed.
    bool Close() {
        if (m_failed) {
            return false;
        }
        if (std::ferror(stdout) != 0 || std::fclose(stdout) != 0) {
            Failed(errno);
        }
        return !m_failed;
    }
    bool FailedOnce() const { return m_failed; }

private:
    void Failed(int error) {
        m_failed = true;
        Say(std::string("cannot write the report: ") + std::strerror(error != 0 ? error : EIO));
    }

    bool m_failed = false;
};

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    // A reader that goes away (| head) makes the report's writes fail; the run still
    // ends as asked, with its value files and its save.
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit is a full disk too: a failed write, not the end of the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const CliParse parse = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parse.error.empty()) {
        return Refuse(parse.error);
    }
    const CliOptions& options = parse.options;
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return ReportStream().Close() ? 0 : kReportError;
    }

    std::string openError;
    const std::unique_ptr<CPacientDoc> doc = OpenPatient(options.patientFile, openError);
    if (!doc) {
        return Fail(openError);
    }
    PatientModel& patient = doc->Patient();
    if (const std::string error = WriteSettings(patient, options.settings); !error.empty()) {
        return Refuse(error);
    }
    patient.TakeEditedParameters();
    if (const std::string error = CheckHeartRate(patient); !error.empty()) {
        const std::string from =
            options.patientFile.empty() ? std::string() : "\"" + options.patientFile + "\": ";
        return Refuse(from + error);
    }
    // Before the run, which could take hours, rather than when it is over.
    if (!options.saveFile.empty()) {
        if (const std::string error = CheckSaveFile(options.saveFile); !error.empty()) {
            return Fail(error);
        }
    }

    BatchRecording recording;
    if (!options.recordFolder.empty()) {
        if (const std::string error = PrepareRecordFolder(options.recordFolder); !error.empty()) {
            return Fail(error);
        }
        recording.folder = options.recordFolder;
        recording.onFailure = [](const std::string& report) { Say("value files: " + report); };
    }

    ReportStream report;
    const auto reporter = MakeReporter(options.format, stdout);
    reporter->Begin();
    report.Check();
    // Without a report there is nothing left to run for, unless files are asked for.
    const bool runWithoutReport = !options.saveFile.empty() || !options.recordFolder.empty();
    int firstNotFinite = 0;
    Progress progress(options.cycles);
    const uint64_t unrecorded = RunCycles(
        patient, options.cycles,
        [&](const CycleRecord& record) {
            if (!record.finite && firstNotFinite == 0) {
                firstNotFinite = record.cycle;
                progress.Clear();
                Say("the model is no longer finite from cycle " + std::to_string(record.cycle) +
                    " on: its extremes and indices are not numbers");
            }
            if (!report.FailedOnce()) {
                progress.Clear();
                reporter->Report(record);
                report.Check();
            }
            progress.Update(record.cycle);
            return !report.FailedOnce() || runWithoutReport;
        },
        recording, [&](double cyclesDone) { progress.Update(cyclesDone); });
    progress.Clear();
    report.Close();

    bool fileFailed = unrecorded != 0; // a cycle missing from the value files
    if (!options.saveFile.empty()) {
        if (const std::string error = SavePatient(*doc, options.saveFile, options.cycles);
            !error.empty()) {
            Say(error);
            fileFailed = true;
        }
    }
    if (fileFailed) {
        return kFileError;
    }
    if (report.FailedOnce()) {
        return kReportError;
    }
    return firstNotFinite != 0 ? kNotFinite : 0;
}
