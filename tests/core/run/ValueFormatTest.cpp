/*
 * Checks that FormatValue gives the same text as printf's %.6g, first on chosen edge values, then
 * on a million generated ones. Printf supplies the expected text and Format the tested one, so no
 * expected strings are written out here.
 */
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

// The string takes its extent from what FormatValue returns, so it needs no terminating zero in
// the buffer.
std::string Format(double v) {
    char text[kValueTextMax];
    return {text, FormatValue(v, text)};
}

} // namespace

TEST(FormatValue, PrintsLikePrintfsGWithPrecision6) {
    // %g changes to an exponent below 1e-4 and from 1e6 on, judged after rounding: 999999.4 prints
    // as 999999, but 999999.5 becomes 1e+06. 1234565 is an exact tie and goes to the even digit,
    // 1.23456e+06.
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
                            21333.33251953125,
                            0.0009765625, // 9.765625e-4: a tie, to even
                            0.0009775390625,
                            1e6,
                            999999.9999999,
                            9.999995e-5,
                            1e-16,
                            1e27,
                            9.99999e26,
                            123456789012345678.0};
    for (double v : cases) {
        // Comparing text lets a nan match and tells -0 from 0, which comparing numbers would not.
        EXPECT_EQ(Format(v), Printf(v)) << Printf(v);
    }
}

TEST(FormatValue, AgreesWithPrintfOnAMillionValuesOfEveryMagnitude) {
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::uniform_int_distribution<int> sixDigits(100000, 999999);
    for (int i = 0; i < 1000000; ++i) {
        // Arbitrary bit patterns, the magnitudes the model produces, and values next to a
        // rounding tie of the sixth digit (d.ddddd5 times a power of ten, a few ulps off).
        double v = 0;
        switch (i % 3) {
        case 0:
            v = std::bit_cast<double>(random());
            break;
        case 1:
            v = mantissa(random) * std::pow(10.0, exponent(random));
            break;
        default: {
            // Appending a 5 puts the value at a tie: 123456 becomes 1234565 before scaling.
            // Halving the exponent keeps the power between -15 and 15.
            v = (sixDigits(random) * 10 + 5) * std::pow(10.0, exponent(random) / 2);
            // Gives -2 to 2. The cast comes before the subtraction because the remainder is
            // unsigned and would wrap below zero.
            const int ulps = static_cast<int>(random() % 5) - 2;
            for (int u = 0; u < std::abs(ulps); ++u) {
                v = std::nextafter(v, ulps > 0 ? 1e300 : 0.0);
            }
            break;
        }
        }
        const std::string expected = Printf(v);
        ASSERT_EQ(Format(v), expected);
    }
}
