// quorvan-sim --scenario and --list-scenarios on a library folder of the test's own.

#include "RunSim.h"
#include "SimTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Runs the real runner against a scenario library of one file and checks that a scenario acts like
// the same settings typed by hand, that wrong uses are refused, and that the listing matches the
// file. The constructor writes the library, and Sim points the runner at it for one run through
// the environment. Plain RunSim leaves that variable alone and gives the runs to compare with.
class ScenarioOption : public SimTestFolder {
protected:
    // The stream is a temporary, closed at the end of its statement, so the whole file is on disk
    // before a runner starts.
    ScenarioOption() : SimTestFolder("quorvan_sim_scenario_") {
        std::ofstream(folder / "slow.scenario") << "name: slow\ntitle: A slow heart\n"
                                                   "text: Sixty beats a minute.\n"
                                                   "set: Frequency=60\nset: LV.E=600\n"
                                                   "target: EF.LV >= 40\n";
    }
    // The runner of this test reads its library from the test's folder.
    RunResult Sim(const std::string& arguments) {
        ::setenv("QUORVAN_SCENARIOS", folder.c_str(), 1);
        // The child process inherits the environment, so the variable must be set until this
        // returns.
        RunResult result = RunSim(arguments);
        ::unsetenv("QUORVAN_SCENARIOS");
        return result;
    }
};

} // namespace

TEST_F(ScenarioOption, AScenarioRunsAsItsSettingsAndLaterSetsChangeIt) {
    const RunResult scenario = Sim("--scenario slow --cycles 2 --format jsonl");
    const RunResult same = RunSim("--set Frequency=60 --set LV.E=600 --cycles 2 --format jsonl");
    ASSERT_EQ(scenario.status, 0) << scenario.err;
    EXPECT_EQ(scenario.out, same.out);
    // The later --set replaces the scenario's 60 with 70, while its LV.E=600 stays.
    const RunResult changed = Sim("--scenario slow --set Frequency=70 --cycles 2 --format jsonl");
    const RunResult changedSame =
        RunSim("--set Frequency=70 --set LV.E=600 --cycles 2 --format jsonl");
    EXPECT_EQ(changed.out, changedSame.out);

    // The saved patient keeps the scenario's text as its comments, after a run until
    // settled too.
    ASSERT_EQ(Sim("--scenario slow --cycles 0 --save " + (folder / "p.ptn").string()).status, 0);
    EXPECT_NE(Read(folder / "p.ptn").find("Sixty beats a minute."), std::string::npos);
    // Status 0 also needs the run to settle within the 50 cycles, as an unsettled one ends with
    // status 5.
    ASSERT_EQ(Sim("--scenario slow --until-settled=1e-2 --cycles 50 --save " +
                  (folder / "s.ptn").string())
                  .status,
              0);
    EXPECT_NE(Read(folder / "s.ptn").find("Sixty beats a minute."), std::string::npos);
}

TEST_F(ScenarioOption, UnknownScenariosAndAPatientFileBesideOneAreRefused) {
    const RunResult unknown = Sim("--scenario fast");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err,
              "quorvan-sim: --scenario: no scenario \"fast\"; the scenarios are slow\n");
    // The test creates no p.ptn: the pair itself must be refused, not the absent file.
    const RunResult both = Sim("p.ptn --scenario slow");
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("takes the place of a patient file"), std::string::npos) << both.err;
}

TEST_F(ScenarioOption, TheListingShowsEachScenarioInEveryFormat) {
    const RunResult jsonl = Sim("--list-scenarios --format jsonl");
    ASSERT_EQ(jsonl.status, 0) << jsonl.err;
    EXPECT_EQ(jsonl.out, "{\"name\":\"slow\",\"title\":\"A slow heart\",\"text\":\"Sixty beats a "
                         "minute.\",\"settings\":[\"Frequency=60\",\"LV.E=600\"],\"targets\":["
                         "\"EF.LV >= 40\"]}\n");
    // Settings share one field, parted by a space, because the semicolon parts the fields.
    const RunResult csv = Sim("--list-scenarios --format csv");
    EXPECT_EQ(csv.out, "name;title;text;settings;targets\nslow;A slow heart;Sixty beats a "
                       "minute.;Frequency=60 LV.E=600;EF.LV >= 40\n");
    const RunResult table = Sim("--list-scenarios");
    // Searching back from position 0 matches only at the very start.
    EXPECT_EQ(table.out.rfind("slow ", 0), 0u) << table.out;
}
