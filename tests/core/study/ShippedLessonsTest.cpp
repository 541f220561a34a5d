// The lessons shipped with the program: each reads, names scenarios the library has and
// writes itself back unchanged; and each step, applied to the settled patient and settled
// again, moves every quantity it asks to predict clearly the way the lesson teaches.

#include "study/CycleWarnings.h"
#include "study/HeldPatient.h"
#include "study/Lesson.h"
#include "study/LessonQuantity.h"
#include "study/SettlePatient.h"

#include "model/ParameterEdit.h"
#include "model/ParameterNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What each step of a shipped lesson teaches: the direction of every quantity it asks the
// student to predict.
using Answers = std::vector<std::map<std::string, std::string>>;

// Keyed by the lesson's file name, then by the step's place in the lesson. A new lesson needs an
// entry here and a new step needs its own map in the same position, or the tests below fail. The
// table is built once, so the reference stays good between calls.
const std::map<std::string, Answers>& ShippedAnswers() {
    static const std::map<std::string, Answers> answers = {
        {"contractility.qlesson",
         {
             {{"EF.LV", "down"}, {"ESV.LV", "up"}, {"EDV.LV", "up"}},
             {{"EF.LV", "down"}, {"ForwardCO", "down"}, {"Pmean.LA", "up"}, {"Psys.Ao", "down"}},
             {{"HR", "up"}, {"Pmean.Ao", "up"}, {"ESV.LV", "up"}},
             {{"EDV.LV", "up"}, {"SV.LV", "up"}, {"Pmean.LA", "up"}},
             {{"EF.LV", "up"}, {"ForwardCO", "up"}, {"Pmean.LA", "down"}},
         }},
        {"valve-disease.qlesson",
         {
             {{"Ppeak.LV", "up"}, {"Psys.Ao", "down"}, {"ForwardSV", "down"}},
             {{"Ppeak.LV", "down"}, {"ForwardSV", "up"}},
             {{"Backward.Mitral", "up"}, {"Pmean.LA", "up"}, {"ForwardSV", "down"}},
             {{"Backward.Mitral", "down"}, {"Pmean.LA", "down"}, {"ForwardSV", "up"}},
             {{"Backward.Aortic", "up"}, {"Pdia.Ao", "down"}, {"PP.Ao", "up"}, {"EDV.LV", "up"}},
         }},
        {"rotary-pump.qlesson",
         {
             {{"PumpFlow", "down"}, {"Pmean.LA", "up"}, {"EDV.LV", "up"}, {"PP.Ao", "up"}},
             {{"PumpFlow", "up"},
              {"ForwardCO", "up"},
              {"ForwardSV.LV", "down"},
              {"Pmean.LA", "down"}},
             {{"ForwardCO", "down"}, {"Pmean.LA", "up"}, {"EDV.LV", "up"}, {"PP.Ao", "up"}},
             {{"PumpFlow", "up"}, {"Pmean.LA", "down"}, {"EDV.LV", "down"}},
             {{"ForwardSV.LV", "up"}, {"PP.Ao", "up"}, {"PumpFlow", "down"}},
         }},
    };
    return answers;
}

std::filesystem::path Folder() {
    return LessonFolder(RunningProgramFolder());
}

// A name the library does not have fails the test without stopping it: the caller goes on with an
// empty scenario.
Scenario LibraryScenario(const std::string& name) {
    std::string error;
    std::optional<Scenario> scenario =
        FindScenario(ScenarioFolder(RunningProgramFolder()), name, error);
    EXPECT_TRUE(scenario) << error;
    return scenario.value_or(Scenario{});
}

// The values of every quantity after a whole cycle of the settled patient.
std::map<std::string, double> Settled(PatientModel& patient, const Scenario& scenario) {
    // The scenario's own tolerance and cycle limit decide when the patient counts as settled.
    // Running into the limit is reported, but the values are still measured, so the later messages
    // can show them.
    const PointOutcome outcome =
        SettlePatient(patient, SettleRequest{scenario.settleTolerance, scenario.settleLimit});
    EXPECT_TRUE(outcome.settled) << scenario.name;
    const MeasuredCycle cycle = MeasureWholeCycle(patient);
    EXPECT_TRUE(cycle.finite);
    // Nothing the model cannot represent: no chamber sucked empty, no pump running dry.
    for (const CycleWarning& warning : CycleWarnings(patient, cycle.measured)) {
        ADD_FAILURE() << scenario.name << ": " << warning.text;
    }
    std::map<std::string, double> values;
    for (const std::string_view name : LessonQuantityNames()) {
        // The dereference relies on every name in LessonQuantityNames having a value for this
        // patient.
        values[std::string(name)] = *LessonQuantityValue(name, patient, cycle.measured);
    }
    return values;
}

// Clearly one way: the same answer with the threshold halved and doubled, so that the
// lesson does not hang on the 2 % line.
bool Definite(const std::string& name, double before, double after) {
    // A change must keep its direction when only half of it is counted, and no change must stay
    // none when it is doubled. With a line at 2 % of the value before, 100 to 105 is definite, as
    // 102.5 is still up, but 100 to 103 is not, as 101.5 counts as unchanged. Likewise 100 to
    // 100.8 is definitely unchanged (101.6), while 100 to 101.5 is not (103).
    const LessonDirection direction = DirectionOfChange(name, before, after);
    const double halfway = before + (after - before) * 0.5;
    const double twice = before + (after - before) * 2;
    return DirectionOfChange(name, before,
                             direction == LessonDirection::Unchanged ? twice : halfway) ==
           direction;
}

} // namespace

TEST(ShippedLessons, EachReadsAndWritesItselfBack) {
    std::string error;
    const std::vector<Lesson> lessons = LoadLessons(Folder(), error);
    EXPECT_EQ(error, "");
    // Equal counts here, together with the lookup of each file name below, pair the lessons in the
    // folder one to one with the answers.
    ASSERT_EQ(lessons.size(), ShippedAnswers().size());
    for (const Lesson& lesson : lessons) {
        const std::string file = lesson.file.filename().string();
        EXPECT_EQ(ShippedAnswers().count(file), 1u) << file;
        EXPECT_FALSE(lesson.scenario.empty()) << file;
        // Called for its check alone: it fails the test if the library lacks the scenario.
        LibraryScenario(lesson.scenario);
        for (const LessonWindow& window : lesson.windows) {
            EXPECT_NE(FindLessonPreset(window.preset), nullptr) << file << ": " << window.preset;
            // A window may have no reference, and a reference may name no scenario; neither leaves
            // anything to look up.
            if (window.reference && !window.reference->scenario.empty()) {
                LibraryScenario(window.reference->scenario);
            }
        }
        EXPECT_GE(lesson.steps.size(), 4u) << file;
        EXPECT_LE(lesson.steps.size(), 6u) << file;
        for (const LessonStep& step : lesson.steps) {
            EXPECT_FALSE(step.questions.empty()) << file << ": " << step.text;
            EXPECT_FALSE(step.predict.empty()) << file << ": " << step.text;
            EXPECT_FALSE(step.changes.empty()) << file << ": " << step.text;
        }
        // Compares the lessons as parsed, not their text, so a file may be laid out differently
        // from what WriteLesson produces.
        const std::optional<Lesson> back = ParseLesson(WriteLesson(lesson), error);
        ASSERT_TRUE(back) << file << ": " << error;
        EXPECT_TRUE(*back == lesson) << file;
    }
}

TEST(ShippedLessons, EachStepMovesWhatItAsksToPredictAsTheLessonTeaches) {
    std::string error;
    for (const Lesson& lesson : LoadLessons(Folder(), error)) {
        const std::string file = lesson.file.filename().string();
        const Answers& answers = ShippedAnswers().at(file);
        // The answers are indexed by step further down, so a difference in length has to stop the
        // test here.
        ASSERT_EQ(answers.size(), lesson.steps.size()) << file;
        const Scenario scenario = LibraryScenario(lesson.scenario);
        auto patient = std::make_unique<PatientModel>();
        ASSERT_EQ(ApplyScenario(scenario, *patient), "") << file;
        // The lesson's own settings go on top of its scenario. They are part of the starting
        // state, so the first step is measured against the patient with these settings, not
        // against the bare scenario.
        for (const ScenarioSetting& setting : lesson.settings) {
            double value = 0;
            ASSERT_TRUE(ParseFiniteNumber(setting.value, value));
            ASSERT_TRUE(EditParameter(*patient, setting.name, value).ok()) << setting.name;
        }
        // The edits are made first and taken in one call, before the patient is settled.
        patient->TakeEditedParameters();
        std::map<std::string, double> before = Settled(*patient, scenario);
        for (size_t s = 0; s < lesson.steps.size(); ++s) {
            const LessonStep& step = lesson.steps[s];
            // The changes go to the same patient that the earlier steps altered, so the steps
            // build on each other and their order matters.
            for (const ScenarioSetting& change : step.changes) {
                double value = 0;
                ASSERT_TRUE(ParseFiniteNumber(change.value, value)) << change.value;
                const ParameterEdit edit = EditParameter(*patient, change.name, value);
                ASSERT_TRUE(edit.ok()) << file << ": " << edit.message;
            }
            patient->TakeEditedParameters();
            const std::map<std::string, double> after = Settled(*patient, scenario);
            for (const std::string& name : step.predict) {
                const double a = before.at(name);
                const double b = after.at(name);
                const std::string word(DirectionWord(DirectionOfChange(name, a, b)));
                // Checked apart from the direction itself: a quantity can move the way the lesson
                // teaches and still fail for lying too near the threshold.
                EXPECT_TRUE(Definite(name, a, b))
                    << file << " step " << s + 1 << " " << name << ": " << a << " -> " << b;
                const auto answer = answers[s].find(name);
                // Stops the test before the iterator is dereferenced when a step asks for a
                // quantity that its answers do not list.
                ASSERT_NE(answer, answers[s].end()) << file << " step " << s + 1 << " " << name;
                EXPECT_EQ(word, answer->second)
                    << file << " step " << s + 1 << " " << name << ": " << a << " -> " << b;
            }
            // The next step is judged against the state this one settled in, not against the start
            // of the lesson. In the valve lesson Ppeak.LV thus goes up in step 1 and down from
            // that raised value in step 2.
            before = after;
        }
    }
}

TEST(ShippedLessons, TheExamplesOfTheFormatRead) {
    std::ifstream in(Folder() / "README.md");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    // The first example is a whole lesson; the second a window to put in one.
    std::vector<std::string> examples;
    // Each pass takes one pair of fences. The fence with its line feed is 4 characters, so with
    // the opening one at 10 and the closing one at 30 the example is the 16 characters from 14,
    // and the search goes on at 34. Only bare fences match: one with a language name after it
    // would upset the pairing.
    for (size_t at = readme.find("```\n"); at != std::string::npos;) {
        const size_t end = readme.find("```\n", at + 4);
        ASSERT_NE(end, std::string::npos);
        examples.push_back(readme.substr(at + 4, end - at - 4));
        at = readme.find("```\n", end + 4);
    }
    // This also catches a README that could not be opened, since its text is then empty and gives
    // no examples.
    ASSERT_EQ(examples.size(), 2u);
    std::string error;
    const std::optional<Lesson> lesson = ParseLesson(examples[0], error);
    ASSERT_TRUE(lesson) << error;
    // The counts here and below follow the examples in the README, so they change together with
    // it.
    EXPECT_EQ(lesson->windows.size(), 2u);
    EXPECT_EQ(lesson->steps.size(), 1u);
    // The second example is only a window, so it gets the title and scenario lines of a lesson put
    // ahead of it before it is parsed.
    const std::optional<Lesson> saved =
        ParseLesson("title: t\nscenario: healthy\n" + examples[1], error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->windows[0].reference->traces[0].points.size(), 5u);
}
