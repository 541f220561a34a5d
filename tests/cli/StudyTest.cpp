// Studies through the real runner: sweeps, shards, jobs and runs until settled.

#include "RunSim.h"
#include "SimTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The "last" object of a study's JSON row.
std::string LastCycle(const std::string& row) {
    const size_t at = row.find("\"last\": ");
    EXPECT_NE(at, std::string::npos);
    return row.substr(at + 8, row.size() - at - 9); // without the row's closing brace
}

// The row's point index.
unsigned long PointOf(const std::string& row) {
    return std::stoul(row.substr(row.find("\"point\": ") + 9));
}

TEST(StudyTest, APointGivesExactlyTheRowOfItsPatientRunAlone) {
    const RunResult study = RunSim(
        "--sweep Frequency=60,80 --sweep LV.kChem=1.4e8,1.64e8 --cycles 3 --format jsonl --jobs 2");
    ASSERT_EQ(study.status, 0) << study.err;
    const std::vector<std::string> rows = Lines(study.out);
    ASSERT_EQ(rows.size(), 4u);
    // Point 2 is the first axis's second value with the second axis's first.
    EXPECT_NE(rows[2].find("\"values\": {\"Frequency\": 80, \"LV.kChem\": 140000000}"),
              std::string::npos)
        << rows[2];
    const RunResult alone =
        RunSim("--set Frequency=80 --set LV.kChem=1.4e8 --cycles 3 --format jsonl");
    ASSERT_EQ(alone.status, 0);
    EXPECT_EQ(LastCycle(rows[2]), Lines(alone.out).back());
}

TEST(StudyTest, ShardsTogetherAreTheStudyInPointOrderAndJobsChangeNothing) {
    const std::string study =
        "--sweep Frequency=60:90:4 --sweep Weight=70,90 --cycles 1 --format jsonl";
    const RunResult whole = RunSim(study + " --jobs 1");
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(RunSim(study + " --jobs 8").out, whole.out);
    for (const int n : {2, 3}) {
        std::vector<std::string> merged;
        for (int k = 0; k < n; ++k) {
            const RunResult share =
                RunSim(study + " --shard " + std::to_string(k) + "/" + std::to_string(n));
            ASSERT_EQ(share.status, 0) << share.err;
            for (const std::string& row : Lines(share.out)) {
                EXPECT_EQ(PointOf(row) % n, static_cast<unsigned long>(k));
                merged.push_back(row);
            }
        }
        std::stable_sort(
            merged.begin(), merged.end(),
            [](const std::string& a, const std::string& b) { return PointOf(a) < PointOf(b); });
        EXPECT_EQ(merged, Lines(whole.out)) << n << " shards";
    }
}

// The fields of a CSV row.
std::vector<std::string> Fields(const std::string& row) {
    std::vector<std::string> fields;
    std::istringstream in(row);
    for (std::string field; std::getline(in, field, ';');) {
        fields.push_back(field);
    }
    return fields;
}

class StudyFiles : public SimTestFolder {
protected:
    StudyFiles() : SimTestFolder("study_") {}
};

TEST_F(StudyFiles, ThePatientFileIsReadOnceBeforeAnythingRuns) {
    const std::string base = (folder / "base.ptn").string();
    const std::string other = (folder / "other.ptn").string();
    ASSERT_EQ(RunSim("--cycles 1 --set Frequency=60 --save " + base).status, 0);
    ASSERT_EQ(RunSim("--cycles 1 --set Frequency=90 --save " + other).status, 0);
    // Point by point on one thread, so that most points start after the file has changed.
    const std::string command = std::string(QUORVAN_SIM_PATH) + " " + base +
                                " --sweep Weight=60:80:20 --cycles 1 --jobs 1 --format csv "
                                "2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> rows;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        rows.emplace_back(line);
        if (rows.size() == 2) {
            // A file replaced during the study, then one removed.
            std::filesystem::rename(other, base);
        } else if (rows.size() == 4) {
            std::filesystem::remove(base);
        }
    }
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(rows.size(), 21u);
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> fields = Fields(rows[i]);
        ASSERT_GT(fields.size(), 8u) << rows[i];
        EXPECT_EQ(fields[7], "ok") << rows[i];
        EXPECT_EQ(fields[8], "60") << rows[i]; // the heart rate of the file as it was
    }
}

TEST(StudyTest, TheTableShowsEverySweptValueAsItRan) {
    // Six digits where they hold the value; every digit where they do not, in a column
    // as wide as its longest value.
    const RunResult study = RunSim(
        "--sweep Frequency=60.123456789,80 --sweep Weight=70:71:4 --sweep Incompetence[3]=0.05 "
        "--cycles 1");
    ASSERT_EQ(study.status, 0) << study.err;
    const std::vector<std::string> lines = Lines(study.out);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0].substr(0, 53), " point    Frequency            Weight ompetence[3] cy");
    EXPECT_EQ(lines[2].substr(0, 53), "     0 60.123456789                70         0.05   ");
    EXPECT_EQ(lines[3].substr(0, 53), "     1 60.123456789 70.33333333333333         0.05   ");
    EXPECT_EQ(lines[9].substr(0, 53), "     7           80                71         0.05   ");
}

TEST(StudyTest, RunsUntilSettledSayHowTheyEnded) {
    const RunResult settled = RunSim("--until-settled=1e-4 --format csv");
    ASSERT_EQ(settled.status, 0) << settled.err;
    const std::vector<std::string> lines = Lines(settled.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("point;cycles;settled;period;method;valves;status;HR [1/min]", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[1].find(";yes;1;anderson;sealed;ok;"), std::string::npos) << lines[1];
    const RunResult plain = RunSim("--until-settled=1e-4 --settle plain --format csv");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(Lines(plain.out)[1].rfind("0;88;yes;1;plain;sealed;ok;", 0), 0u) << plain.out;

    // Not settled by the limit: its own status, and the row says so.
    const RunResult limited = RunSim("--until-settled --cycles 2 --format csv");
    EXPECT_EQ(limited.status, 5);
    EXPECT_NE(Lines(limited.out)[1].find("2;no;0;anderson;sealed;not settled;"), std::string::npos);
    EXPECT_NE(limited.err.find("did not settle within 2 cycles"), std::string::npos);
}

TEST(StudyTest, AScenarioSettlesAtItsOwnToleranceAndLimitUnlessTold) {
    // Each run gives the row of the same run with the tolerance and limit spelled out:
    // the dialysis scenario's are 2e-3 and 2000 (at the runner's 1e-6 and 1000 it would
    // not settle).
    const struct {
        const char* arguments;
        const char* spelledOut;
    } cases[] = {
        {"--scenario dialysis --until-settled",
         "--scenario dialysis --until-settled=2e-3 --cycles 2000"},
        {"--scenario dialysis --until-settled --cycles 20",
         "--scenario dialysis --until-settled=2e-3 --cycles 20"},
        {"--scenario healthy --until-settled=1e-3 --settle plain",
         "--scenario healthy --until-settled=1e-3 --settle plain --cycles 1000"},
    };
    for (const auto& c : cases) {
        const RunResult run = RunSim(std::string(c.arguments) + " --format csv");
        const RunResult spelled = RunSim(std::string(c.spelledOut) + " --format csv");
        EXPECT_EQ(run.status, spelled.status) << c.arguments;
        EXPECT_EQ(run.out, spelled.out) << c.arguments;
        ASSERT_EQ(Lines(run.out).size(), 2u) << c.arguments;
    }
    EXPECT_NE(RunSim("--scenario dialysis --until-settled --format csv")
                  .out.find(";yes;5;anderson;sealed;"),
              std::string::npos);
}

TEST(StudyTest, EveryRowNamesTheValveSchemeAndAStepNotTheDefault) {
    const struct {
        const char* numerics;
        const char* valves;
    } cases[] = {
        {"", "sealed"},
        {"--valves step-end", "step-end"},
        {"--valves sealed --step 1.5e-5", "sealed, step 1.5e-05 s"},
        {"--valves step-end --step 1.2345678e-6", "step-end, step 1.2345678e-06 s"},
    };
    for (const auto& c : cases) {
        const std::string study = std::string("--sweep Frequency=60,70 --cycles 1 ") + c.numerics;
        const RunResult csv = RunSim(study + " --format csv");
        ASSERT_EQ(csv.status, 0) << c.numerics << csv.err;
        const std::vector<std::string> rows = Lines(csv.out);
        ASSERT_EQ(rows.size(), 3u);
        for (size_t i = 1; i < rows.size(); ++i) {
            EXPECT_EQ(Fields(rows[i])[6], c.valves) << rows[i];
        }
        // The table's column is as wide as the text, under its title.
        const std::vector<std::string> table = Lines(RunSim(study).out);
        ASSERT_EQ(table.size(), 4u);
        const size_t column = table[0].find(" valves ");
        ASSERT_NE(column, std::string::npos) << table[0];
        EXPECT_EQ(table[2].substr(column, std::strlen(c.valves) + 2),
                  std::string(" ") + c.valves + " ")
            << table[2];
        EXPECT_EQ(table[0].find(" status "), table[2].find(" ok ")) << table[0] << "\n" << table[2];
    }
}

TEST(StudyTest, AFailingPointIsReportedAndTheOthersComplete) {
    const RunResult study = RunSim("--sweep C[4]=3e-8,5e-10,2e-8 --cycles 2 --format csv --jobs 3");
    EXPECT_EQ(study.status, 4);
    const std::vector<std::string> lines = Lines(study.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[1].find(";ok;"), std::string::npos);
    EXPECT_NE(lines[2].find(";not finite;"), std::string::npos);
    EXPECT_NE(lines[3].find(";ok;"), std::string::npos);
    EXPECT_NE(lines[3].find("2;-;0;-;sealed;ok;75;"), std::string::npos) << lines[3];

    // A swept value its parameter cannot hold: its row says refused and why, the other
    // points run.
    const struct {
        const char* sweep;
        const char* says;
    } refusals[] = {
        {"Frequency=0,75", "Frequency = 0 is not allowed: it must be at least 0.001 1/min"},
        {"R[9]=0,1.7e8", "R[9] = 0 is not allowed: it must be above 0"},
        {"Incompetence[3]=1.5,0", "Incompetence[3] = 1.5 is not allowed: it must be 0 to 1"},
        {"Activate[2]=2,0", "Activate[2] = 2 is not allowed: it must be 0 or 1"},
    };
    for (const auto& c : refusals) {
        const RunResult refused =
            RunSim(std::string("--sweep ") + c.sweep + " --cycles 1 --format csv");
        EXPECT_EQ(refused.status, 6) << c.sweep;
        const std::vector<std::string> rows = Lines(refused.out);
        ASSERT_EQ(rows.size(), 3u) << c.sweep;
        EXPECT_NE(rows[1].find(std::string(";\"refused: ") + c.says + "\";"), std::string::npos)
            << rows[1];
        EXPECT_NE(rows[2].find(";1;-;0;-;sealed;ok;75;"), std::string::npos) << rows[2];
        EXPECT_EQ(refused.err, std::string("quorvan-sim: some points could not run (1 of 2: "
                                           "point 0: ") +
                                   c.says + "): see their rows\n");
    }
    // A fixed setting every point takes refuses the study before anything runs.
    const RunResult fixed = RunSim("--set R[9]=0 --sweep Frequency=60,70 --format csv");
    EXPECT_EQ(fixed.status, 2);
    EXPECT_EQ(fixed.out, "");
    EXPECT_EQ(fixed.err, "quorvan-sim: --set R[9] = 0 is not allowed: it must be above 0\n");
}

TEST(StudyTest, EveryFailureIsNamedOnStderrAndInItsRow) {
    // Point 0 and 2 cannot run, 1 goes non-finite, 3 does not settle in 3 cycles.
    const std::string study =
        "--sweep C[4]=2e-10,3e-8 --sweep Frequency=0,70 --cycles 3 --until-settled";
    const RunResult csv = RunSim(study + " --format csv");
    EXPECT_EQ(csv.status, 4); // the lowest of the causes
    const std::vector<std::string> err = Lines(csv.err);
    ASSERT_EQ(err.size(), 3u) << csv.err;
    EXPECT_EQ(err[0],
              "quorvan-sim: some points are no longer finite (1 of 4: point 1, from cycle 1 "
              "on: the step of 3e-05 s is too long for the stiffest part of the model, the "
              "Aorta (C[4] = 2e-10 m3/Pa with its wall viscosity ViscosityCoef[1] = 0.18 s, "
              "acting on the inertial flows through L[2], L[3], L[4]): the Runge-Kutta step is "
              "stable there only below about 9.75e-06 s): see their rows");
    EXPECT_EQ(
        err[1],
        "quorvan-sim: some runs did not settle within 3 cycles (1 of 4: point 3): see their rows");
    const std::string heartRate = "Frequency = 0 is not allowed: it must be at least 0.001 1/min";
    EXPECT_EQ(err[2], "quorvan-sim: some points could not run (2 of 4; the first, point 0: " +
                          heartRate + "): see their rows");
    // A row that could not run gives its reason, as the JSONL row's "message" does.
    const std::vector<std::string> rows = Lines(csv.out);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1], "0;2.0000000000000001e-10;0;0;no;0;-;sealed;\"refused: " + heartRate +
                           "\";;;;;;;;;;;");
    EXPECT_NE(rows[2].find(";not finite;"), std::string::npos) << rows[2];
    EXPECT_NE(rows[4].find(";not settled;"), std::string::npos) << rows[4];
    const RunResult table = RunSim(study);
    EXPECT_EQ(table.err, csv.err);
    EXPECT_NE(Lines(table.out)[2].find(" refused     " + heartRate), std::string::npos)
        << Lines(table.out)[2];

    // A study of one point says why as a run alone does.
    for (const std::string edit : {"--set Frequency=0", "--set C[4]=5e-10 --cycles 4"}) {
        const RunResult alone = RunSim(edit);
        const RunResult settling = RunSim("--until-settled " + edit);
        EXPECT_NE(settling.status, 0) << edit;
        EXPECT_EQ(settling.err, alone.err) << edit;
    }
}

TEST(StudyTest, APointsWarningsAreThoseOfAllItsCyclesInItsRowAndOnStderr) {
    // At 180 a minute the right ventricle empties below zero from cycle 5 on.
    const std::string rv = "cycle 5: the volume of the Right Ventricle went below zero";
    const struct {
        const char* arguments;
        const char* status; // of the row of Frequency=180, point 1
        std::string err;    // the start of its line
    } cases[] = {
        {"--sweep Frequency=75,180 --cycles 10 --format csv", ";warning;",
         "quorvan-sim: warning: some points left what the model can represent (1 of 2: point 1, " +
             rv},
        {"--sweep Frequency=75,180 --cycles 10", " warning ",
         "quorvan-sim: warning: some points left what the model can represent (1 of 2: point 1, " +
             rv},
        {"--sweep Frequency=75,180 --cycles 10 --format jsonl",
         "\"status\": \"warning\", "
         "\"warnings\": [\"cycle 5: the volume",
         "quorvan-sim: warning: some points left what the model can represent"},
    };
    for (const auto& c : cases) {
        const RunResult study = RunSim(c.arguments);
        EXPECT_EQ(study.status, 0) << c.arguments << ": " << study.err; // warnings change no status
        EXPECT_EQ(Lines(study.err).size(), 1u) << c.arguments << ": " << study.err;
        EXPECT_EQ(study.err.rfind(c.err, 0), 0u) << c.arguments << ": " << study.err;
        const std::vector<std::string> rows = Lines(study.out);
        ASSERT_GE(rows.size(), 2u);
        EXPECT_NE(rows.back().find(c.status), std::string::npos) << rows.back();
        // The sound point is as it was: ok, no warnings.
        EXPECT_EQ(rows[rows.size() - 2].find("warning"), std::string::npos)
            << rows[rows.size() - 2];
    }
    // The warning of cycle 5 is kept though the last cycle has it too, and a study of one
    // point says it as a run alone does.
    const RunResult alone = RunSim("--set Frequency=180 --cycles 12");
    const RunResult one =
        RunSim("--until-settled=1e-30 --settle plain --set Frequency=180 --cycles 12");
    EXPECT_EQ(one.status, 5);
    EXPECT_NE(one.err.find(alone.err), std::string::npos) << one.err << " against " << alone.err;
}

TEST(StudyTest, BadStudiesAreRefusedBeforeAnythingRuns) {
    const char* const refused[] = {
        "--sweep Bogus=1,2",
        "--sweep Frequency=60:80:0",
        "--sweep Frequency=60:80",
        "--sweep Frequency=60:80:1", // one value: 80 would be dropped
        "--sweep Frequency=a:80:3",
        "--sweep Frequency=",
        "--sweep Speed=1.5",
        "--sweep Frequency=60,70 --shard 2/2",
        "--sweep Frequency=60,70 --shard 1",
        "--shard 0/2",
        "--sweep Frequency=1:2:1000 --sweep Weight=1:2:1001",
        "--sweep Frequency=60,70 --save x.ptn",
        "--sweep Frequency=60,70 --record out",
        "--until-settled=0",
        "--until-settled=abc",
        "--until-settled --settle fast",
        "--until-settled --settle plain --settle plain",
        "--settle plain",
        "--jobs 0",
        "--sweep",
        // The same parameter twice: rows would be labelled with values that never ran.
        "--sweep Frequency=60,80 --sweep Frequency=100,120",
        "--sweep R[9]=1e8 --sweep Weight=70 --sweep R[09]=2e8",
    };
    for (const char* arguments : refused) {
        const RunResult result = RunSim(arguments);
        EXPECT_EQ(result.status, 2) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << arguments;
    }
}

} // namespace
