// What the range fields of a graph window take as a number.

#include "plot/FieldNumber.h"

#include <gtest/gtest.h>

#include <string>

// Blanks are spaces and tabs, allowed on either side. The sign, the digits before the point and
// those after it may each be left out, as long as a digit remains.
TEST(FieldNumber, AcceptsDecimalNumbersBetweenBlanks) {
    struct Case {
        const char* text;
        double value;
    };
    for (const Case& c :
         {Case{"1e3", 1000}, Case{"0", 0}, Case{"0.0", 0}, Case{"00", 0}, Case{" \t12.5 \t", 12.5},
          Case{"-3", -3}, Case{"+2.", 2}, Case{".5", 0.5}, Case{"1E-3", 0.001}, Case{"0e5", 0}}) {
        const auto value = ParseNumber(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
    }
}

TEST(FieldNumber, RefusesWhatIsNoFiniteNumberOrAZeroNotWrittenWithZero) {
    // The whole text must be a number, so "1abc" fails. "1e-400" underflows to zero without being
    // written as one.
    for (const char* text :
         {"",    "   ",  "abc", "-0", "+0",  ".0",   "-0.0", "1e400", "-1e400", "inf",
          "nan", "1abc", "1 2", "1e", "1e+", "0x10", "1,5",  "1\n",   "\n1",    "1e-400"}) {
        EXPECT_FALSE(ParseNumber(text)) << '"' << text << '"';
    }
}
