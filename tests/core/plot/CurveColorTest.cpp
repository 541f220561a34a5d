#include "plot/CurveColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// The relative luminance of an sRGB colour 0x00BBGGRR, and the contrast of two luminances,
// as the accessibility guidelines for graphics define them.
double Luminance(uint32_t color) {
    const auto linear = [](uint32_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color & 0xFF) + 0.7152 * linear(color >> 8 & 0xFF) +
           0.0722 * linear(color >> 16 & 0xFF);
}

double Contrast(double a, double b) {
    return (std::fmax(a, b) + 0.05) / (std::fmin(a, b) + 0.05);
}

} // namespace

TEST(DefaultCurveColor, EveryColourShowsOnBlackAndOnWhiteByThreeToOne) {
    std::set<uint32_t> distinct;
    for (int n = 0; n < 25; ++n) {
        const uint32_t color = DefaultCurveColor(n);
        const double l = Luminance(color);
        EXPECT_GE(Contrast(l, 0.0), 3.0) << n;
        EXPECT_GE(Contrast(l, 1.0), 3.0) << n;
        distinct.insert(color);
    }
    EXPECT_EQ(distinct.size(), 25u);
    // The first curve keeps its red (0x00BBGGRR); from the 26th on the list starts again.
    EXPECT_EQ(DefaultCurveColor(0), 0x000000F0u);
    for (int n : {25, 26, 1000}) {
        EXPECT_EQ(DefaultCurveColor(n), DefaultCurveColor(n % 25)) << n;
    }
}
