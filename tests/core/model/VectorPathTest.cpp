// The vector path and the plain path compiled for FMA compute what the plain scalar path
// on the baseline instructions computes, bit for bit, and the inline cube and logarithm
// are the library's to within one unit in the last place.

#include "RunScenarios.h"
#include "TestSupport.h"

#include "model/vector/CodePath.h"
#include "model/vector/ModelCube.h"
#include "model/vector/ModelLog.h"

#include <limits>
#include <memory>
#include <random>

namespace {

// Runs fn with the given code path, then puts the default back.
template <class Fn>
void WithCodePath(ModelCodePath path, Fn&& fn) {
    const ModelCodePath before = CurrentModelCodePath();
    SetModelCodePath(path);
    fn();
    SetModelCodePath(before);
}

std::vector<uint64_t> RunOn(ModelCodePath path, const run_scenarios::Scenario& scenario,
                            ValveScheme valves = ValveScheme::Sealed) {
    std::vector<uint64_t> digests;
    WithCodePath(path, [&] {
        auto patient = std::make_unique<PatientModel>();
        patient->Numerics.valves = valves;
        EnterRunLoop(*patient);
        scenario.run(*patient, digests);
    });
    return digests;
}

// A double with random significand bits and an exponent in [low, high].
double RandomBits(std::mt19937_64& random, int low, int high, bool negative = false) {
    const uint64_t exponent =
        static_cast<uint64_t>(1023 + low) + random() % static_cast<uint64_t>(high - low + 1);
    const uint64_t bits = (random() & 0x000fffffffffffffULL) | (exponent << 52) |
                          (negative ? 0x8000000000000000ULL : 0);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The four-lane logarithm as the vector paths compile it, for AVX2 and FMA; arguments
// and results go through memory, so that no vector crosses the call.
[[gnu::target("avx2,fma")]] void LogAvx2(const double (&x)[4], double (&y)[4]) {
    const Vec4 lanes = ModelLog(Vec4{x[0], x[1], x[2], x[3]});
    for (int i = 0; i < 4; ++i) {
        y[i] = lanes[i];
    }
}

} // namespace

TEST(VectorPath, EveryScenarioMatchesThePlainPathBitForBit) {
    if (!ProcessorHasVectorPath()) {
        GTEST_SKIP() << "no AVX2 and FMA: the plain path is the only one";
    }
    for (const ValveScheme valves : {ValveScheme::Sealed, ValveScheme::StepEnd}) {
        for (const run_scenarios::Scenario& scenario : run_scenarios::AllScenarios(3)) {
            const std::vector<uint64_t> plain = RunOn(ModelCodePath::PlainFused, scenario, valves);
            const std::vector<uint64_t> vector = RunOn(ModelCodePath::Vector, scenario, valves);
            ASSERT_EQ(plain.size(), 3u) << scenario.name;
            for (size_t cycle = 0; cycle < plain.size(); ++cycle) {
                EXPECT_EQ(vector[cycle], plain[cycle])
                    << scenario.name << " (" << ValveSchemeName(valves)
                    << "): every value of cycle " << cycle;
            }
        }
    }
}

// The library's fma stands in for the instruction where the processor has none; one
// cycle per scenario, since its calls make this path slow.
TEST(VectorPath, ThePlainPathIsTheSameWithoutFusedInstructions) {
    if (!ProcessorHasFusedMultiplyAdd()) {
        GTEST_SKIP() << "no FMA: the plain path without it is the only one";
    }
    for (const run_scenarios::Scenario& scenario : run_scenarios::AllScenarios(2)) {
        const std::vector<uint64_t> baseline = RunOn(ModelCodePath::Plain, scenario);
        const std::vector<uint64_t> fused = RunOn(ModelCodePath::PlainFused, scenario);
        ASSERT_EQ(baseline.size(), 2u) << scenario.name;
        EXPECT_EQ(fused, baseline) << scenario.name;
    }
}

TEST(VectorPath, ThePathCanBeChosenAndThePlainOneIsAlwaysThere) {
    WithCodePath(ModelCodePath::Plain,
                 [] { EXPECT_EQ(CurrentModelCodePath(), ModelCodePath::Plain); });
    WithCodePath(ModelCodePath::PlainFused, [] {
        EXPECT_EQ(CurrentModelCodePath(), ProcessorHasFusedMultiplyAdd() ? ModelCodePath::PlainFused
                                                                         : ModelCodePath::Plain);
    });
    WithCodePath(ModelCodePath::Vector, [] {
        EXPECT_EQ(CurrentModelCodePath(),
                  ProcessorHasVectorPath() ? ModelCodePath::Vector : ModelCodePath::PlainFused);
    });
}

TEST(ModelLog, AgreesWithTheLibraryOnRandomArguments) {
    std::mt19937_64 random(12);
    // The calcium concentrations of a run (about 2^-24 to 2^-10), then the whole range
    // of the inline form and beyond it.
    for (auto [low, high] : {std::pair{-24, -10}, std::pair{-1000, -3}, std::pair{-3, 30}}) {
        int64_t differing = 0;
        constexpr int kSamples = 400000;
        for (int i = 0; i < kSamples; i += 4) {
            const double x[4] = {RandomBits(random, low, high), RandomBits(random, low, high),
                                 RandomBits(random, low, high), RandomBits(random, low, high)};
            double lanes[4] = {};
            if (ProcessorHasVectorPath()) {
                LogAvx2(x, lanes);
            }
            for (int lane = 0; lane < 4; ++lane) {
                const double one = ModelLog(x[lane]);
                const int64_t ulps = UlpDistance(one, std::log(x[lane]));
                ASSERT_LE(ulps, 1) << "x = " << x[lane];
                differing += ulps != 0;
                if (ProcessorHasVectorPath()) {
                    ASSERT_EQ(BitsOf(lanes[lane]), BitsOf(one)) << "four lanes, x = " << x[lane];
                }
            }
        }
        EXPECT_LE(differing, kSamples / 100000) << "bit for bit in nearly all cases";
    }
}

TEST(ModelLog, EdgesAndLanesAreTheLibrarysOnes) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (double x : {0x1p-1000, 0x1.0000000000001p-1000, 0.25, 0.24999999999999997, 1.0, 0.0, -0.0,
                     4.9e-324, inf, 2.0}) {
        EXPECT_EQ(ModelLog(x), std::log(x)) << "x = " << x;
    }
    EXPECT_TRUE(std::isnan(ModelLog(-1.0)));
    EXPECT_TRUE(std::isnan(ModelLog(std::nan(""))));
    if (ProcessorHasVectorPath()) {
        double lanes[4];
        LogAvx2({1.5e-6, 0.0, 3e-5, 7.0}, lanes);
        EXPECT_EQ(lanes[0], std::log(1.5e-6));
        EXPECT_EQ(lanes[1], -inf);
        EXPECT_EQ(lanes[2], std::log(3e-5));
        EXPECT_EQ(lanes[3], std::log(7.0));
    }
}

TEST(ModelCube, AgreesWithTheLibraryOnRandomArguments) {
    std::mt19937_64 random(13);
    // Gate values (below 1), then the whole range of the inline form.
    for (auto [low, high] : {std::pair{-12, -1}, std::pair{-299, 298}}) {
        int64_t differing = 0;
        constexpr int kSamples = 400000;
        for (int i = 0; i < kSamples; ++i) {
            const double m = RandomBits(random, low, high, i % 4 == 0);
            const int64_t ulps = UlpDistance(ModelCube(m), std::pow(m, 3.0));
            ASSERT_LE(ulps, 1) << "m = " << m;
            differing += ulps != 0;
        }
        EXPECT_LE(differing, kSamples / 100000) << "bit for bit in nearly all cases";
    }
}

TEST(ModelCube, EdgesAndLanesAreTheLibrarysOnes) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (double m :
         {0.0, -0.0, 1.0, 0.5, 1e-120, 1e120, 1e300, 4.9e-324, inf, -inf, 0x1p-300, 0x1p300}) {
        EXPECT_EQ(ModelCube(m), std::pow(m, 3.0)) << "m = " << m;
    }
    EXPECT_TRUE(std::isnan(ModelCube(std::nan(""))));
    const Vec4 lanes = ModelCube(Vec4{0.037, 1e-200, -0.7, 1.0});
    EXPECT_EQ(lanes[0], std::pow(0.037, 3.0));
    EXPECT_EQ(lanes[1], 0);
    EXPECT_EQ(lanes[2], std::pow(-0.7, 3.0));
    EXPECT_EQ(lanes[3], 1);
}
