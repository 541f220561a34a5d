// Scenario files: what a well-formed one holds, the line that is wrong in a bad one, a
// library folder with a bad file among good ones, and a scenario applied to a patient.

#include "study/Scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Shared by the parsing test and the applying test, so a changed value here must be changed in
// both. It packs in a comment line, blank lines, a text carried on by a line with a leading space,
// indexed and dotted setting names, a target in each direction, and a graph name with spaces and
// parentheses.
constexpr const char* kHeartFailure = R"(# a weak left ventricle
name: heart-failure
title: Systolic heart failure
text: The left ventricle contracts weakly;
 look at its loop.

set: LV.kChem=1.35e8
set: Activate[0]=1
set: Speed=2500
settle: 1e-4 2000
target: EF.LV >= 20
target: ForwardCO <= 1.2 * healthy
graphs: Left Ventricle PV Loop , Pressures (Wiggers Diagram)
)";

// The process id keeps two test processes running at once out of each other's files, and clearing
// the folder first drops whatever an earlier process with the same id left behind. The caller
// removes the folder when it is done.
std::filesystem::path TempFolder(const char* name) {
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                   (std::string(name) + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the file is
// complete before a loader reads it. Binary mode keeps each "\n" a single byte on every platform.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace

TEST(Scenario, AFileGivesItsTextSettingsSettlingAndTargets) {
    std::string error;
    const std::optional<Scenario> s = ParseScenario(kHeartFailure, error);
    // Asserts rather than expects, because the lines below dereference the optional.
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->name, "heart-failure");
    EXPECT_EQ(s->title, "Systolic heart failure");
    // The line break and the leading space of the continuation line come out as one space between
    // "weakly;" and "look".
    EXPECT_EQ(s->text, "The left ventricle contracts weakly; look at its loop.");
    ASSERT_EQ(s->settings.size(), 3u);
    EXPECT_EQ(s->settings[0].name, "LV.kChem");
    // The value stays as the text that was written; it becomes a number only when the scenario is
    // applied.
    EXPECT_EQ(s->settings[0].value, "1.35e8");
    EXPECT_EQ(s->settleTolerance, 1e-4);
    EXPECT_EQ(s->settleLimit, 2000);
    ASSERT_EQ(s->targets.size(), 2u);
    EXPECT_EQ(s->targets[0].quantity, "EF.LV");
    EXPECT_TRUE(s->targets[0].atLeast);
    EXPECT_EQ(s->targets[0].value, 20);
    // An empty relativeTo marks an absolute bound. In "1.2 * healthy" the factor goes to value and
    // the word after the star to relativeTo.
    EXPECT_EQ(s->targets[0].relativeTo, "");
    EXPECT_FALSE(s->targets[1].atLeast);
    EXPECT_EQ(s->targets[1].value, 1.2);
    EXPECT_EQ(s->targets[1].relativeTo, "healthy");
    EXPECT_EQ(s->targets[1].text, "ForwardCO <= 1.2 * healthy");
    // Only the comma separates names: the spaces around it are trimmed, those inside a name are
    // kept.
    EXPECT_EQ(s->graphs,
              (std::vector<std::string>{"Left Ventricle PV Loop", "Pressures (Wiggers Diagram)"}));
}

TEST(Scenario, ABadLineIsNamedWithWhatIsWrong) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"name: a\ntitle: b\nset LV.kChem=1", "line 3: expected \"key: value\""},
        {"name: a\ntitle: b\ncolour: red", "line 3: unknown key \"colour\""},
        {"name: a\ntitle: b\nset: LV.kChem=fast", "line 3: a setting is NAME=NUMBER"},
        {"name: a\ntitle: b\nset: =1", "line 3: a setting is NAME=NUMBER"},
        {"name: a\ntitle: b\nsettle: 1e-4", "line 3: settle takes"},
        {"name: a\ntitle: b\nsettle: 1e-4 2.5", "line 3: settle takes"},
        {"name: a\ntitle: b\ntarget: EF.LV = 20", "line 3: a target is"},
        {"name: a\ntitle: b\ntarget: EF.LV >= 2 *", "line 3: a target is"},
        {" continued", "line 1: a continuation line follows no title or text"},
        {"name: a\nset: LV.E=1", "a scenario needs a name and a title"},
        {"name: a\ntitle: b\ngraphs: Valve Flows,", "line 3: graphs are preset names"},
        {"name: a\ntitle: b\ngraphs: , Valve Flows", "line 3: graphs are preset names"},
        {"name: a\ntitle: b\ngraphs:", "line 3: graphs are preset names"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseScenario(c.text, error)) << c.text;
        // rfind from position 0 can only match at the start, so this is a prefix test and the
        // table needs just the opening words of each message. A missing title is reported without
        // a line number, since no single line is at fault.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
    }
}

TEST(Scenario, ALibraryFolderGivesItsGoodScenariosByNameAndNamesABadFile) {
    const std::filesystem::path folder = TempFolder("quorvan_scenarios_");
    // Written before a.scenario, so that the order checked below has to come from the names and
    // not from the order of creation.
    Write(folder / "b.scenario", "name: b\ntitle: B\n");
    Write(folder / "a.scenario", "name: a\ntitle: A\n");
    Write(folder / "broken.scenario", "name: c\ntitle: C\nset: nothing\n");
    Write(folder / "notes.txt", "not a scenario");
    std::string error;
    const std::vector<Scenario> scenarios = LoadScenarios(folder, error);
    ASSERT_EQ(scenarios.size(), 2u);
    EXPECT_EQ(scenarios[0].name, "a");
    EXPECT_EQ(scenarios[1].name, "b");
    // An error does not empty the result: the two good scenarios come back together with the
    // message about the bad file.
    EXPECT_NE(error.find("broken.scenario\": line 3"), std::string::npos) << error;

    EXPECT_TRUE(FindScenario(folder, "b", error));
    EXPECT_FALSE(FindScenario(folder, "z", error));
    EXPECT_EQ(error.rfind("no scenario \"z\"; the scenarios are a, b", 0), 0u) << error;
    // Both the cleanup and the setup for the last check, which needs a folder that no longer
    // exists; the lookups must come before it.
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(LoadScenarios(folder, error).size());
    EXPECT_EQ(error.rfind("cannot read the scenario folder", 0), 0u) << error;
}

TEST(Scenario, AFileThatIsNotUtf8IsRefusedNamingItsLine) {
    // Some literals are split before "brile" or "C" because a hex escape takes in every hex digit
    // that follows, so "\xA9b" would be read as one escape.
    const struct {
        const char* text;
        int line; // 0: taken
    } cases[] = {
        {"name: a\ntitle: b\ntext: f\xC3\xA9"
         "brile\n",
         0},                                                             // UTF-8
        {"\xEF\xBB\xBFname: a\ntitle: b\n", 0},                          // with a byte order mark
        {"name: a\ntitle: b\ntext: \xE2\x80\x94 \xF0\x9F\x92\x93\n", 0}, // three and four bytes
        {"name: a\ntitle: b\ntext: f\xE9"
         "brile\n",
         3},                                                // Latin-1
        {"name: a\ntitle: b\n# \xC0\xAF\n", 3},             // overlong '/'
        {"name: a\n\ntitle: \xED\xA0\x80\n", 3},            // a surrogate
        {"name: a\ntitle: b\ntext: \xF4\x90\x80\x80\n", 3}, // past U+10FFFF
        {"name: a\ntitle: b\xC3", 2},                       // cut short
    };
    for (const auto& c : cases) {
        std::string error;
        const std::optional<Scenario> s = ParseScenario(c.text, error);
        if (c.line == 0) {
            EXPECT_TRUE(s) << c.text << ": " << error;
            // With a byte order mark in front, this shows that the mark is dropped and does not
            // become part of the first key.
            EXPECT_EQ(s->name, "a");
        } else {
            EXPECT_FALSE(s) << c.text;
            EXPECT_EQ(error, "line " + std::to_string(c.line) +
                                 ": not UTF-8 text (scenario files are UTF-8)");
        }
    }
}

TEST(Scenario, ItsTextBecomesLatin1CommentsOneWay) {
    // Characters up to U+00FF keep their code: C3 A9 gives 3 * 64 + 41 = 233, which is E9.
    // Typographic quotes, dashes and the ellipsis turn into plain ASCII, and others become one "?"
    // per character, not per byte, so the original cannot be recovered.
    const struct {
        const char* text;
        const char* comments;
    } cases[] = {
        {"plain", "plain"},
        {"f\xC3\xA9"
         "brile, 38 \xC2\xB0"
         "C",
         "f\xE9"
         "brile, 38 \xB0"
         "C"},
        {"\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x98so\xE2\x80\x99", "\"quoted\" 'so'"},
        {"a \xE2\x80\x93 b \xE2\x80\x94 c\xE2\x80\xA6", "a - b - c..."},
        {"\xCE\xB1 \xF0\x9F\x92\x93", "? ?"},
    };
    for (const auto& c : cases) {
        Scenario scenario;
        scenario.text = c.text;
        EXPECT_EQ(ScenarioComments(scenario), c.comments) << c.text;
    }
}

TEST(Scenario, TwoFilesOfOneNameGiveNeitherAndAreBothNamed) {
    const std::filesystem::path folder = TempFolder("quorvan_scenarios_twice_");
    Write(folder / "a.scenario", "name: a\ntitle: A\n");
    Write(folder / "one.scenario", "name: same\ntitle: One\n");
    Write(folder / "two.scenario", "name: same\ntitle: Two\n");
    std::string error;
    const std::vector<Scenario> scenarios = LoadScenarios(folder, error);
    // Neither duplicate wins, so what a name stands for never depends on the order in which the
    // folder is read.
    ASSERT_EQ(scenarios.size(), 1u);
    EXPECT_EQ(scenarios[0].name, "a");
    EXPECT_EQ(scenarios[0].file, folder / "a.scenario");
    const std::string both = "two scenario files are named \"same\": \"" +
                             (folder / "one.scenario").string() + "\" and \"" +
                             (folder / "two.scenario").string() + "\"";
    EXPECT_EQ(error, both);
    // Asking for the duplicated name gives the same message as loading, while "a" can still be
    // found beside it.
    EXPECT_FALSE(FindScenario(folder, "same", error));
    EXPECT_EQ(error, both);
    EXPECT_TRUE(FindScenario(folder, "a", error));
    std::filesystem::remove_all(folder);
}

TEST(Scenario, AppliedItChangesTheEditedParametersOnly) {
    std::string error;
    const std::optional<Scenario> s = ParseScenario(kHeartFailure, error);
    ASSERT_TRUE(s) << error;
    PatientModel patient;
    EXPECT_EQ(ApplyScenario(*s, patient), "");
    EXPECT_EQ(patient.LV.Edited.kChem, 1.35e8);
    // The active value keeps its built-in 1.64e8 because nothing here takes the edits over.
    EXPECT_EQ(patient.LV.Active.kChem, 1.64e8);
    EXPECT_EQ(patient.Model.Edited.Activate[0], 1);
    EXPECT_EQ(patient.Model.Edited.Speed, 2500);

    // The copy keeps the three valid settings, and each case below replaces only the last one, so
    // every message comes from a single bad setting.
    Scenario bad = *s;
    bad.settings.push_back({"LV.kChemical", "1"});
    EXPECT_EQ(ApplyScenario(bad, patient).rfind("scenario heart-failure: unknown chamber", 0), 0u);
    bad.settings.back() = {"Speed", "2500.5"};
    EXPECT_EQ(ApplyScenario(bad, patient),
              "scenario heart-failure: Speed = 2500.5 is not allowed: this parameter takes a "
              "whole number");
    bad.settings.back() = {"R[9]", "0"};
    EXPECT_EQ(ApplyScenario(bad, patient),
              "scenario heart-failure: R[9] = 0 is not allowed: it must be above 0");
    // The refused zero was not stored: the resistance still has the value the patient started
    // with.
    EXPECT_EQ(patient.Model.Edited.R[9], 1.7e8);
}
