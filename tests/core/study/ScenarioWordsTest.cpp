/*
 * Scenario target lines go through the parser and come out as English phrases, which are compared,
 * in order, with the expected ones. Targets supplies the parsed bounds that the test's loop hands
 * to TargetsInWords, so a row exercises the parser as well as the wording.
 */
#include "study/ScenarioWords.h"

#include <gtest/gtest.h>

namespace {

// Puts a name and a title ahead of the lines, so that a row needs only its targets. Text that does
// not parse fails the test and gives an empty list.
std::vector<ScenarioTarget> Targets(const char* lines) {
    std::string error;
    const std::optional<Scenario> s =
        ParseScenario(std::string("name: a\ntitle: b\n") + lines, error);
    EXPECT_TRUE(s) << error;
    return s ? s->targets : std::vector<ScenarioTarget>();
}

} // namespace

TEST(ScenarioWords, TargetsReadAsRangesInTheirUnits) {
    const struct {
        const char* lines;
        std::vector<std::string> words;
    } cases[] = {
        {"target: EF.LV >= 20\ntarget: EF.LV <= 35\n", {"Ejection fraction 20 to 35 %"}},
        {"target: Pmean.LA >= 15\n", {"Mean LA pressure at least 15 mmHg"}},
        {"target: HR <= 150\ntarget: HR >= 130\n", {"Heart rate 130 to 150/min"}},
        {"target: ForwardCO <= 0.8 * healthy\n", {"Forward output at most 80 % of healthy's"}},
        {"target: Pmean.LA <= 0.95 * heart-failure\ntarget: PumpFlow >= 2\n",
         {"Mean LA pressure at most 95 % of heart failure's", "Pump flow at least 2 l/min"}},
        // Relative and absolute bounds of one quantity stay apart.
        {"target: EDV.LV >= 150\ntarget: EDV.LV <= 1.1 * healthy\n",
         {"End-diastolic volume at least 150 ml",
          "End-diastolic volume at most 110 % of healthy's"}},
        // Two bounds on one side: the stricter holds.
        {"target: SV.LV >= 40\ntarget: SV.LV >= 50\n", {"Stroke volume at least 50 ml"}},
        {"target: Mystery >= 0.25\n", {"Mystery at least 0.25"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TargetsInWords(Targets(c.lines)), c.words) << c.lines;
    }
}
