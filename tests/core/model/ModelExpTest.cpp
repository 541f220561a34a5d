#include "TestSupport.h"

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
    const Vec4 lanes = ModelExp(Vec4{-3.25, 900, 0.5, -inf});
    EXPECT_EQ(lanes[0], ModelExp(-3.25));
    EXPECT_EQ(lanes[1], inf);
    EXPECT_EQ(lanes[2], ModelExp(0.5));
    EXPECT_EQ(lanes[3], 0);
}
