#include "CurveColor.h"

#include <array>
#include <cstddef>

namespace {

// Red takes the low byte, so Rgb(80, 160, 240) is 0x00F0A050; a component above 255 would spill
// into the next one.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | (g << 8) | (b << 16);
}

// Every colour of a luminance between 0.1 and 0.3, so that it stands out by 3:1 or more
// on the black background and on the white alike; neighbours in the list differ in hue.
constexpr std::array<uint32_t, 25> kCurveColors = {
    Rgb(240, 0, 0),    Rgb(0, 150, 0),     Rgb(40, 110, 255), Rgb(220, 110, 0),  Rgb(200, 0, 200),
    Rgb(0, 140, 140),  Rgb(150, 100, 0),   Rgb(120, 80, 255), Rgb(160, 120, 0),  Rgb(255, 60, 120),
    Rgb(0, 130, 200),  Rgb(130, 130, 130), Rgb(180, 60, 0),   Rgb(90, 140, 0),   Rgb(180, 0, 130),
    Rgb(0, 120, 90),   Rgb(200, 80, 80),   Rgb(80, 100, 220), Rgb(150, 90, 200), Rgb(0, 160, 100),
    Rgb(200, 120, 60), Rgb(100, 100, 160), Rgb(160, 60, 160), Rgb(60, 130, 60),  Rgb(170, 110, 110),
};

} // namespace

uint32_t DefaultCurveColor(int curvesBefore) {
    if (curvesBefore < 0) {
        return kCurveColors[0];
    }
    // From the 26th curve on the list starts again: black would not show on black.
    return kCurveColors[static_cast<size_t>(curvesBefore) % kCurveColors.size()];
}
