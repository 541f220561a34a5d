#include "TestSupport.h"

#include "model/CodePath.h"
#include "model/ModelExp.h"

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
