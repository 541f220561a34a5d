// The parts of a parameter study that need no run: the sweep axes and their points, the
// shards, the ordered hand-over of results, and when a run counts as settled.

#include "study/OrderedRun.h"
#include "study/RepeatedParameter.h"
#include "study/SettleDetector.h"
#include "study/SweepSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// The third number of a range is how many values it gives, not the step: 1e8:2e8:5 has four steps
// of 0.25e8, so its third value is 1e8 + 2 * 0.25e8 = 1.5e8.
TEST(SweepSpecTest, RangesIncludeBothEndsAndListsKeepTheirOrder) {
    const SweepParse range = ParseSweep("LV.kChem=1e8:2e8:5");
    ASSERT_EQ(range.error, "");
    EXPECT_EQ(range.axis.name, "LV.kChem");
    EXPECT_EQ(range.axis.values, (std::vector<double>{1e8, 1.25e8, 1.5e8, 1.75e8, 2e8}));
    // A count of 1 is accepted here because both ends are the same; with different ends it is
    // refused in the next test.
    const SweepParse one = ParseSweep("Speed=3000:3000:1");
    EXPECT_EQ(one.axis.values, std::vector<double>{3000});
    // Ends whose distance is beyond the doubles still give the values between them.
    const SweepParse wide = ParseSweep("R[9]=-1.7e308:1.7e308:3");
    ASSERT_EQ(wide.error, "");
    EXPECT_EQ(wide.axis.values, (std::vector<double>{-1.7e308, 0, 1.7e308}));
    // The distance between the ends is 3.4e308, while the largest double is about 1.8e308, so TO
    // minus FROM would be infinite. The inner values may carry rounding, so they are compared
    // within a few units in the last place.
    const SweepParse wideDown = ParseSweep("R[9]=1.7e308:-1.7e308:5");
    const double wideDownValues[] = {1.7e308, 0.85e308, 0, -0.85e308, -1.7e308};
    ASSERT_EQ(wideDown.axis.values.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(wideDown.axis.values[i], wideDownValues[i]) << i;
    }
    const SweepParse down = ParseSweep("Frequency=0.3:0.1:3");
    ASSERT_EQ(down.axis.values.size(), 3u);
    EXPECT_EQ(down.axis.values.back(), 0.1); // exactly TO, not FROM plus rounded steps
    // A list is not sorted, and its numbers may carry a plus or a minus sign.
    const SweepParse list = ParseSweep("R[9]=2e8,1e8,+3e8,-1");
    EXPECT_EQ(list.axis.values, (std::vector<double>{2e8, 1e8, 3e8, -1}));
}

TEST(SweepSpecTest, RefusesWhatIsNotAnAxis) {
    // Some of these would pass a plain strtod, which reads "inf" and "0x10" as numbers and turns
    // "1e400" into infinity, so the parser needs checks of its own.
    for (const char* text :
         {"Frequency", "=1,2", "Frequency=", "Frequency=1,,2", "Frequency=1:2", "Frequency=1:2:0",
          "Frequency=1:2:x", "Frequency=a:2:3", "Frequency=1:2:3:4", "Frequency=inf,2",
          "Frequency=0x10", "Frequency=1:2:-3", "Frequency=1:2:2000000", "Frequency=1e400",
          "Speed=3000:9000:1" /* one value, so TO would be dropped */}) {
        EXPECT_NE(ParseSweep(text).error, "") << text;
    }
}

// A point's index splits like a number with one digit per axis. With three values in B, index 4
// gives 4 % 3 = 1, so B is 20, and 4 / 3 = 1, so A is 2.
TEST(SweepSpecTest, PointsAreTheCombinationsLastAxisFastest) {
    const std::vector<SweepAxis> axes = {{"A", {1, 2}}, {"B", {10, 20, 30}}};
    ASSERT_EQ(PointCount(axes), 6u);
    std::vector<std::vector<double>> points;
    for (uint64_t i = 0; i < 6; ++i) {
        points.push_back(PointValues(axes, i));
    }
    EXPECT_EQ(points, (std::vector<std::vector<double>>{
                          {1, 10}, {1, 20}, {1, 30}, {2, 10}, {2, 20}, {2, 30}}));
    // Without axes there is no point at all, not the single empty combination that a bare product
    // of the axis lengths would give.
    EXPECT_EQ(PointCount({}), 0u);
}

// Each pair is checked in two ways, because the counts alone could add up while one point is in
// two shards and another in none. With 7 shards and 5 points some shards are empty, which has to
// work too.
TEST(SweepSpecTest, ShardsTogetherAreTheWholeStudyOnce) {
    for (const uint64_t n : {1u, 2u, 3u, 7u, 64u}) {
        for (const uint64_t count : {0u, 1u, 5u, 64u, 100u}) {
            std::vector<int> seen(count, 0);
            uint64_t counted = 0;
            for (uint64_t k = 0; k < n; ++k) {
                const Shard shard{k, n};
                counted += shard.Count(count);
                for (uint64_t i = 0; i < count; ++i) {
                    seen[i] += shard.Contains(i);
                }
            }
            EXPECT_EQ(counted, count);
            EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int s) { return s == 1; }));
        }
    }
    std::string error;
    EXPECT_TRUE(ParseShard("0/1", error).has_value());
    // The shard number starts at 0, so 3/4 is the last of four and 4/4 is out of range.
    EXPECT_EQ(ParseShard("3/4", error)->k, 3u);
    for (const char* text : {"4/4", "1/0", "-1/4", "1", "a/b", "1/2/3", "", "1/"}) {
        EXPECT_FALSE(ParseShard(text, error).has_value()) << text;
    }
}

// The comparison is exact on purpose: a value printed with too few digits would read back as a
// neighbouring double. A whole number such as 75 still gets no needless digits.
TEST(SweepSpecTest, ExactNumberTextReadsBackTheSameDouble) {
    for (const double value : {0.1, 75.0, 1.0 / 3, 1e-300, -2.5e8, 1.7976931348623157e308}) {
        EXPECT_EQ(std::stod(ExactNumberText(value)), value);
    }
    EXPECT_EQ(ExactNumberText(75), "75");
}

TEST(RepeatedParameterTest, NamesAreComparedAsTheFieldsTheyEdit) {
    PatientModel patient;
    struct Case {
        std::vector<std::string> names;
        std::string repeated;
    };
    // LV.E and RV.E are different fields although both end in E, while R[9] and R[09] are one
    // field spelled in two ways. In that case the message quotes both spellings, otherwise the
    // name once.
    const Case cases[] = {
        {{}, ""},
        {{"Frequency", "R[9]", "R[10]", "LV.E", "RV.E", "C[3]"}, ""},
        {{"Bogus", "Bogus"}, ""}, // not a parameter: the name check refuses it
        {{"Frequency", "Weight", "Frequency"},
         "\"Frequency\" is given twice; a study takes each parameter once"},
        {{"R[9]", "R[09]"},
         "\"R[9]\" and \"R[09]\" are the same parameter; a study takes each parameter once"},
        {{"LV.kChem", "R[9]", "LV.kChem"},
         "\"LV.kChem\" is given twice; a study takes each parameter once"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindRepeatedParameter(patient, c.names), c.repeated) << c.names.size();
    }
}

TEST(OrderedRunTest, ResultsComeInTaskOrderWhateverTheFinishingOrder) {
    // One job runs without any overlap; three and eight let tasks finish out of order.
    for (const int jobs : {1, 3, 8}) {
        std::vector<uint64_t> order;
        RunInOrder<uint64_t>(
            200, jobs,
            [](uint64_t i) {
                // Later tasks finish first now and then.
                if (i % 7 == 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                return i * i;
            },
            [&](uint64_t i, uint64_t result) {
                EXPECT_EQ(result, i * i);
                // The vector has no lock, so this relies on the hand-over calls not overlapping
                // and on all of them being over when RunInOrder returns.
                order.push_back(i);
            });
        ASSERT_EQ(order.size(), 200u) << jobs;
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    }
}

TEST(OrderedRunTest, AFailingTaskIsThrownAfterTheThreadsEnd) {
    // The counter is atomic because the tasks raise it from several threads at once.
    std::atomic<int> started{0};
    EXPECT_THROW(RunInOrder<int>(
                     1000, 4,
                     [&](uint64_t i) {
                         ++started;
                         if (i == 5) {
                             throw std::runtime_error("point 5");
                         }
                         return 0;
                     },
                     [](uint64_t, int) {}),
                 std::runtime_error);
    // Only an upper bound can be tested, since the number of tasks already started when task 5
    // fails depends on the scheduling.
    EXPECT_LT(started.load(), 1000); // no more tasks handed out after the failure
}

// The lowest and highest values scale with v and p, so two states differ by the same relative
// amount in all the fields set here. For v = 1e-4, Vmin is 0.5e-4 and Vmax 1.5e-4.
ModelState StateWith(double v, double p) {
    ModelState s;
    s.V.fill(v);
    s.P.fill(p);
    s.Vmin.fill(v * 0.5);
    s.Vmax.fill(v * 1.5);
    s.Pmin.fill(p * 0.5);
    s.Pmax.fill(p * 1.5);
    return s;
}

TEST(SettleDetectorTest, PeriodOneAfterThreeMatchingCycles) {
    SettleDetector settle;
    settle.AddCycle(StateWith(1e-4, 1000));
    settle.AddCycle(StateWith(1e-4, 1000));
    settle.AddCycle(StateWith(1e-4, 1000));
    // Three equal cycles hold only two matches with the cycle before; the third match comes with
    // the fourth cycle.
    EXPECT_FALSE(settle.Settled());
    settle.AddCycle(StateWith(1e-4 * (1 + 5e-7), 1000)); // within 1e-6
    EXPECT_TRUE(settle.Settled());
    EXPECT_EQ(settle.Period(), 1);
    EXPECT_EQ(settle.SettledAfter(), 4);
}

// Each cycle is matched with the one two before it: 3 with 1, 4 with 2 and 5 with 3. The third
// match falls on cycle 5, hence SettledAfter. The limit of 12 ends the loop if it never settles.
TEST(SettleDetectorTest, AlternatingCyclesSettleWithPeriodTwo) {
    SettleDetector settle;
    for (int cycle = 0; cycle < 12 && !settle.Settled(); ++cycle) {
        settle.AddCycle(StateWith(cycle % 2 == 0 ? 1e-4 : 2e-4, 1000));
    }
    EXPECT_EQ(settle.Period(), 2);
    EXPECT_EQ(settle.SettledAfter(), 5);
}

TEST(SettleDetectorTest, DriftNaNAndNearZeroValues) {
    SettleDetector drifting;
    for (int cycle = 0; cycle < 30; ++cycle) {
        // The volume moves by about 1e-5 of itself a cycle, ten times the 1e-6 allowed. Cycles
        // further apart differ even more, so no longer period can match either.
        drifting.AddCycle(StateWith(1e-4 * (1 + 1e-5 * cycle), 1000));
    }
    EXPECT_FALSE(drifting.Settled());

    SettleDetector broken;
    for (int cycle = 0; cycle < 30; ++cycle) {
        // NaN compares unequal even to itself, so states that look the same must still not count
        // as settled.
        broken.AddCycle(StateWith(std::nan(""), 1000));
    }
    EXPECT_FALSE(broken.Settled());

    // Values near 0 are measured against 1 ml and 1 Pa, not against themselves.
    SettleDetector empty;
    for (int cycle = 0; cycle < 4; ++cycle) {
        // The volumes differ by 1e-14 cubic metres, which is 1e-8 of 1 ml, and the pressures by
        // 1e-8 of 1 Pa. Both are within 1e-6, so the alternation counts as period one and not two.
        empty.AddCycle(StateWith(cycle % 2 == 0 ? 0 : 1e-14, cycle % 2 == 0 ? 0 : 1e-8));
    }
    EXPECT_TRUE(empty.Settled());
    EXPECT_EQ(empty.Period(), 1);
    // The last argument is the smallest size the difference is measured against. With 1e-16 the
    // values themselves count and about 1e-20 is allowed, far below the difference of 1e-14; with
    // 1e-6 the allowance is 1e-12.
    EXPECT_FALSE(SettleDetector::Agree(1e-14, 2e-14, 1e-6, 1e-16));
    EXPECT_TRUE(SettleDetector::Agree(1e-14, 2e-14, 1e-6, 1e-6));
}

} // namespace
