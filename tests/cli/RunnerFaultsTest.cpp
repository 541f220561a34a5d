// quorvan-sim under bad input and failing output, as a user meets them: nothing hangs,
// nothing prints garbage as data, no failure ends with status 0, and no asked-for save
// is lost.

#include "SimTestFolder.h"
#include "document/CPacientDoc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct SimRun {
    int status;
    std::string out;
    std::string err;
};

std::vector<std::string> Fields(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);) {
        if (!field.empty()) {
            fields.push_back(field);
        }
    }
    return fields;
}

class RunnerFaults : public SimTestFolder {
protected:
    RunnerFaults() : SimTestFolder("quorvan_sim_faults_") {}

    // The runner's arguments; stdout goes where `out` says (a file of the test unless
    // given), and a runner that hangs is ended after a minute.
    SimRun Sim(const std::string& arguments, const std::string& out = "") const {
        const std::filesystem::path outFile = folder / "stdout.txt";
        const std::filesystem::path errFile = folder / "stderr.txt";
        const std::string command = "timeout 60 " + std::string(QUORVAN_SIM_PATH) + " " +
                                    arguments + (out.empty() ? " >" + outFile.string() : out) +
                                    " 2>" + errFile.string();
        const int status = std::system(command.c_str());
        SimRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(outFile), Read(errFile)};
        std::filesystem::remove(outFile);
        std::filesystem::remove(errFile);
        return run;
    }

    std::string Path(const std::string& name) const { return (folder / name).string(); }
};

void ExpectOneLine(const SimRun& run, const std::string& says, const std::string& what) {
    EXPECT_EQ(Lines(run.err).size(), 1u) << what << ": " << run.err;
    EXPECT_NE(run.err.find(says), std::string::npos) << what << ": " << run.err;
    EXPECT_EQ(run.err.rfind("quorvan-sim: ", 0), 0u) << what << ": " << run.err;
}

} // namespace

TEST_F(RunnerFaults, AHeartRateThatNeverEndsACycleIsRefusedWhereverItComesFrom) {
    // A patient file holding all zeros, exactly as long as a patient with empty texts
    // (the label "3.0" is three bytes more).
    auto doc = CPacientDoc::CreateNew();
    std::string error;
    ASSERT_TRUE(doc->OnSaveDocument(Path("p.ptn"), error)) << error;
    const auto size = std::filesystem::file_size(Path("p.ptn")) - 3;
    std::ofstream(Path("zeros.ptn"), std::ios::binary) << std::string(size, '\0');
    doc->Model().EditParameters(
        [](ModelParameters& p) { p.Frequency = std::numeric_limits<double>::quiet_NaN(); });
    ASSERT_TRUE(doc->OnSaveDocument(Path("nan.ptn"), error)) << error;
    // A sparse file of 2 GB: nothing but zeros, and far too long for a patient.
    { std::ofstream(Path("sparse.ptn")); }
    std::filesystem::resize_file(Path("sparse.ptn"), uintmax_t{2} << 30);

    const struct {
        std::string arguments;
        int status;
        std::string says;
        std::string warns; // a file's values that cannot be, named before the refusal
    } cases[] = {
        {"--set Frequency=0", 2, "--set Frequency = 0 is not allowed: it must be at least 0.001",
         ""},
        {"--set Frequency=1e-400", 2, "Frequency = 0 is not allowed", ""},
        {"--set Frequency=-75", 2, "Frequency = -75 is not allowed", ""},
        {"--set Frequency=1e-300", 2, "Frequency = 1e-300 is not allowed", ""},
        {"--set Frequency=0.0009", 2, "Frequency = 0.0009 is not allowed", ""},
        {"--set Frequency=nan", 2, "is not a number", ""},
        // A file is the user's: it opens, says what cannot be, and the run is refused.
        {Path("zeros.ptn"), 2, "zeros.ptn\": the heart rate (Frequency) is 0;",
         "zeros.ptn\" holds values their parameters cannot hold, and runs with them as the "
         "file has it: C[0] = 0 (must be above 0), C[1] = 0 (must be above 0), C[2] = 0 (must be "
         "above 0), C[3] = 0 (must be above 0) and 72 more"},
        {Path("nan.ptn"), 2, "nan.ptn\": the heart rate (Frequency) is nan;",
         "nan.ptn\" holds a value its parameter cannot hold, and runs with it as the file has "
         "it: Frequency = nan (not a finite number)"},
        {Path("sparse.ptn"), 1, "sparse.ptn\": not a readable patient file", ""},
        {"/dev/zero", 1, "\"/dev/zero\": not a regular file", ""},
    };
    for (const auto& c : cases) {
        const SimRun run = Sim(c.arguments + " --cycles 1");
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        if (c.warns.empty()) {
            ExpectOneLine(run, c.says, c.arguments);
            continue;
        }
        const std::vector<std::string> said = Lines(run.err);
        ASSERT_EQ(said.size(), 2u) << run.err;
        EXPECT_EQ(said[0].rfind("quorvan-sim: warning: \"", 0), 0u) << said[0];
        EXPECT_NE(said[0].find(c.warns), std::string::npos) << said[0];
        EXPECT_NE(said[1].find(c.says), std::string::npos) << said[1];
    }
    // The lowest heart rate allowed is taken.
    const SimRun lowest = Sim("--set Frequency=0.001 --cycles 0");
    EXPECT_EQ(lowest.status, 0) << lowest.err;
}

TEST_F(RunnerFaults, AFileHoldingAValueItsParameterCannotHoldOpensWithAWarningNamingIt) {
    auto doc = CPacientDoc::CreateNew();
    doc->Model().EditParameters([](ModelParameters& p) {
        p.Weight = -80;
        p.Height = 0;
    });
    std::string error;
    ASSERT_TRUE(doc->OnSaveDocument(Path("odd.ptn"), error)) << error;
    for (const std::string& arguments : {Path("odd.ptn") + " --cycles 1",
                                         Path("odd.ptn") + " --sweep Frequency=70,80 --cycles 1"}) {
        const SimRun run = Sim(arguments + " --format csv");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err,
                  "quorvan-sim: warning: \"" + Path("odd.ptn") +
                      "\" holds values their parameters cannot hold, and runs with them as "
                      "the file has it: Weight = -80 (must be above 0), Height = 0 (must "
                      "be above 0)\n")
            << arguments;
        EXPECT_NE(run.out, "") << arguments;
    }
    // The patient runs as the file has it, and is saved so.
    ASSERT_EQ(Sim(Path("odd.ptn") + " --cycles 1 --save " + Path("again.ptn")).status, 0);
    const auto again = CPacientDoc::Open(Path("again.ptn"), error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(again->Model().Edited.Weight, -80);
    EXPECT_EQ(again->Model().Edited.Height, 0);
}

TEST_F(RunnerFaults, AModelThatIsNoLongerFinitePrintsNoTrackerStartValuesAndEndsWithStatus4) {
    for (const char* format : {"table", "csv", "jsonl"}) {
        const SimRun run = Sim(std::string("--set 'C[4]=2e-10' --cycles 3 --format ") + format);
        EXPECT_EQ(run.status, 4) << format;
        // Warned before the run, and the stop names the cause.
        const std::string cause =
            "the step of 3e-05 s is too long for the stiffest part of the model, the Aorta "
            "(C[4] = 2e-10 m3/Pa with its wall viscosity ViscosityCoef[1] = 0.18 s, acting on "
            "the inertial flows through L[2], L[3], L[4]): the Runge-Kutta step is stable there "
            "only below about 9.75e-06 s";
        EXPECT_EQ(run.err, "quorvan-sim: warning: " + cause +
                               "\nquorvan-sim: the model is no longer finite from cycle 1 on: " +
                               cause + "\n");
        const std::vector<std::string> lines = Lines(run.out);
        const std::size_t titles = std::string(format) == "table" ? 2 : format[0] == 'c' ? 1 : 0;
        ASSERT_EQ(lines.size(), titles + 3) << format;
        for (std::size_t row = titles; row < lines.size(); ++row) {
            if (format[0] == 'j') {
                // Every extreme and index is null; no number of the trackers' start.
                const std::string& line = lines[row];
                const std::string extremes =
                    line.substr(line.find("\"P\""), line.find("\"end\"") - line.find("\"P\""));
                EXPECT_EQ(extremes.find_first_of("0123456789"), std::string::npos) << extremes;
                continue;
            }
            const std::vector<std::string> fields =
                Fields(lines[row], format[0] == 't' ? ' ' : ';');
            ASSERT_EQ(fields.size(), 12u) << lines[row];
            EXPECT_EQ(fields[1].find("75"), 0u) << lines[row]; // the heart rate is still one
            for (std::size_t f = 2; f < fields.size(); ++f) {
                EXPECT_EQ(fields[f], "nan") << format << " row " << row << ": " << lines[row];
            }
        }
    }
    // A sound run says nothing of the kind.
    const SimRun sound = Sim("--cycles 1");
    EXPECT_EQ(sound.status, 0);
    EXPECT_EQ(sound.err, "");
}

TEST_F(RunnerFaults, ARunThatStopsBeingFiniteSaysWhy) {
    const struct {
        std::string arguments;
        int cycle;         // the first that is no longer finite
        std::string warns; // before the run, and again as the cause
    } cases[] = {
        // A pump whose characteristic rises with its head: its inlet runs away.
        {"--set 'Activate[0]=1' --set Speed=2700 --cycles 12", 11,
         "the rotary pump at 2700 rot/min has no stable operating point: no head stops it (its "
         "flow never falls below 4.53 l/min) and above 287 mmHg its flow rises with the head, "
         "so the pump turns into a negative resistance that empties its inlet"},
        // The pulmonary artery's wall viscosity against its two inertances (with sealed
        // valves the run lasts through its first cycle).
        {"--set 'C[0]=3.5e-9' --cycles 2", 2,
         "the step of 3e-05 s is too long for the stiffest part of the model, the Pulmonary "
         "Artery (C[0] = 3.5e-09 m3/Pa with its wall viscosity ViscosityCoef[0] = 0.18 s, "
         "acting on the inertial flows through L[0], L[1]): the Runge-Kutta step is stable "
         "there only below about 2.7e-05 s"},
        // An inertance so small that the artery's viscous wall moves its flow within
        // microseconds.
        {"--set 'L[0]=1' --cycles 1", 1,
         "the step of 3e-05 s is too long for the stiffest part of the model, the Pulmonary "
         "Artery (C[0] = 9.9e-08 m3/Pa with its wall viscosity ViscosityCoef[0] = 0.18 s, "
         "acting on the inertial flows through L[0], L[1]): the Runge-Kutta step is stable "
         "there only below about 1.53e-06 s"},
    };
    for (const auto& c : cases) {
        const SimRun run = Sim(c.arguments + " --format csv");
        EXPECT_EQ(run.status, 4) << c.arguments;
        // Between the two, the cycles' own warnings (the pump's inlet drawn below zero).
        const std::vector<std::string> said = Lines(run.err);
        ASSERT_GE(said.size(), 2u) << run.err;
        EXPECT_EQ(said.front(), "quorvan-sim: warning: " + c.warns) << c.arguments;
        EXPECT_EQ(said.back(), "quorvan-sim: the model is no longer finite from cycle " +
                                   std::to_string(c.cycle) + " on: " + c.warns)
            << c.arguments;
    }
    // Just inside what the step takes, and a pump speed some head stops: no such warning
    // and no failure.
    // The aorta too stiff for 30 us runs at half the step.
    for (const char* sound :
         {"--set 'C[4]=5e-10' --step 1.5e-5", "--set 'C[4]=6.3e-10'", "--set 'C[0]=4.3e-9'",
          "--set 'Activate[0]=1' --set Speed=2500", "--set Speed=2700"}) {
        const SimRun run = Sim(std::string(sound) + " --cycles 2 --format csv");
        EXPECT_EQ(run.status, 0) << sound;
        EXPECT_EQ(run.err.find("too long"), std::string::npos) << sound << ": " << run.err;
        EXPECT_EQ(run.err.find("no stable operating point"), std::string::npos) << run.err;
    }
}

TEST_F(RunnerFaults, AReportThatCannotBeWrittenIsOneLineAndStatus3) {
    for (const char* arguments :
         {"--cycles 2", "--cycles 2 --format csv", "--cycles 2 --format jsonl", "--help"}) {
        const SimRun run = Sim(arguments, " >/dev/full");
        EXPECT_EQ(run.status, 3) << arguments;
        ExpectOneLine(run, "cannot write the report: No space left on device", arguments);
    }
    // A file limit of 1 KiB: the report stops part-way, like a disk that fills.
    const std::string command = "sh -c 'ulimit -f 2; exec " + std::string(QUORVAN_SIM_PATH) +
                                " --cycles 20 --set Frequency=600 >" + Path("report.txt") + " 2>" +
                                Path("stderr.txt") + "'";
    const int status = std::system(command.c_str());
    const SimRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", Read(Path("stderr.txt"))};
    EXPECT_EQ(run.status, 3);
    ExpectOneLine(run, "cannot write the report: File too large", "a file limit");
}

TEST_F(RunnerFaults, AReaderThatGoesAwayDoesNotLoseTheSave) {
    const std::string save = Path("after.ptn");
    const std::string command = "sh -c '" + std::string(QUORVAN_SIM_PATH) +
                                " --set Frequency=600 --cycles 60 --save " + save + " 2>" +
                                Path("stderr.txt") + "; echo $? >" + Path("status.txt") +
                                "' | head -c 1 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Read(Path("status.txt")), "3\n") << Read(Path("stderr.txt"));
    EXPECT_NE(Read(Path("stderr.txt")).find("cannot write the report: Broken pipe"),
              std::string::npos);
    // The whole run was saved: the patient after all 60 cycles, as a run without a
    // reader saves it (the blocks after the personal data, which hold today's date).
    std::string error;
    const auto saved = CPacientDoc::Open(save, error);
    ASSERT_NE(saved, nullptr) << error;
    EXPECT_EQ(saved->Model().Active.Frequency, 600);
    const SimRun whole = Sim("--set Frequency=600 --cycles 60 --save " + Path("whole.ptn"));
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string blocks = Read(save), wholeBlocks = Read(Path("whole.ptn"));
    constexpr std::size_t kBlocks = 880 + 4 * 152;
    ASSERT_EQ(blocks.size(), wholeBlocks.size());
    EXPECT_EQ(blocks.substr(blocks.size() - kBlocks), wholeBlocks.substr(blocks.size() - kBlocks));
}

TEST_F(RunnerFaults, ASaveTargetThatCannotBeWrittenIsRefusedBeforeTheRun) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(Path("folder"));
    std::ofstream(Path("read-only.ptn")) << "old";
    std::filesystem::permissions(Path("read-only.ptn"), std::filesystem::perms::owner_read);
    std::filesystem::create_symlink("fifo", Path("link-to-fifo"));
    const struct {
        std::string target;
        std::string says;
    } cases[] = {
        {Path("fifo"), "not a regular file"},
        {Path("link-to-fifo"), "not a regular file"},
        {Path("folder"), "not a regular file"},
        {Path("read-only.ptn"), "the file is read-only"},
        {Path("no such folder/p.ptn"), "No such file or directory"},
    };
    for (const auto& c : cases) {
        const SimRun run = Sim("--cycles 1000000 --save '" + c.target + "'");
        EXPECT_EQ(run.status, 1) << c.target;
        EXPECT_EQ(run.out, "") << c.target; // not a cycle ran
        ExpectOneLine(run, "cannot save \"" + c.target + "\": " + c.says, c.target);
    }
    EXPECT_EQ(Read(Path("read-only.ptn")), "old");
    EXPECT_TRUE(std::filesystem::is_fifo(Path("fifo")));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link-to-fifo")));
}

TEST_F(RunnerFaults, AnOptionIsNeverTakenForTheValueOfTheOneBefore) {
    const SimRun run = Sim("--record --save " + Path("out.ptn"));
    EXPECT_EQ(run.status, 2);
    ExpectOneLine(run, "--record needs the folder", "--record --save");
    EXPECT_FALSE(std::filesystem::exists("--save"));
    EXPECT_FALSE(std::filesystem::exists(Path("out.ptn")));
}

TEST_F(RunnerFaults, APatientThatIsNoLongerFiniteIsNotSaved) {
    std::ofstream(Path("old.ptn"), std::ios::binary) << "the patient before";
    const struct {
        std::string target;
        const char* says;
    } cases[] = {
        {Path("old.ptn"), "is as it was"},
        {Path("new.ptn"), "was not written"},
    };
    for (const auto& c : cases) {
        const SimRun run = Sim("--set 'C[4]=2e-10' --cycles 2 --save " + c.target);
        EXPECT_EQ(run.status, 1) << run.err;
        const std::vector<std::string> said = Lines(run.err);
        ASSERT_EQ(said.size(), 3u) << run.err; // the warning, the stop, the save
        EXPECT_EQ(said[2],
                  "quorvan-sim: the model is no longer finite, so the save was not made: \"" +
                      c.target + "\" " + c.says);
    }
    EXPECT_EQ(Read(Path("old.ptn")), "the patient before");
    EXPECT_FALSE(std::filesystem::exists(Path("new.ptn")));
}

TEST_F(RunnerFaults, ALineEndInAnArgumentDoesNotSplitTheMessage) {
    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"--set 'Fre\nquency=60'", "Fre\\nquency"},
        {"--set 'Frequency=6\r0'", "6\\r0"},
        {"--format 'csv\n'", "csv\\n"},
        {"--cycles '1\n2'", "1\\n2"},
        {"'no\nsuch.ptn'", "no\\nsuch.ptn"},
        {"--save '" + Path("no folder\n") + "/p.ptn'", "no folder\\n/p.ptn"},
    };
    for (const auto& c : cases) {
        const SimRun run = Sim(c.arguments + " --cycles 1");
        EXPECT_NE(run.status, 0) << c.arguments;
        ExpectOneLine(run, c.says, c.arguments);
    }
}

TEST_F(RunnerFaults, SigtermAndSigintDuringASaveLeaveNoTemporaryFile) {
    // A short run and its save, stopped at moments spread over both; the save is made
    // whole or the run has not reached it, and nothing of it is left behind.
    std::mt19937 random(20261219);
    const std::string save = Path("p.ptn");
    // The moments spread over as long as the whole takes in this build.
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(Sim("--set Frequency=600 --cycles 1 --save " + save).status, 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - begin)
                          .count();
    std::filesystem::remove(save);
    for (int i = 0; i < 80; ++i) {
        const int signal = i % 2 == 0 ? SIGTERM : SIGINT;
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            ::execl(QUORVAN_SIM_PATH, QUORVAN_SIM_PATH, "--set", "Frequency=600", "--cycles", "1",
                    "--save", save.c_str(), nullptr);
            ::_exit(127);
        }
        ::usleep(
            std::uniform_int_distribution<useconds_t>(0, static_cast<useconds_t>(took))(random));
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Before its handlers are in place (as it starts) the signal ends it: it has
        // written nothing yet.
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename().string().rfind(".quorvan-", 0), std::string::npos)
            << entry.path();
    }
    if (std::filesystem::exists(save)) {
        std::string error;
        EXPECT_NE(CPacientDoc::Open(save, error), nullptr) << error;
    }
}

// Under a memory limit that leaves room for a few threads only, a study with many jobs
// runs on the threads it can start, or stops with one line and status 1: never an abort.
TEST_F(RunnerFaults, AStudyThatCannotStartItsThreadsNeverAborts) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#else
    const std::string err = (folder / "err.txt").string();
    const std::string command = "ulimit -v 400000; " + std::string(QUORVAN_SIM_PATH) +
                                " --sweep Frequency=60:120:60 --cycles 1 --jobs 100 >/dev/null 2>" +
                                err;
    const int status = std::system(("sh -c '" + command + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "killed by a signal";
    const int code = WEXITSTATUS(status);
    EXPECT_TRUE(code == 0 || code == 1) << code;
    const std::string said = Read(err);
    if (code == 1) {
        // Which runs short first, a thread or the memory a point needs, varies with the run.
        EXPECT_TRUE(said.find("could not start a thread") != std::string::npos ||
                    said.find("out of memory") != std::string::npos)
            << said;
        EXPECT_EQ(Lines(said).size(), 1u) << said;
    }
#endif
}
