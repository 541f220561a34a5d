/*
 * Pins the default colour of a curve by its index: a fixed table for indices 0 to 24, then black
 * for the higher ones tried.
 */
#include "plot/CurveColor.h"

#include <gtest/gtest.h>

namespace {

// Red goes into the lowest byte and blue into the third, so Rgb(80, 160, 240) is 0x00F0A050.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | g << 8 | b << 16;
}

} // namespace

TEST(DefaultCurveColor, FollowsTheTableAndTurnsBlackFromThe26thCurve) {
    const uint32_t table[25] = {
        Rgb(240, 0, 0),    Rgb(0, 240, 0),    Rgb(0, 0, 240),    Rgb(240, 240, 0),
        Rgb(0, 240, 240),  Rgb(240, 0, 240),  Rgb(160, 0, 0),    Rgb(0, 160, 0),
        Rgb(0, 0, 160),    Rgb(160, 160, 0),  Rgb(0, 160, 160),  Rgb(160, 0, 160),
        Rgb(80, 0, 0),     Rgb(0, 80, 0),     Rgb(0, 0, 80),     Rgb(80, 80, 0),
        Rgb(0, 80, 80),    Rgb(80, 0, 80),    Rgb(80, 80, 80),   Rgb(80, 160, 240),
        Rgb(80, 240, 160), Rgb(160, 240, 80), Rgb(160, 80, 240), Rgb(240, 160, 80),
        Rgb(240, 80, 160)};
    for (int n = 0; n < 25; ++n) {
        EXPECT_EQ(DefaultCurveColor(n), table[n]) << n;
    }
    EXPECT_EQ(DefaultCurveColor(0), 0x000000F0u); // 0x00BBGGRR
    // 25 is the first index past the table.
    for (int n : {25, 26, 1000}) {
        EXPECT_EQ(DefaultCurveColor(n), 0u) << n;
    }
}
