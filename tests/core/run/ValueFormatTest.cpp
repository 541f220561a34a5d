#include "run/ValueFormat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

std::string Printf(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", 6, v);
    return text;
}

std::string Format(double v) {
    char text[kValueTextMax];
    return {text, FormatValue(v, text)};
}

} // namespace

TEST(FormatValue, PrintsLikePrintfsGWithPrecision6) {
    const double cases[] = {0,
                            -0.0,
                            1,
                            0.00078,
                            123456,
                            1234565,
                            999999.5,
                            999999.4,
                            0.0001,
                            0.00009999995,
                            1e-5,
                            1.5e300,
                            -2.2250738585072014e-308,
                            4.9e-324,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::nan(""),
                            -std::nan(""),
                            100.00078,
                            0.8000100000000001,
                            21333.33251953125};
    for (double v : cases) {
        EXPECT_EQ(Format(v), Printf(v)) << Printf(v);
    }
}

TEST(FormatValue, AgreesWithPrintfOnAMillionValuesOfEveryMagnitude) {
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 1000000; ++i) {
        // Half of them arbitrary bit patterns, half the magnitudes the model produces.
        const double v = i % 2 == 0 ? std::bit_cast<double>(random())
                                    : mantissa(random) * std::pow(10.0, exponent(random));
        const std::string expected = Printf(v);
        ASSERT_EQ(Format(v), expected);
    }
}
