#include "PowersOfTwoSeries.h"
#include "TestSupport.h"

#include "model/vector/CodePath.h"
#include "model/vector/ModelExp.h"

#include <limits>
#include <random>

TEST(ModelExp, AgreesWithTheStandardExponentialToTheLastPlace) {
    std::mt19937_64 random(7);
    for (double range : {1.0, 40.0, 707.0}) {
        std::uniform_real_distribution<double> uniform(-range, range);
        int64_t differing = 0;
        constexpr int kSamples = 200000;
        for (int i = 0; i < kSamples; ++i) {
            const double x = uniform(random);
            const int64_t ulps = UlpDistance(ModelExp(x), std::exp(x));
            ASSERT_LE(ulps, 1) << "x = " << x;
            differing += ulps != 0;
        }
        EXPECT_LT(differing, kSamples / 100) << "bit for bit in nearly all cases";
    }
}

namespace {

// The four-lane forms as the vector path's chamber step compiles them, for AVX2 and FMA.
// Arguments and results go through memory, so that no vector crosses the call between
// AVX2 and other code.
[[gnu::target("avx2,fma")]] void FastExpAvx2(const double (&x)[4], double (&y)[4]) {
    const Vec4 lanes = model_exp::FastExp(Vec4{x[0], x[1], x[2], x[3]});
    for (int i = 0; i < 4; ++i) {
        y[i] = lanes[i];
    }
}

[[gnu::target("avx2,fma")]] void ModelExpAvx2(const double (&x)[4], double (&y)[4]) {
    const Vec4 lanes = ModelExp(Vec4{x[0], x[1], x[2], x[3]});
    for (int i = 0; i < 4; ++i) {
        y[i] = lanes[i];
    }
}

} // namespace

TEST(ModelExp, FourLanesAreTheOneLaneFormBitForBit) {
    if (!ProcessorHasVectorPath()) {
        GTEST_SKIP() << "no AVX2 and FMA: the one-lane form is the only one";
    }
    std::mt19937_64 random(11);
    // The whole fast range, then the neighbourhood of its ends, where the scale 2^k is
    // farthest from 1.
    std::uniform_real_distribution<double> wide(-707.999, 707.999);
    std::uniform_real_distribution<double> nearEnd(700, 707.999);
    for (int i = 0; i < 100000; ++i) {
        const double x[4] = {wide(random), wide(random), nearEnd(random), -nearEnd(random)};
        double avx2[4];
        FastExpAvx2(x, avx2);
        for (int lane = 0; lane < 4; ++lane) {
            ASSERT_EQ(BitsOf(avx2[lane]), BitsOf(model_exp::FastExp(x[lane]))) << "x = " << x[lane];
        }
    }
}

TEST(ModelExp, EdgesAreTheStandardOnes) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ModelExp(0), 1);
    EXPECT_EQ(ModelExp(inf), inf);
    EXPECT_EQ(ModelExp(-inf), 0);
    EXPECT_TRUE(std::isnan(ModelExp(std::nan(""))));
    EXPECT_EQ(ModelExp(800), inf);
    EXPECT_EQ(ModelExp(-745.2), std::exp(-745.2));
    for (double x : {707.99, -707.99, 708.0, -708.0, 709.7}) {
        EXPECT_WITHIN_ULP(ModelExp(x), std::exp(x), 1);
    }
    // The four-lane form is the one-lane form in each lane.
    if (ProcessorHasVectorPath()) {
        double lanes[4];
        ModelExpAvx2({-3.25, 900, 0.5, -inf}, lanes);
        EXPECT_EQ(lanes[0], ModelExp(-3.25));
        EXPECT_EQ(lanes[1], inf);
        EXPECT_EQ(lanes[2], ModelExp(0.5));
        EXPECT_EQ(lanes[3], 0);
    }
}

TEST(ModelExpTable, IsTheSeriesSummedInA64BitLongDouble) {
    if (std::numeric_limits<long double>::digits != 64) {
        GTEST_SKIP() << "long double has " << std::numeric_limits<long double>::digits
                     << " significant bits here, so its series gives other low parts; the table "
                        "holds those of 64";
    }
    const auto series = SumPowersOfTwoSeries();
    for (int i = 0; i < 2 * model_exp::kTableSize; ++i) {
        EXPECT_EQ(BitsOf(model_exp::kPowerPairs[i]), BitsOf(series[i]))
            << (i % 2 == 0 ? "high" : "low") << "[" << i / 2 << "] = " << std::hexfloat
            << model_exp::kPowerPairs[i] << ", the series " << series[i];
    }
}

// On every machine: the entries t_j = high[j] + low[j] multiply as powers of two do,
// t_a t_b = t_(a+b) (twice t_(a+b-64) past 64) to within 2^-59 (measured: 2^-60.7), so a
// wrong sign, exponent or leading digit in any constant shows wherever long double is wider.
TEST(ModelExpTable, EntriesMultiplyAsPowersOfTwo) {
    __extension__ typedef __float128 Quad;
    using model_exp::kPowerPairs;
    using model_exp::kTableSize;
    const auto entry = [](int j) {
        return static_cast<Quad>(kPowerPairs[2 * j]) + static_cast<Quad>(kPowerPairs[2 * j + 1]);
    };
    EXPECT_EQ(kPowerPairs[0], 1);
    EXPECT_EQ(kPowerPairs[1], 0);
    for (int a = 0; a < kTableSize; ++a) {
        for (int b = a; b < kTableSize; ++b) {
            const Quad product = entry(a) * entry(b);
            const Quad expected = a + b < kTableSize ? entry(a + b) : 2 * entry(a + b - kTableSize);
            const Quad error = (product - expected) / expected;
            ASSERT_LT(static_cast<double>(error < 0 ? -error : error), 0x1p-59)
                << "2^(" << a << "/64) 2^(" << b << "/64)";
        }
    }
    // And 2^(1/64) to the 64th power is 2.
    Quad power = 1;
    for (int i = 0; i < kTableSize; ++i) {
        power *= entry(1);
    }
    EXPECT_LT(std::fabs(static_cast<double>(power - 2)), 0x1p-55);
}
