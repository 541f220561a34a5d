// quorvan-sim --record DIR as a user runs it: the ten value files of exactly the cycles
// run, and one clear line with status 1 where the folder cannot be used.

#include "SimTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kFileNames[] = {"flow.dat", "volume.dat", "pressure.dat", "INa.dat", "Is.dat",
                                  "Ik.dat",   "Ix.dat",     "Ist.dat",      "Vm.dat",  "cca.dat"};

// At 600 beats per minute a cycle is 1112 lines.
constexpr int kLinesAt600 = 1112;

struct SimRun {
    int status;
    std::string err;
};

// The first `lines` lines of text.
std::string FirstLines(const std::string& text, int lines) {
    size_t end = 0;
    for (int line = 0; line < lines; ++line) {
        end = text.find('\n', end) + 1;
    }
    return text.substr(0, end);
}

int CountLines(const std::string& text) {
    int lines = 0;
    for (char c : text) {
        lines += c == '\n';
    }
    return lines;
}

class RecordTest : public SimTestFolder {
protected:
    RecordTest() : SimTestFolder("quorvan_sim_record_") {}

    SimRun Sim(const std::string& arguments) const {
        const std::filesystem::path err = folder / "stderr.txt";
        // A runner that hangs (on a FIFO, say) is ended after a minute.
        std::string command = "timeout 60 " + std::string(QUORVAN_SIM_PATH);
        command += " --format csv --set Frequency=600 ";
        command += arguments;
        command += " >/dev/null 2>";
        command += err.string();
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(err)};
    }
};

} // namespace

TEST_F(RecordTest, WritesTheTenFilesWithExactlyTheCyclesRunIntoAFolderItMakes) {
    const std::filesystem::path values = folder / "new" / "values";
    const SimRun run = Sim("--cycles 3 --record " + values.string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* name : kFileNames) {
        const std::string text = Read(values / name);
        EXPECT_EQ(CountLines(text), 1 + 3 * kLinesAt600) << name;
        EXPECT_EQ(text.rfind("time;", 0), 0u) << name;
    }
    // The last cycle ends at 0.3 s: its last line is 1111 * 3 steps past 0.2 s.
    const std::string flow = Read(values / "flow.dat");
    const size_t last = flow.rfind("\r\n", flow.size() - 3) + 2;
    EXPECT_NEAR(std::strtod(flow.c_str() + last, nullptr), 0.2 + 1111 * 3 * 3e-5, 1e-6);

    const SimRun again = Sim("--cycles 1 --record " + values.string()); // appends, no header
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(CountLines(Read(values / "cca.dat")), 1 + 4 * kLinesAt600);
}

TEST_F(RecordTest, FolderThatCannotBeMadeOrWrittenIsOneLineAndStatus1) {
    std::ofstream(folder / "a-file") << "x";
    for (const std::string& target :
         {(folder / "a-file").string(), (folder / "a-file" / "below").string(),
          std::string("/proc")}) {
        const SimRun run = Sim("--cycles 1 --record " + target);
        EXPECT_EQ(run.status, 1) << target;
        EXPECT_EQ(CountLines(run.err), 1) << target << ": " << run.err;
        EXPECT_NE(run.err.find(target), std::string::npos) << run.err;
    }
}

TEST_F(RecordTest, NothingIsWrittenThroughALinkOrIntoAnythingButARegularFile) {
    // What a planted name could point at, outside the folder: it must stay as it is.
    const std::filesystem::path outside = folder / "p.txt";
    const struct {
        const char* what;
        const char* name; // under the folder
        std::function<void(const std::filesystem::path&)> plant;
        const char* says; // empty: the run goes on, recording beside it
    } cases[] = {
        {"a link at the write test's old name", ".quorvan-sim-write-test",
         [&](const std::filesystem::path& at) { std::filesystem::create_symlink(outside, at); },
         ""},
        {"a link as a value file", "flow.dat",
         [&](const std::filesystem::path& at) { std::filesystem::create_symlink(outside, at); },
         "a symbolic link"},
        {"a link to nowhere", "cca.dat",
         [&](const std::filesystem::path& at) {
             std::filesystem::create_symlink(folder / "nowhere", at);
         },
         "a symbolic link"},
        {"a FIFO", "volume.dat",
         [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
         "not a regular file"},
        {"a folder", "pressure.dat",
         [](const std::filesystem::path& at) { std::filesystem::create_directory(at); },
         "not a regular file"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path values = folder / "values";
        std::filesystem::remove_all(values);
        std::filesystem::remove_all(folder / "nowhere");
        std::filesystem::create_directories(values);
        std::ofstream(outside, std::ios::binary) << "keep";
        c.plant(values / c.name);
        const SimRun run = Sim("--cycles 1 --record " + values.string());
        EXPECT_EQ(Read(outside), "keep") << c.what;
        EXPECT_FALSE(std::filesystem::exists(folder / "nowhere")) << c.what;
        if (*c.says == '\0') {
            EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
            EXPECT_EQ(CountLines(Read(values / "flow.dat")), 1 + kLinesAt600) << c.what;
            continue;
        }
        // Refused before the run: one line naming the file, and no file written.
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(CountLines(run.err), 1) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find((values / c.name).string() + "\": " + c.says), std::string::npos)
            << c.what << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(values / "Ik.dat")) << c.what;
    }
}

#ifdef QUORVAN_PYTHON
TEST_F(RecordTest, SeveralRunnersRecordingIntoOneFolderAppendWholeCycles) {
    constexpr int kRuns = 8;
    constexpr int kCycles = 6;
    const std::filesystem::path alone = folder / "alone";
    const std::filesystem::path shared = folder / "shared";
    const SimRun lone = Sim("--cycles " + std::to_string(kCycles) + " --record " + alone.string());
    ASSERT_EQ(lone.status, 0) << lone.err;

    // All at once, into one folder; the test goes on once every one of them has ended.
    std::string runs = "status=0; pids=; for i in $(seq " + std::to_string(kRuns) + "); do ";
    runs += std::string(QUORVAN_SIM_PATH) + " --format csv --set Frequency=600 --cycles " +
            std::to_string(kCycles) + " --record " + shared.string() + " >/dev/null & ";
    runs += "pids=\"$pids $!\"; done; for pid in $pids; do wait $pid || status=1; done; ";
    runs += "exit $status";
    const std::string script = (folder / "runs.sh").string();
    std::ofstream(script) << runs << "\n";
    ASSERT_EQ(std::system(("sh " + script).c_str()), 0);

    const std::string check = std::string(QUORVAN_PYTHON) + " " + QUORVAN_VALUE_FILE_CHECK + " " +
                              shared.string() + " " + alone.string() + " " + std::to_string(kRuns) +
                              " " + std::to_string(kCycles) + " 2>&1";
    FILE* pipe = popen(check.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        said.append(buffer, n);
    }
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_EQ(said, "ok\n");
}
#endif

TEST_F(RecordTest, ATornValueFileIsCutBackToTheSameWholeRowsInEveryFileBeforeTheRunAppends) {
    const std::filesystem::path values = folder / "values";
    const struct {
        const char* what;
        const char* file; // torn after two cycles
        size_t cut;       // bytes cut off its end
        size_t zeros;     // zero bytes put after them, as a run killed inside an append
        int rowsBefore;   // whole rows of every file before the run
        std::vector<std::string> says;
    } cases[] = {
        {"cut by hand",
         "volume.dat",
         100,
         0,
         2 * kLinesAt600 - 1,
         {"volume.dat\" ended inside a line: cut back by",
          "\"" + (values / "flow.dat").string() + "\", \"" + (values / "pressure.dat").string() +
              "\", \"" + (values / "INa.dat").string() + "\"",
          "cut back by 1 row to the 2223 whole rows of \"" + (values / "volume.dat").string() +
              "\", so that the value files line up row by row"}},
        {"a run killed as it appended",
         "volume.dat",
         0,
         5000,
         2 * kLinesAt600,
         {"volume.dat\" ended inside a cycle: cut back by 5000 bytes to its last whole cycle"}},
        // Killed as it appended to pressure.dat: flow and volume have the cycle, the rest
        // not yet.
        {"a cycle torn between the files",
         "pressure.dat",
         0,
         90000,
         kLinesAt600,
         {"pressure.dat\" ended inside a cycle: cut back by 90000 bytes",
          "\"" + (values / "flow.dat").string() + "\", \"" + (values / "volume.dat").string() +
              "\" cut back by 1112 rows to the 1112 whole rows of"}},
        {"the last row of pressure.dat cut short",
         "pressure.dat",
         37,
         0,
         2 * kLinesAt600 - 1,
         {"pressure.dat\" ended inside a line: cut back by", "cut back by 1 row to the 2223"}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(values);
        ASSERT_EQ(Sim("--cycles 2 --record " + values.string()).status, 0);
        std::string torn = Read(values / c.file);
        if (c.rowsBefore == kLinesAt600) {
            // The torn file and those after it in the order of writing hold the first
            // cycle only; the torn one then what its append had written: zeros.
            for (const char* name : {"pressure.dat", "INa.dat", "Is.dat", "Ik.dat", "Ix.dat",
                                     "Ist.dat", "Vm.dat", "cca.dat"}) {
                const std::string first = FirstLines(Read(values / name), 1 + kLinesAt600);
                std::ofstream(values / name, std::ios::binary | std::ios::trunc) << first;
            }
            torn = FirstLines(torn, 1 + kLinesAt600) + std::string(c.zeros, '\0');
        } else {
            torn = torn.substr(0, torn.size() - c.cut) + std::string(c.zeros, '\0');
        }
        std::ofstream(values / c.file, std::ios::binary | std::ios::trunc) << torn;
        const SimRun run = Sim("--cycles 1 --record " + values.string());
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
        EXPECT_EQ(CountLines(run.err), static_cast<int>(c.says.size() > 1 ? 2 : 1))
            << c.what << ": " << run.err;
        for (const std::string& said : c.says) {
            EXPECT_NE(run.err.find(said), std::string::npos) << c.what << ": " << run.err;
        }
        // Whole rows, the same number in every file, none glued to the next run's first.
        for (const char* name : kFileNames) {
            const std::string after = Read(values / name);
            EXPECT_EQ(CountLines(after), 1 + c.rowsBefore + kLinesAt600) << c.what << ": " << name;
            std::istringstream lines(after);
            std::string header;
            std::getline(lines, header);
            for (std::string line; std::getline(lines, line);) {
                ASSERT_EQ(line.back(), '\r') << c.what;
                ASSERT_EQ(line.find_first_not_of("0123456789.e+-;\r"), std::string::npos)
                    << c.what << ": " << name << ": " << line;
            }
        }
        // The next run finds nothing to cut.
        const SimRun again = Sim("--cycles 1 --record " + values.string());
        EXPECT_EQ(again.status, 0) << c.what;
        EXPECT_EQ(again.err, "") << c.what;
    }
}

TEST_F(RecordTest, AFileItCannotReadAsItsOwnIsRefusedAndNoFileIsChanged) {
    const std::filesystem::path values = folder / "values";
    const char* const kConverted =
        "its lines end in LF alone, not in CR LF as a value file's do (was it converted?)";
    const struct {
        const char* what;
        int cycles; // recorded before
        std::function<void()> change;
        const char* file; // the one named
        const char* why;
    } cases[] = {
        {"line ends converted to LF", 1,
         [&] {
             for (const char* name : kFileNames) {
                 std::string text = Read(values / name);
                 text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
                 std::ofstream(values / name, std::ios::binary | std::ios::trunc) << text;
             }
         },
         "flow.dat", kConverted},
        {"line ends converted after ten cycles", 10,
         [&] {
             std::string text = Read(values / "Vm.dat");
             text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
             std::ofstream(values / "Vm.dat", std::ios::binary | std::ios::trunc) << text;
         },
         "Vm.dat", kConverted},
        {"a file of one's own", 0,
         [&] { std::ofstream(values / "volume.dat", std::ios::binary) << "a;b\n1;2\n3;4\n"; },
         "volume.dat", "its first line is not the header line of this value file"},
        {"a whole last line that is not a row", 1,
         [&] { std::ofstream(values / "cca.dat", std::ios::binary | std::ios::app) << "1;2\r\n"; },
         "cca.dat", "its last line is not a row of 5 values"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(values);
        std::filesystem::create_directories(values);
        if (c.cycles > 0) {
            ASSERT_EQ(
                Sim("--cycles " + std::to_string(c.cycles) + " --record " + values.string()).status,
                0);
        }
        c.change();
        std::vector<std::string> before;
        for (const char* name : kFileNames) {
            before.push_back(std::filesystem::exists(values / name) ? Read(values / name) : "-");
        }
        const SimRun run = Sim("--cycles 1 --record " + values.string());
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.err, "quorvan-sim: cannot record into \"" + (values / c.file).string() +
                               "\": " + c.why +
                               "; it is left as it is (move it away, or record into another "
                               "folder)\n")
            << c.what;
        for (size_t f = 0; f < std::size(kFileNames); ++f) {
            EXPECT_EQ(std::filesystem::exists(values / kFileNames[f]) ? Read(values / kFileNames[f])
                                                                      : "-",
                      before[f])
                << c.what << ": " << kFileNames[f];
        }
    }
}

TEST_F(RecordTest, SigtermAndSigintStopARunWithWholeCyclesItsSaveAndAStatusOfTheirOwn) {
    for (const int signal : {SIGTERM, SIGINT}) {
        const std::filesystem::path values = folder / "values";
        const std::filesystem::path save = folder / "p.ptn";
        const std::filesystem::path err = folder / "stderr.txt";
        std::filesystem::remove_all(values);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen(err.c_str(), "w", stderr);
            ::execl(QUORVAN_SIM_PATH, QUORVAN_SIM_PATH, "--set", "Frequency=600", "--cycles",
                    "1000000", "--record", values.c_str(), "--save", save.c_str(), nullptr);
            ::_exit(127);
        }
        // Some cycles in, at a moment the run chooses: between or inside appends.
        for (int wait = 0; wait < 600 && CountLines(Read(values / "cca.dat")) < 1 + 3 * kLinesAt600;
             ++wait) {
            ::usleep(10000);
        }
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        const std::string said = Read(err);
        EXPECT_EQ(CountLines(said), 1) << said;
        EXPECT_EQ(said.rfind(std::string("quorvan-sim: stopped by ") +
                                 (signal == SIGTERM ? "SIGTERM" : "SIGINT") + " after ",
                             0),
                  0u)
            << said;
        // Every file holds the same whole cycles: the cycle in hand went in whole or not at all.
        const int lines = CountLines(Read(values / "flow.dat"));
        EXPECT_EQ((lines - 1) % kLinesAt600, 0) << lines;
        EXPECT_GE(lines, 1 + 3 * kLinesAt600);
        for (const char* name : kFileNames) {
            const std::string text = Read(values / name);
            EXPECT_EQ(CountLines(text), lines) << name;
            EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << name;
        }
        // The save is made, and nothing of it is left behind.
        const SimRun reopened = Sim(save.string() + " --cycles 1");
        EXPECT_EQ(reopened.status, 0) << reopened.err;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().filename().string().rfind(".quorvan-", 0), std::string::npos)
                << entry.path();
        }
    }
}

// A study stops as a run does: the points in hand are dropped whole, every finished row
// is written, a study of one point keeps its whole cycles and its save.
TEST_F(RecordTest, SigtermAndSigintStopAStudyWithItsFinishedRowsAndAStatusOfTheirOwn) {
    const std::filesystem::path values = folder / "values";
    const std::filesystem::path save = folder / "p.ptn";
    const std::filesystem::path out = folder / "stdout.txt";
    const std::filesystem::path err = folder / "stderr.txt";
    const struct {
        const char* what;
        int signal;
        std::vector<std::string> arguments;
        const char* says; // the start of the one line
    } cases[] = {
        // Point 0 ends in a moment; point 1's cycles take seconds each.
        {"a sweep",
         SIGTERM,
         {"--sweep", "Frequency=75,0.5", "--cycles", "3", "--jobs", "2", "--format", "csv"},
         "quorvan-sim: stopped by SIGTERM: 1 of 2 points finished, their rows written; 1 in "
         "hand was dropped and 0 not started\n"},
        {"a shard on one core",
         SIGINT,
         {"--sweep", "Frequency=75,70,0.5,80,60,90", "--cycles", "3", "--jobs", "1", "--shard",
          "0/2", "--format", "csv"},
         "quorvan-sim: stopped by SIGINT: 1 of 3 points finished, their rows written; 1 in "
         "hand was dropped and 1 not started\n"},
        {"a run until settled",
         SIGTERM,
         {"--set", "Frequency=600", "--until-settled=1e-30", "--settle", "plain", "--cycles",
          "100000", "--record", values.string(), "--save", save.string(), "--format", "csv"},
         "quorvan-sim: stopped by SIGTERM after "},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(values);
        std::filesystem::remove(save);
        std::filesystem::remove(out); // not the last case's, read before this one writes
        std::filesystem::remove(err);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::freopen(out.c_str(), "w", stdout);
            std::freopen(err.c_str(), "w", stderr);
            std::vector<char*> argv = {const_cast<char*>(QUORVAN_SIM_PATH)};
            for (const std::string& argument : c.arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(QUORVAN_SIM_PATH, argv.data());
            ::_exit(127);
        }
        // Until the quick point's row is out, or some cycles are recorded.
        for (int wait = 0; wait < 1000 && CountLines(Read(out)) < 2 &&
                           CountLines(Read(values / "cca.dat")) < 1 + 3 * kLinesAt600;
             ++wait) {
            ::usleep(10000);
        }
        ::usleep(200000); // the slow point well inside a cycle
        ::kill(pid, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << c.what << ": ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << c.what;
        const std::string said = Read(err);
        EXPECT_EQ(CountLines(said), 1) << c.what << ": " << said;
        EXPECT_EQ(said.rfind(c.says, 0), 0u) << c.what << ": " << said;
        if (!c.arguments.empty() && c.arguments[0] == "--sweep") {
            // The header and the quick point's row, point 0.
            const std::vector<std::string> rows = Lines(Read(out));
            ASSERT_EQ(rows.size(), 2u) << c.what << ": " << Read(out);
            EXPECT_EQ(rows[1].rfind("0;75;3;-;0;-;sealed;ok;", 0), 0u) << rows[1];
            continue;
        }
        // The run until settled: whole cycles in every file, and a save equal to that of
        // a run of the cycles it completed.
        const std::string cycles = said.substr(said.find("after ") + 6);
        const int run = std::stoi(cycles);
        EXPECT_EQ(CountLines(Read(values / "flow.dat")), 1 + run * kLinesAt600) << said;
        for (const char* name : kFileNames) {
            EXPECT_EQ(CountLines(Read(values / name)), 1 + run * kLinesAt600) << name;
        }
        const std::filesystem::path same = folder / "same.ptn";
        ASSERT_EQ(Sim("--cycles " + std::to_string(run) + " --save " + same.string()).status, 0);
        // The model's and chambers' blocks at the end; the personal data before them hold
        // the date of each save.
        const size_t blocks = 880 + 4 * 152;
        const std::string saved = Read(save);
        const std::string alone = Read(same);
        ASSERT_EQ(saved.size(), alone.size());
        EXPECT_EQ(saved.substr(saved.size() - blocks), alone.substr(alone.size() - blocks)) << said;
    }
}
