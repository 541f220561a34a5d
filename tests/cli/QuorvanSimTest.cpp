// The batch runner as a user runs it: the real program, its exit status and its output.

#include "RunSim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int CountLines(const std::string& text) {
    int lines = 0;
    for (char c : text) {
        lines += c == '\n';
    }
    return lines;
}

// The value of "key": N in a JSON line, read back as the runner wrote it.
double JsonNumber(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\": ");
    EXPECT_NE(at, std::string::npos) << key;
    return std::strtod(line.c_str() + at + key.size() + 4, nullptr);
}

} // namespace

TEST(QuorvanSim, RefusesBadInputBeforeRunningWithOneLineAndStatus2) {
    for (const char* arguments :
         {"--set 'R[23]=1'", "--set Nope=1", "--set 'R[9]=abc'", "--cycles -3", "--wat"}) {
        const RunResult run = RunSim(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
        EXPECT_EQ(CountLines(run.err), 1) << arguments << ": " << run.err;
    }
}

TEST(QuorvanSim, TableAndCsvHaveOneRowPerCycle) {
    const RunResult table = RunSim("--cycles 2");
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(CountLines(table.out), 2 + 2); // title and unit lines
    EXPECT_NE(table.out.find("LV Pmax"), std::string::npos);

    const RunResult csv = RunSim("--cycles 2 --format csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(CountLines(csv.out), 1 + 2);
    EXPECT_EQ(csv.out.rfind("cycle;HR [1/min];LV Pmin [mmHg];", 0), 0u);
}

TEST(QuorvanSim, JsonlReportsEachCycleWithSettingsAppliedFromTheFirst) {
    const RunResult run = RunSim("--cycles 2 --format jsonl --set Frequency=60");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(CountLines(run.out), 2);
    const std::string first = run.out.substr(0, run.out.find('\n'));
    const std::string second = run.out.substr(run.out.find('\n') + 1);
    EXPECT_EQ(JsonNumber(first, "cycle"), 1);
    // A 1 s cycle from the very first: steps until the start time reaches 1 s.
    EXPECT_EQ(JsonNumber(first, "steps"), 33335);
    EXPECT_EQ(JsonNumber(second, "start"), 1.0);
    // The first computation of a new model is not reported: cycle 1 has real indices.
    EXPECT_NEAR(JsonNumber(first, "BSA"), 2.0284882, 1e-7);
    EXPECT_EQ(first.find("null"), std::string::npos);
}
