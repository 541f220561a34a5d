// quorvan-sim --scenario and --list-scenarios on a library folder of the test's own.

#include "RunSim.h"
#include "SimTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Checks how the simulator's command line finds, applies, lists and refuses scenarios. Every test
// starts from a fresh folder holding one good scenario, slow, and may write further scenario files
// there before calling Sim, which points the runner at that folder for a single run. The tests
// then compare exit status, standard output and standard error, often byte for byte, so the
// wording of messages and the listing layouts are pinned here. Direct RunSim calls get no library
// from the fixture and serve as the reference for the same settings given by hand.
class ScenarioOption : public SimTestFolder {
protected:
    ScenarioOption() : SimTestFolder("quorvan_sim_scenario_") {
        std::ofstream(folder / "slow.scenario") << "name: slow\ntitle: A slow heart\n"
                                                   "text: Sixty beats a minute.\n"
                                                   "set: Frequency=60\nset: LV.E=600\n"
                                                   "target: EF.LV >= 40\n";
    }
    // The runner of this test reads its library from the test's folder.
    RunResult Sim(const std::string& arguments) {
        ::setenv("QUORVAN_SCENARIOS", folder.c_str(), 1);
        // The result is held in a local so that the variable is cleared before returning; a later
        // plain RunSim in the same test then does not inherit this folder.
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
    // The scenario sets Frequency=60 and LV.E=600. The later --set replaces only the first, so the
    // reference run needs 70 with 600.
    const RunResult changed = Sim("--scenario slow --set Frequency=70 --cycles 2 --format jsonl");
    const RunResult changedSame =
        RunSim("--set Frequency=70 --set LV.E=600 --cycles 2 --format jsonl");
    EXPECT_EQ(changed.out, changedSame.out);

    // The saved patient keeps the scenario's text as its comments, after a run until
    // settled too.
    ASSERT_EQ(Sim("--scenario slow --cycles 0 --save " + (folder / "p.ptn").string()).status, 0);
    EXPECT_NE(Read(folder / "p.ptn").find("Sixty beats a minute."), std::string::npos);
    // Status 0 also demands that the run settles within its 50 cycles, since a run that reaches
    // its limit unsettled ends with another status.
    ASSERT_EQ(Sim("--scenario slow --until-settled=1e-2 --cycles 50 --save " +
                  (folder / "s.ptn").string())
                  .status,
              0);
    EXPECT_NE(Read(folder / "s.ptn").find("Sixty beats a minute."), std::string::npos);
}

TEST_F(ScenarioOption, UnknownScenariosAndAPatientFileBesideOneAreRefused) {
    const RunResult unknown = Sim("--scenario fast");
    EXPECT_EQ(unknown.status, 2);
    // The message lists the whole library, so this exact text holds only while slow is the one
    // scenario in the folder.
    EXPECT_EQ(unknown.err,
              "quorvan-sim: --scenario: no scenario \"fast\"; the scenarios are slow\n");
    // No p.ptn is written in this test: the expected complaint is about the combination of
    // arguments, not about a file that cannot be read.
    const RunResult both = Sim("p.ptn --scenario slow");
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("takes the place of a patient file"), std::string::npos) << both.err;
}

TEST_F(ScenarioOption, ASettingItsParameterCannotHoldRefusesTheScenarioAsSetWould) {
    const struct {
        const char* setting;
        const char* says;
    } cases[] = {
        {"R[9]=0", "R[9] = 0 is not allowed: it must be above 0"},
        {"Incompetence[3]=-0.1", "Incompetence[3] = -0.1 is not allowed: it must be 0 to 1"},
        {"Activate[1]=3", "Activate[1] = 3 is not allowed: it must be 0 or 1"},
        {"LV.kChem=-1", "LV.kChem = -1 is not allowed: it must be 0 or above"},
        {"Speed=2.5", "Speed = 2.5 is not allowed: this parameter takes a whole number"},
    };
    for (const auto& c : cases) {
        // Opening the stream truncates the file, so each case replaces the one before. The
        // temporary stream closes at the end of the statement, which puts the text on disk before
        // the runner reads it.
        std::ofstream(folder / "bad.scenario")
            << "name: bad\ntitle: Impossible\nset: Frequency=60\nset: " << c.setting << "\n";
        const RunResult run = Sim("--scenario bad --cycles 1");
        EXPECT_EQ(run.status, 2) << c.setting;
        EXPECT_EQ(run.out, "") << c.setting;
        EXPECT_EQ(run.err, std::string("quorvan-sim: scenario bad: ") + c.says + "\n");
    }
    // A later --set does not make the scenario's own setting acceptable.
    const RunResult overridden = Sim("--scenario bad --set Speed=2500 --cycles 1");
    // After the loop bad.scenario still holds the last case, Speed=2.5, which is why the override
    // names Speed. Keep that case last in the table, or change this command with it.
    EXPECT_EQ(overridden.status, 2);
}

TEST_F(ScenarioOption, TheListingShowsEachScenarioInEveryFormat) {
    const RunResult jsonl = Sim("--list-scenarios --format jsonl");
    ASSERT_EQ(jsonl.status, 0) << jsonl.err;
    EXPECT_EQ(jsonl.out, "{\"name\":\"slow\",\"title\":\"A slow heart\",\"text\":\"Sixty beats a "
                         "minute.\",\"settings\":[\"Frequency=60\",\"LV.E=600\"],\"targets\":["
                         "\"EF.LV >= 40\"]}\n");
    const RunResult csv = Sim("--list-scenarios --format csv");
    // Several settings share one field, joined by spaces, so the semicolon still separates columns
    // only.
    EXPECT_EQ(csv.out, "name;title;text;settings;targets\nslow;A slow heart;Sixty beats a "
                       "minute.;Frequency=60 LV.E=600;EF.LV >= 40\n");
    const RunResult table = Sim("--list-scenarios");
    // rfind with position 0 can match only at the very start, so this means that the table opens
    // with the scenario's own row.
    EXPECT_EQ(table.out.rfind("slow ", 0), 0u) << table.out;
}

TEST_F(ScenarioOption, TheCsvListingQuotesTextsThatHoldTheSeparatorOrAQuote) {
    std::ofstream(folder / "quoted.scenario")
        << "name: quoted\ntitle: Say \"when\"\ntext: Slow; then fast.\nset: Frequency=90\n"
           "target: EF.LV >= 40\ntarget: EF.LV <= 90\n";
    const RunResult csv = Sim("--list-scenarios --format csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    // The title is quoted for its quote marks, which are doubled, and the text for its semicolon.
    // The two targets are joined by a comma and a space, which needs no quoting because the
    // separator is a semicolon.
    EXPECT_EQ(csv.out,
              "name;title;text;settings;targets\n"
              "quoted;\"Say \"\"when\"\"\";\"Slow; then fast.\";Frequency=90;EF.LV >= 40, "
              "EF.LV <= 90\n"
              "slow;A slow heart;Sixty beats a minute.;Frequency=60 LV.E=600;EF.LV >= 40\n");
}

TEST_F(ScenarioOption, AnAmbiguousScenarioIsRefusedNamingBoth) {
    // The file name and the name line differ on purpose: scenarios are looked up by the name line,
    // so this file clashes with twice.scenario and leaves slow unique.
    std::ofstream(folder / "slow-copy.scenario") << "name: twice\ntitle: One\n";
    std::ofstream(folder / "twice.scenario") << "name: twice\ntitle: Two\n";
    const struct {
        const char* arguments;
        int status;
        std::string err;
    } cases[] = {
        {"--scenario slow --scenario twice --cycles 1", 2,
         "quorvan-sim: --scenario is given twice, \"slow\" and \"twice\"; give one\n"},
        {"--scenario=slow --scenario=slow --cycles 1", 2,
         "quorvan-sim: --scenario is given twice, \"slow\" and \"slow\"; give one\n"},
        {"--scenario twice --cycles 1", 2,
         "quorvan-sim: --scenario: two scenario files are named \"twice\": \"" +
             (folder / "slow-copy.scenario").string() + "\" and \"" +
             (folder / "twice.scenario").string() + "\"\n"},
        {"--scenario=slow --cycles 1", 0, ""},
    };
    // Giving the option twice is refused even for the same name, and is reported ahead of the
    // ambiguity of twice. The last case shows that a clash between other files does not disturb a
    // run of slow.
    for (const auto& c : cases) {
        const RunResult run = Sim(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.err, c.err) << c.arguments;
    }
    const RunResult listing = Sim("--list-scenarios --format csv");
    EXPECT_EQ(listing.status, 1);
    EXPECT_NE(listing.err.find("two scenario files are named \"twice\""), std::string::npos)
        << listing.err;
    // The listing reports the clash through status 1 yet still prints the usable scenarios; the
    // leading newline ties the match to the start of a row.
    EXPECT_NE(listing.out.find("\nslow;"), std::string::npos) << listing.out;
}

TEST_F(ScenarioOption, AFileThatIsNotUtf8IsNamedAndSkippedAndUtf8TextIsSavedAsLatin1) {
    // The literals are split after some escapes because a hex escape takes in every hex digit that
    // follows: \xA9 directly before "brile" would swallow the b.
    std::ofstream(folder / "fever.scenario") << "name: fever\ntitle: F\xC3\xA9"
                                                "brile\n"
                                                "text: Un patient f\xC3\xA9"
                                                "brile \xE2\x80\x94 38 \xC2\xB0"
                                                "C.\n"
                                                "set: Frequency=110\n";
    std::ofstream(folder / "latin1.scenario") << "name: latin1\ntitle: F\xE9"
                                                 "brile\n";
    const RunResult listing = Sim("--list-scenarios --format jsonl");
    EXPECT_EQ(listing.status, 1);
    EXPECT_EQ(listing.err, "quorvan-sim: \"" + (folder / "latin1.scenario").string() +
                               "\": line 2: not UTF-8 text (scenario files are UTF-8)\n");
    EXPECT_EQ(Lines(listing.out).size(), 2u) << listing.out; // fever and slow
    EXPECT_NE(listing.out.find("\"title\":\"F\xC3\xA9"
                               "brile\""),
              std::string::npos);

    // Asking for the unreadable scenario by name is a refusal with status 2, while the listing
    // above skips it and ends with 1.
    const RunResult asked = Sim("--scenario latin1");
    EXPECT_EQ(asked.status, 2);
    EXPECT_NE(asked.err.find("latin1.scenario\": line 2: not UTF-8"), std::string::npos)
        << asked.err;

    ASSERT_EQ(Sim("--scenario fever --cycles 0 --save " + (folder / "p.ptn").string()).status, 0);
    // Two-byte characters shrink to one: C3 A9 becomes E9 and C2 B0 becomes B0. The long dash, E2
    // 80 94, has no Latin-1 code and is saved as a plain hyphen.
    EXPECT_NE(Read(folder / "p.ptn")
                  .find("Un patient f\xE9"
                        "brile - 38 \xB0"
                        "C."),
              std::string::npos);
}
