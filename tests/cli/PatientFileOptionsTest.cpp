// quorvan-sim with patient files: a patient made headless with --save, run again from
// its file, and files that cannot be read or written.

#include "CliOptions.h"
#include "SimTestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct SimRun {
    int status;
    std::string out;
    std::string err;
};

// Puts the text between double quotes, as the runner's messages show a file name. Nothing inside
// it is escaped.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

// A JSON report line without its "start" field, the one thing a run from a file does
// not carry on: the total simulated time.
std::string WithoutStart(const std::string& line) {
    // Cuts from the key through the comma and space after its value: {"cycle": 1, "start": 0,
    // "steps": 9} becomes {"cycle": 1, "steps": 9}. The line must hold the field with another one
    // after it, or the offsets are meaningless.
    const std::size_t start = line.find("\"start\": ");
    const std::size_t end = line.find(", ", start);
    return line.substr(0, start) + line.substr(end + 2);
}

class PatientFileOptions : public SimTestFolder {
protected:
    PatientFileOptions() : SimTestFolder("quorvan_sim_patient_") {}

    // Runs the real program through the shell and waits for it. The arguments are shell text, so a
    // caller must quote whatever the shell would interpret, such as the brackets in 'R[9]=1.5e8'.
    // The two streams go to separate files, so a test can check one without the other.
    SimRun Sim(const std::string& arguments) const {
        const std::filesystem::path out = folder / "stdout.txt";
        const std::filesystem::path err = folder / "stderr.txt";
        const std::string command = std::string(QUORVAN_SIM_PATH) + " " + arguments + " >" +
                                    out.string() + " 2>" + err.string();
        const int status = std::system(command.c_str());
        // Both files are read here, before they are removed below. The status is -1 when the shell
        // did not end by exiting.
        SimRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(err)};
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return run;
    }

    std::string Path(const std::string& name) const { return (folder / name).string(); }
};

} // namespace

TEST(PatientFileArguments, APatientFileAndASaveFileAreTaken) {
    const CliParse parse = ParseCommandLine({"p.ptn", "--cycles", "0", "--save", "out.ptn"});
    ASSERT_EQ(parse.error, "");
    EXPECT_EQ(parse.options.patientFile, "p.ptn");
    EXPECT_EQ(parse.options.saveFile, "out.ptn");
    // An empty name stands for no patient file given.
    EXPECT_EQ(ParseCommandLine({}).options.patientFile, "");
    EXPECT_NE(ParseCommandLine({"a.ptn", "b.ptn"}).error, "");
    EXPECT_NE(ParseCommandLine({"--save"}).error, "");
}

TEST_F(PatientFileOptions, EditsSavedHeadlessAreRunFromTheFile) {
    // With zero cycles the edits are saved before any step has been simulated, so the run from the
    // file starts where the run with --set does.
    const SimRun save =
        Sim("--set Frequency=60 --set 'R[9]=1.5e8' --cycles 0 --save " + Path("p.ptn"));
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(save.err, "");
    EXPECT_EQ(Lines(save.out).size(), 2u); // the table's title and unit lines, no cycle

    const SimRun fromFile = Sim(Path("p.ptn") + " --cycles 2 --format jsonl");
    const SimRun withEdits = Sim("--set Frequency=60 --set 'R[9]=1.5e8' --cycles 2 --format jsonl");
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    ASSERT_EQ(withEdits.status, 0) << withEdits.err;
    // Even the start fields agree here, since both runs begin at time 0.
    EXPECT_EQ(fromFile.out, withEdits.out);
    // Frequency 60 gives 60 / 60 = 1 s per cycle instead of the built-in 0.8 s, so this rules out
    // two runs that agree only because both ignored the edit.
    EXPECT_NE(fromFile.out.find("\"steps\": 33335"), std::string::npos); // a 1 s cycle
}

TEST_F(PatientFileOptions, ARunFromASavedPatientContinuesWhereTheRunEnded) {
    const SimRun first = Sim("--cycles 2 --save " + Path("settled.ptn") + " --format jsonl");
    ASSERT_EQ(first.status, 0) << first.err;
    const SimRun next = Sim(Path("settled.ptn") + " --cycles 1 --format jsonl");
    const SimRun straight = Sim("--cycles 3 --format jsonl");
    ASSERT_EQ(next.status, 0) << next.err;
    ASSERT_EQ(straight.status, 0) << straight.err;
    const auto nextLines = Lines(next.out);
    const auto straightLines = Lines(straight.out);
    ASSERT_EQ(nextLines.size(), 1u);
    ASSERT_EQ(straightLines.size(), 3u);
    // The first cycle from the file is the third of the unbroken run, so its number is rewritten
    // from 3 to 1 before comparing. The position is looked up in the full line but used in the
    // shortened one, which works only while "cycle" comes before "start". The 10 is the length of
    // "cycle": 3 with its quotes.
    EXPECT_EQ(WithoutStart(nextLines[0]),
              WithoutStart(straightLines[2])
                  .replace(straightLines[2].find("\"cycle\": 3"), 10, "\"cycle\": 1"));
}

TEST_F(PatientFileOptions, TheFileKeepsAllButTheSimulatedTimeWhichOnlyTheDialysisPumpFollows) {
    // Each device runs on from the file exactly; the dialysis pump's pressure follows the
    // simulated time, which a run of the file starts again at 0: after 3 beats of 0.8 s
    // its 1 s period is out of step, and the next cycle differs.
    const struct {
        const char* set;
        // Whether the cycle after reopening must equal the unbroken run's fourth. Three beats end
        // at about 2.4 s, some 0.4 s into a 1 s period, while the reopened run begins that period
        // at 0.
        bool same;
    } cases[] = {
        {"--set 'Activate[0]=1'", true},
        {"--set 'Activate[1]=1'", true},
        {"--set 'Activate[2]=1'", false},
    };
    for (const auto& c : cases) {
        const std::string set = c.set;
        ASSERT_EQ(Sim(set + " --cycles 3 --save " + Path("p.ptn")).status, 0) << set;
        // No --set is given here, so the device can only be active because the file says so.
        const SimRun next = Sim(Path("p.ptn") + " --cycles 1 --format jsonl");
        const SimRun straight = Sim(set + " --cycles 4 --format jsonl");
        const auto nextLines = Lines(next.out);
        const auto straightLines = Lines(straight.out);
        ASSERT_EQ(nextLines.size(), 1u) << set;
        ASSERT_EQ(straightLines.size(), 4u) << set;
        // The comma is part of the match, so a start of 0.8 would not pass for 0.
        EXPECT_NE(nextLines[0].find("\"start\": 0,"), std::string::npos) << nextLines[0];
        const std::string expected =
            WithoutStart(straightLines[3])
                .replace(straightLines[3].find("\"cycle\": 4"), 10, "\"cycle\": 1");
        // Compares the outcome with the expected one, so the dialysis case fails if the lines turn
        // out equal.
        EXPECT_EQ(WithoutStart(nextLines[0]) == expected, c.same) << set;
    }
}

TEST_F(PatientFileOptions, FilesThatCannotBeReadOrWrittenGiveOneLineAndStatus1) {
    {
        // The inner block closes the stream, so the bytes are on disk before the runner opens the
        // file.
        std::ofstream junk(folder / "junk.ptn", std::ios::binary);
        junk << "not a patient";
    }
    // The parent folder does not exist, and --save must report that rather than create it. The
    // spaces in the name are why the case below wraps it in single quotes.
    const std::string missingFolder = Path("no such folder/p.ptn");
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {Path("junk.ptn"), Quoted(Path("junk.ptn")) + ": not a readable patient file"},
        {Path("missing.ptn"), "cannot open " + Quoted(Path("missing.ptn"))},
        {"--cycles 0 --save '" + missingFolder + "'", "cannot save " + Quoted(missingFolder)},
    };
    for (const auto& c : cases) {
        const SimRun run = Sim(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        // Finding the text at position 0 makes this a prefix check: the message may go on after
        // it, but still on the one line counted above.
        EXPECT_EQ(run.err.rfind("quorvan-sim: " + c.message, 0), 0u) << run.err;
    }
}
