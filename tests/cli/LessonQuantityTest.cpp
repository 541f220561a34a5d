// The quantities a lesson asks to predict are the runner's figures: the same patient run
// in this process gives, cycle for cycle, the very numbers of quorvan-sim's JSONL report.

#include "RunSim.h"

#include "study/BatchRun.h"
#include "study/LessonQuantity.h"
#include "study/Scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Element `index` of the array after `key` that follows `within` in a JSON line.
double JsonElement(const std::string& line, const std::string& within, const std::string& key,
                   size_t index) {
    // Keys such as "max" occur under both "P" and "V", so the search for the key starts at its
    // enclosing part. If that part is absent, the second find starts at npos and fails as well, so
    // one check covers both.
    const size_t part = line.find("\"" + within + "\": ");
    const size_t at = line.find("\"" + key + "\": ", part);
    EXPECT_NE(at, std::string::npos) << within << " " << key;
    // The 4 counts two quotes, the colon and the space, which puts p on the first character of the
    // value.
    const char* p = line.c_str() + at + key.size() + 4;
    if (*p != '[') {
        return std::strtod(p, nullptr);
    }
    ++p;
    // Each step moves past one comma: for index 2 in [5, 6, 7], two steps lead to " 7", and strtod
    // skips the space. The array must hold more than index elements.
    for (size_t i = 0; i < index; ++i) {
        p = std::strchr(p, ',') + 1;
    }
    return std::strtod(p, nullptr);
}

// The runner's figure for each quantity, from one cycle's JSONL line.
std::map<std::string, double> RunnerFigures(const std::string& line, double frequency) {
    // Turns the "P" figures from Pa into mmHg, so 16000 becomes 120. The "measured" pressures are
    // used without it.
    constexpr double kMmHgPerPa = 0.0075;
    constexpr int RA = 0, RV = 1, Pa = 2, LA = 6, LV = 7, Ao = 8, LV_IRP = 15, SaaDialysis = 23;
    const auto p = [&](const char* which, int i) {
        return JsonElement(line, "P", which, i) * kMmHgPerPa;
    };
    // Volumes go from m3 to ml by 1e6, so 1.2e-4 becomes 120. ForwardSV is derived from the output
    // per minute: 4.9 * 1000 / 70 gives 70 ml a beat. HR has no entry, because the caller checks
    // it against the model.
    return {
        {"EF.LV", JsonElement(line, "indices", "EF", LV)},
        {"EF.RV", JsonElement(line, "indices", "EF", RV)},
        {"EDV.LV", JsonElement(line, "V", "max", LV) * 1e6},
        {"EDV.RV", JsonElement(line, "V", "max", RV) * 1e6},
        {"ESV.LV", JsonElement(line, "V", "min", LV) * 1e6},
        {"SV.LV", JsonElement(line, "indices", "SV", LV)},
        {"CO.LV", JsonElement(line, "indices", "CO", LV)},
        {"Ppeak.LV", p("max", LV)},
        {"Psys.Ao", p("max", Ao)},
        {"Pdia.Ao", p("min", Ao)},
        {"PP.Ao", p("max", Ao) - p("min", Ao)},
        {"Pmean.Ao", JsonElement(line, "measured", "Pmean", Ao)},
        {"Pmean.LA", JsonElement(line, "measured", "Pmean", LA)},
        {"Pmean.RA", JsonElement(line, "measured", "Pmean", RA)},
        {"Pmean.Pa", JsonElement(line, "measured", "Pmean", Pa)},
        {"Backward.Tricuspid", JsonElement(line, "measured", "backward", 0)},
        {"Backward.Pulmonary", JsonElement(line, "measured", "backward", 1)},
        {"Backward.Mitral", JsonElement(line, "measured", "backward", 2)},
        {"Backward.Aortic", JsonElement(line, "measured", "backward", 3)},
        {"ForwardCO", JsonElement(line, "measured", "forwardCO", 0)},
        {"ForwardSV", JsonElement(line, "measured", "forwardCO", 0) * 1000 / frequency},
        {"ForwardSV.LV", JsonElement(line, "measured", "forwardSV", 1)},
        {"PumpFlow", JsonElement(line, "measured", "Fmean", LV_IRP)},
        {"CircuitFlow", JsonElement(line, "measured", "Fmean", SaaDialysis)},
    };
}

} // namespace

TEST(LessonQuantity, EachIsTheRunnersFigureOfTheSameCycle) {
    constexpr int kCycles = 3;
    for (const char* name : {"lvad", "aortic-regurgitation"}) {
        const RunResult run = RunSim(std::string("--scenario ") + name + " --cycles " +
                                     std::to_string(kCycles) + " --format jsonl");
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::string> lines;
        // Splits the report into lines; each one, the last included, must end with a newline for
        // at to move on.
        for (size_t at = 0; at < run.out.size();) {
            const size_t end = run.out.find('\n', at);
            lines.push_back(run.out.substr(at, end - at));
            at = end + 1;
        }
        ASSERT_EQ(lines.size(), static_cast<size_t>(kCycles));

        std::string error;
        const std::optional<Scenario> scenario =
            FindScenario(ScenarioFolder(RunningProgramFolder()), name, error);
        ASSERT_TRUE(scenario) << error;
        PatientModel patient;
        ASSERT_EQ(ApplyScenario(*scenario, patient), "");
        patient.TakeEditedParameters();
        int checked = 0;
        RunCycles(patient, kCycles, [&](const CycleRecord& record) -> bool {
            // Cycles count from 1, so cycle 1 belongs to lines[0].
            const std::map<std::string, double> figures =
                RunnerFigures(lines[record.cycle - 1], record.patient.Model.Active.Frequency);
            for (const std::string_view quantity : LessonQuantityNames()) {
                const std::optional<double> value =
                    LessonQuantityValue(quantity, record.patient, record.measured);
                // ASSERT macros return without a value and cannot stand in a lambda that returns
                // bool, so a missing value is recorded as a failure and skipped.
                if (!value) {
                    ADD_FAILURE() << quantity;
                    continue;
                }
                if (quantity == "HR") {
                    EXPECT_EQ(*value, record.patient.Model.Active.Frequency);
                    continue;
                }
                const auto figure = figures.find(std::string(quantity));
                if (figure == figures.end()) {
                    ADD_FAILURE() << "no runner's figure for " << quantity;
                    continue;
                }
                // The comparison is exact, so the report must print enough digits to read back the
                // same double, and the conversions above must round as the library's do.
                EXPECT_EQ(*value, figure->second)
                    << name << " cycle " << record.cycle << " " << quantity;
                ++checked;
            }
            return true;
        });
        // Catches a run that ended early or skipped a quantity. HR is left out of the count: 25
        // names over 3 cycles would make 72.
        EXPECT_EQ(checked, kCycles * (static_cast<int>(LessonQuantityNames().size()) - 1));
    }
    EXPECT_FALSE(LessonQuantityValue("EF", PatientModel(), MeasuredFlows()));
}

TEST(LessonQuantity, ADirectionIsUnchangedWithinTwoPercentOrItsUnitsFloor) {
    // For EF.LV at 60, two percent is 1.2, so 61.1 is unchanged and 61.3 is up. From 0 two percent
    // is nothing and the floor decides: Backward.Mitral ignores 0.4 but not 0.6, while for
    // PumpFlow a change of 0.1 already counts. Pmean.LA from 8 to 8.4 exceeds two percent, yet
    // stays within its floor.
    const struct {
        const char* name;
        double before, after;
        const char* word;
    } cases[] = {
        {"EF.LV", 60, 61.1, "unchanged"},  {"EF.LV", 60, 61.3, "up"},
        {"EF.LV", 60, 58.7, "down"},       {"ForwardCO", 4.7, 4.79, "unchanged"},
        {"ForwardCO", 4.7, 3.6, "down"},   {"Backward.Mitral", 0, 0.4, "unchanged"},
        {"Backward.Mitral", 0, 0.6, "up"}, {"Pmean.LA", 8, 8.4, "unchanged"},
        {"Pmean.LA", 8, 16, "up"},         {"PumpFlow", 0, -0.1, "down"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectionWord(DirectionOfChange(c.name, c.before, c.after)), c.word)
            << c.name << " " << c.before << " -> " << c.after;
    }
}
