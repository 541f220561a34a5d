// The value-file recorder inside the worker's pass, driven without a thread: what a
// recorded cycle looks like in the ten files and which cycles reach them.

#include "TempFolder.h"

#include "run/SimulationRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kFileNames[] = {"flow.dat", "volume.dat", "pressure.dat", "INa.dat", "Is.dat",
                                  "Ik.dat",   "Ix.dat",     "Ist.dat",      "Vm.dat",  "cca.dat"};

// Rounds to six significant digits, so 0.000123456789 becomes "0.000123457". Expected values go
// through this because the fields are compared as text.
std::string Printf(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", 6, v);
    return text;
}

// Text that isn't a number reads as 0 and fails nothing here, so callers skip the header line.
double Number(const std::string& field) {
    return std::strtod(field.c_str(), nullptr);
}

// Drives the run pass by pass on the test's own thread, so a test can switch recording at an exact
// step. A finished cycle reaches the files only in the first pass of the next one, hence the extra
// Pass() before files are read.
class RecorderPassTest : public ::testing::Test {
protected:
    RecorderPassTest() : patient(std::make_unique<PatientModel>()) {}

    // A frequency of 0 keeps the model's default rate. Another rate must be taken over before the
    // run is built and enters its loop. The folder is not created here, which the missing-folder
    // test relies on.
    void Start(const std::filesystem::path& values, double frequency = 0) {
        if (frequency != 0) {
            patient->Model.EditParameters([&](ModelParameters& p) { p.Frequency = frequency; });
            patient->TakeEditedParameters();
        }
        run = std::make_unique<SimulationRun>(*patient, values);
        run->EnterLoop();
    }

    // Ends with the pass that closes the current cycle. Called in mid cycle it runs only what is
    // left of it.
    void RunCycle() {
        while (!run->Pass().cycleEnded) {
        }
    }

    // Asserts that the passes stay inside one cycle. A failed ASSERT leaves only this helper, not
    // the test that called it.
    void RunPasses(int passes) {
        for (int i = 0; i < passes; ++i) {
            ASSERT_FALSE(run->Pass().cycleEnded);
        }
    }

    std::vector<std::string> Lines(const char* name) const {
        return CrLfLines(ReadFile(folder.path() / name));
    }

    // The start time of every cycle in a file, one per block of data lines.
    std::vector<double> CycleStarts(const char* name, size_t linesPerCycle) const {
        const std::vector<std::string> lines = Lines(name);
        std::vector<double> starts;
        EXPECT_EQ((lines.size() - 1) % linesPerCycle, 0u) << name;
        for (size_t at = 1; at < lines.size(); at += linesPerCycle) {
            starts.push_back(Number(SplitFields(lines[at])[0]));
        }
        return starts;
    }

    TempFolder folder;
    std::unique_ptr<PatientModel> patient;
    // Declared last, so destroyed first: the run is built on the patient and must not outlive it.
    std::unique_ptr<SimulationRun> run;
};

// At 600 beats per minute: n = 3336 rows, stride 3.
constexpr size_t kLinesAt600 = 1112;

} // namespace

TEST_F(RecorderPassTest, DefaultCycleGives1026LinesPerFileOfTheStateBeforeEachStep) {
    Start(folder.path());
    run->SetStoreValues(true);
    // What the files must show: the state as it stands before the step of every 26th pass.
    struct Expected {
        double flow7, volume8, pressure7, vmLV, ccaRA;
    };
    std::vector<Expected> expected;
    int32_t k = 0;
    do {
        // Read before the pass, which moves the step on. When the loop ends, k is therefore the
        // last step of the cycle, not the first of the next.
        k = patient->Model.State.StepInCycle;
        if (k % 26 == 0) {
            const ModelState& s = patient->Model.State;
            expected.push_back(
                {s.F[7], s.V[8], s.P[7], patient->LV.State.Vm, patient->RA.State.CCa});
        }
    } while (!run->Pass().cycleEnded);
    EXPECT_EQ(k, 26667);
    EXPECT_TRUE(Lines("flow.dat").empty()); // written at the next cycle start
    run->Pass();

    // Steps 0 to 26667 hold 1026 multiples of 26, the last being 25 * 1041 + 625 = 26650.
    ASSERT_EQ(expected.size(), 1026u);
    for (const char* name : kFileNames) {
        const std::vector<std::string> lines = Lines(name);
        ASSERT_EQ(lines.size(), 1027u) << name;
        EXPECT_EQ(lines[0].rfind("time;", 0), 0u) << name;
        // Each count includes the time column: 25 flows, 20 volumes or pressures, or 4 chamber
        // values follow it.
        const size_t columns =
            std::string(name) == "flow.dat"                                            ? 26
            : std::string(name) == "volume.dat" || std::string(name) == "pressure.dat" ? 21
                                                                                       : 5;
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(SplitFields(lines[i]).size(), columns) << name << " line " << i;
        }
        for (size_t j = 0; j < 1026; ++j) {
            const double time = Number(SplitFields(lines[j + 1])[0]);
            // The tolerance is relative, the most that rounding to six digits can shift a value:
            // 3.9e-6 at row 1000, where the time is 0.78. Row 0 has no tolerance and must read
            // exactly 0.
            ASSERT_NEAR(time, j * 0.00078, 5e-6 * j * 0.00078) << name << " line " << j;
        }
    }
    const std::vector<std::string> flow = Lines("flow.dat");
    const std::vector<std::string> volume = Lines("volume.dat");
    const std::vector<std::string> pressure = Lines("pressure.dat");
    const std::vector<std::string> vm = Lines("Vm.dat");
    const std::vector<std::string> cca = Lines("cca.dat");
    for (size_t j = 0; j < 1026; ++j) {
        // The 1 + steps over the time column, so the second number is the index in the model's
        // array. In the chamber files 0 is RA and 3 is LV.
        ASSERT_EQ(SplitFields(flow[j + 1])[1 + 7], Printf(expected[j].flow7)) << j;
        ASSERT_EQ(SplitFields(volume[j + 1])[1 + 8], Printf(expected[j].volume8)) << j;
        ASSERT_EQ(SplitFields(pressure[j + 1])[1 + 7], Printf(expected[j].pressure7)) << j;
        ASSERT_EQ(SplitFields(vm[j + 1])[1 + 3], Printf(expected[j].vmLV)) << j;
        ASSERT_EQ(SplitFields(cca[j + 1])[1 + 0], Printf(expected[j].ccaRA)) << j;
    }
}

TEST_F(RecorderPassTest, LaterCyclesAppendUnderTheOneHeader) {
    Start(folder.path(), 600);
    run->SetStoreValues(true);
    for (int cycle = 0; cycle < 3; ++cycle) {
        RunCycle();
    }
    run->Pass(); // the fourth cycle start appends the third cycle
    for (const char* name : kFileNames) {
        const std::vector<std::string> lines = Lines(name);
        ASSERT_EQ(lines.size(), 1 + 3 * kLinesAt600) << name;
        size_t headers = 0;
        for (const std::string& line : lines) {
            headers += line.rfind("time", 0) == 0;
        }
        EXPECT_EQ(headers, 1u) << name;
    }
    const std::vector<double> starts = CycleStarts("flow.dat", kLinesAt600);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NEAR(starts[0], 0.0, 1e-12);
    EXPECT_NEAR(starts[1], 0.1, 1e-6);
    EXPECT_NEAR(starts[2], 0.2, 1e-6);
}

// A cycle counts only if recording was on from its first pass to its last. Of the four cycles,
// starting at 0, 0.1, 0.2 and 0.3 s, the second and fourth qualify.
TEST_F(RecorderPassTest, OnlyCyclesRecordedFromStartToEndReachTheFiles) {
    Start(folder.path(), 600);
    RunPasses(1000);
    run->SetStoreValues(true); // mid cycle 1: nothing until the next cycle start
    RunCycle();
    RunCycle(); // cycle 2, recorded throughout
    RunPasses(1000);
    // Ten passes without recording are enough to lose cycle 3, although it is on again before the
    // cycle ends.
    run->SetStoreValues(false); // off and on again within cycle 3
    RunPasses(10);
    run->SetStoreValues(true);
    RunCycle();
    RunCycle(); // cycle 4, recorded throughout
    run->Pass();
    const std::vector<double> starts = CycleStarts("flow.dat", kLinesAt600);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[0], 0.1, 1e-6);
    EXPECT_NEAR(starts[1], 0.3, 1e-6);
}

TEST_F(RecorderPassTest, RecordingOnAndOffWithinOneCycleWritesNothing) {
    Start(folder.path(), 600);
    RunPasses(1000);
    run->SetStoreValues(true);
    RunPasses(1000);
    run->SetStoreValues(false);
    RunCycle();
    RunCycle();
    run->Pass();
    // Not even a file with a header alone may be left behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(RecorderPassTest, MissingFolderIsReportedOncePerCycleAndTheRunGoesOn) {
    const auto missing = folder.path() / "Values";
    Start(missing, 600);
    run->SetStoreValues(true);
    RunCycle();
    RunCycle();
    // Reports the second failure. The first came with the opening pass of cycle 2, inside the
    // second RunCycle().
    run->Pass();
    const ValueFileStatus status = run->ValueFiles();
    EXPECT_EQ(status.cyclesWritten, 0u);
    EXPECT_EQ(status.cyclesFailed, 2u);
    EXPECT_NE(status.lastError.find(missing.string()), std::string::npos) << status.lastError;
    EXPECT_NE(status.lastError.find("missing"), std::string::npos) << status.lastError;
    EXPECT_FALSE(std::filesystem::exists(missing));

    // Cycle 3 has already begun with the folder missing, yet it is written: the folder need only
    // exist by the next cycle start.
    std::filesystem::create_directory(missing); // the folder is back: recording resumes
    RunCycle();
    run->Pass();
    EXPECT_EQ(run->ValueFiles().cyclesWritten, 1u);
    EXPECT_EQ(CrLfLines(ReadFile(missing / "flow.dat")).size(), 1 + kLinesAt600);
}

#ifdef QUORVAN_PYTHON
TEST_F(RecorderPassTest, PythonsCsvModuleReadsTheFilesWithDelimiterSemicolon) {
    Start(folder.path(), 600);
    run->SetStoreValues(true);
    RunCycle();
    RunCycle();
    run->Pass();
    const std::string script = (folder.path() / "read.py").string();
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(script) << R"(import csv, math, sys
for name in sys.argv[1:]:
    with open(name, newline='') as f:
        rows = list(csv.reader(f, delimiter=';'))
    header, data = rows[0], rows[1:]
    assert header[0] == 'time', name
    assert len(data) == 2 * 1112, (name, len(data))
    for row in data:
        assert len(row) == len(header), (name, row)
        assert all(math.isfinite(float(x)) for x in row), (name, row)
print('read', len(sys.argv) - 1)
)";
    std::string command = QUORVAN_PYTHON;
    command += ' ';
    command += script;
    for (const char* name : kFileNames) {
        command += ' ';
        command += (folder.path() / name).string();
    }
    // Sends Python's error text into the pipe too, so a failed assert in the script shows in the
    // test's message.
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    // Reads to the end of the output before pclose, which waits for the script and returns its
    // status. An assert that fails in the script makes that status nonzero.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(output, "read 10\n");
}
#endif
