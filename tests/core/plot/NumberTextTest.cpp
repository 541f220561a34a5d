/*
 * Checks how numbers become text and how text becomes numbers. FormatFixed cuts digits off at a
 * given number of decimals, while FormatGeneral rounds to six significant digits. ParseDecimal
 * reads as much of the text as forms a number and gives no value when there is none, and
 * ParseInteger32 accepts only whole results that fit 32 bits.
 */
#include "plot/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FormatFixedTest, TruncatesToTheGivenDecimals) {
    struct Case {
        double x;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {1.5, 1, "1.5"},
        {-0.05, 2, "-0.05"},
        {7, 2, "7.00"},
        {6.29896, 2, "6.29"},  // truncated, not rounded
        {0.0180, 4, "0.0180"}, // 0.018 * 10^4 is 180.00000000000003
        {0.28576, 2, "0.28"},
        {0.7494, 4, "0.7494"},
        {-0.001, 2, "0.00"}, // the integer is 0: no sign
        {0.0, 0, "0"},
        {123.456, 0, "123"},
        {2147483.647, 3, "2147483.647"}, // the largest 32-bit integer
        {3e9, 2, "3000000000.00"},       // beyond 32 bits: every digit kept
        {-1e12, 1, "-1000000000000.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed(c.x, c.decimals), c.text) << c.x << " with " << c.decimals;
    }
}

// The last case shows that the value is scaled by the power of ten first: 1e300 times 1e20 is past
// the largest double, about 1.8e308, so a finite input still reads "inf".
TEST(FormatFixedTest, NonFiniteValuesReadAsPrintfPrintsThem) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FormatFixed(inf, 2), "inf");
    EXPECT_EQ(FormatFixed(-inf, 2), "-inf");
    EXPECT_EQ(FormatFixed(std::nan(""), 2), "nan");
    EXPECT_EQ(FormatFixed(1e300, 20), "inf"); // the scaled value overflows
}

// Unlike FormatFixed this rounds: 2.0284882 becomes 2.02849, not 2.02848. Trailing zeros are
// dropped, and large or small magnitudes switch to an exponent.
TEST(FormatGeneralTest, SixSignificantDigits) {
    EXPECT_EQ(FormatGeneral(75), "75");
    EXPECT_EQ(FormatGeneral(1.5e6), "1.5e+06");
    EXPECT_EQ(FormatGeneral(0.03 * 100), "3");
    EXPECT_EQ(FormatGeneral(2.0284882), "2.02849");
    EXPECT_EQ(FormatGeneral(9.9e-08), "9.9e-08");
    EXPECT_EQ(FormatGeneral(-std::numeric_limits<double>::infinity()), "-inf");
}

// Reading stops at the first character that cannot continue the number. An exponent without digits
// is left out, so "2e+" is 2, and "0x10" ends at the x and gives 0.
TEST(ParseDecimalTest, ReadsTheLongestDecimalPrefix) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"5e5", 5e5},   {" 12", 12},
        {"3", 3},       {"-0.5", -0.5},
        {"+2.5", 2.5},  {".5", 0.5},
        {"5.", 5},      {"1.5 kg", 1.5},
        {"2e", 2},      {"2e+", 2},
        {"1E-3", 1e-3}, {"0x10", 0},
        {"\t7", 7},     {"9.90000001e-08", 9.90000001e-08},
        {"-0", -0.0},
    };
    for (const Case& c : cases) {
        const auto value = ParseDecimal(c.text);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
    }
}

// Each text either has no digit where a number must start or, like 1e400, overflows a double.
TEST(ParseDecimalTest, RefusesWhatIsNotAFiniteNumber) {
    for (const char* text : {"", " ", "abc", "inf", "-inf", "nan", "NaN", "1e400", "-1e400", ".",
                             "-", "+", "e5", "--1"}) {
        EXPECT_FALSE(ParseDecimal(text).has_value()) << '"' << text << '"';
    }
}

TEST(ParseInteger32Test, AcceptsWholeNumbersInThirtyTwoBits) {
    EXPECT_EQ(ParseInteger32("3000"), 3000);
    EXPECT_EQ(ParseInteger32(" -7"), -7);
    EXPECT_EQ(ParseInteger32("3e3"), 3000);
    EXPECT_EQ(ParseInteger32("2147483647"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so negating it would not
    // give an int constant.
    EXPECT_EQ(ParseInteger32("-2147483648"), -2147483647 - 1);
    // 4294967296 is 2 to the 32nd, which would pass as 0 if the value were wrapped to 32 bits
    // instead of range checked.
    for (const char* text : {"1.5", "2147483648", "-2147483649", "4294967296", "abc", "", "1e10"}) {
        EXPECT_FALSE(ParseInteger32(text).has_value()) << text;
    }
}

} // namespace
