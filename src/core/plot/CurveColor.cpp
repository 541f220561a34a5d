/*
 * Picks a curve's starting colour from a fixed table by the number of curves before it, and falls
 * back to black outside the table.
 */
#include "CurveColor.h"

#include <array>

namespace {

// Red takes the low byte, so Rgb(80, 160, 240) is 0x00F0A050; a component above 255 would spill
// into the next one.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | (g << 8) | (b << 16);
}

constexpr std::array<uint32_t, 25> kCurveColors = {
    Rgb(240, 0, 0),    Rgb(0, 240, 0),    Rgb(0, 0, 240),    Rgb(240, 240, 0),  Rgb(0, 240, 240),
    Rgb(240, 0, 240),  Rgb(160, 0, 0),    Rgb(0, 160, 0),    Rgb(0, 0, 160),    Rgb(160, 160, 0),
    Rgb(0, 160, 160),  Rgb(160, 0, 160),  Rgb(80, 0, 0),     Rgb(0, 80, 0),     Rgb(0, 0, 80),
    Rgb(80, 80, 0),    Rgb(0, 80, 80),    Rgb(80, 0, 80),    Rgb(80, 80, 80),   Rgb(80, 160, 240),
    Rgb(80, 240, 160), Rgb(160, 240, 80), Rgb(160, 80, 240), Rgb(240, 160, 80), Rgb(240, 80, 160),
};

} // namespace

uint32_t DefaultCurveColor(int curvesBefore) {
    if (curvesBefore < 0 || curvesBefore >= static_cast<int>(kCurveColors.size())) {
        return Rgb(0, 0, 0);
    }
    return kCurveColors[curvesBefore];
}
