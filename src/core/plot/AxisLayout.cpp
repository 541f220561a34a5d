#include "AxisLayout.h"

#include "NumberText.h"
#include "PlotFit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double k32BitLimit = 2147483648.0;

// v * 10^k cut toward zero, a value within 1e-9 of an integer taken as that integer.
// False when the scaled value does not fit 32 bits (or is not a number).
bool ScaledTick(double v, int k, double& scaled) {
    const double s = v * std::pow(10.0, k);
    if (!(std::fabs(s) < k32BitLimit)) {
        return false;
    }
    const double nearest = std::nearbyint(s);
    scaled =
        std::fabs(s - nearest) <= 1e-9 * std::fmax(1.0, std::fabs(s)) ? nearest : std::trunc(s);
    return true;
}

int32_t Divisions(int32_t pixels, int32_t perDivision) {
    const int32_t n = pixels / perDivision;
    return n == 0 ? 1 : n;
}

} // namespace

int AxisDecimals(double v0, double step, int32_t divisions) {
    int decimals = 1;
    for (int32_t d = 0; d <= divisions; ++d) {
        const double v = v0 + d * step;
        const double next = v0 + (d + 1) * step;
        int k = 1;
        for (;; ++k) {
            double a = 0;
            double b = 0;
            if (k > kMostAxisDecimals || !ScaledTick(v, k, a) || !ScaledTick(next, k, b)) {
                return kGeneralLabels;
            }
            if (a != b) {
                break;
            }
        }
        if (k > decimals) {
            decimals = k;
        }
    }
    return decimals;
}

std::string AxisLabel(double v, int decimals) {
    double scaled = 0;
    if (decimals == kGeneralLabels || !ScaledTick(v, decimals, scaled)) {
        return FormatGeneral(v);
    }
    // Half a unit away from the integer, so that FormatFixed's own truncation lands on it
    // whatever the rounding of the division and its multiplication back.
    const double half = scaled < 0 ? -0.5 : 0.5;
    return FormatFixed((scaled + half) / std::pow(10.0, decimals), decimals);
}

AxisLayout LayoutXAxis(const PixelRect& r, double a, double b) {
    AxisLayout axis;
    const int32_t width = r.right - r.left;
    if (width <= 0 || r.bottom <= r.top) {
        return axis;
    }
    const int32_t n = width < 120 ? Divisions(width, 40) : Divisions(width, 60);
    const double step = (b - a) / n;
    const double pixelStep = static_cast<double>(width) / n;
    axis.divisions = n;
    axis.decimals = AxisDecimals(a, step, n);
    axis.ticks.reserve(static_cast<size_t>(n) + 1);
    for (int32_t e = 0; e <= n; ++e) {
        const double v = a + e * step;
        axis.ticks.push_back(AxisTick{r.left + static_cast<int32_t>(std::trunc(e * pixelStep)), v,
                                      AxisLabel(v, axis.decimals)});
    }
    return axis;
}

AxisLayout LayoutYAxis(const PixelRect& r, double a, double b) {
    AxisLayout axis;
    const int32_t height = r.bottom - r.top;
    if (height <= 0 || r.right <= r.left) {
        return axis;
    }
    const int32_t n = Divisions(height, 20);
    const double step = (b - a) / n;
    const double pixelStep = static_cast<double>(height) / n;
    axis.divisions = n;
    // The values run downward from the top.
    axis.decimals = AxisDecimals(b, -step, n);
    axis.ticks.reserve(static_cast<size_t>(n) + 1);
    for (int32_t e = 0; e <= n; ++e) {
        const double v = b - e * step;
        axis.ticks.push_back(AxisTick{r.top + static_cast<int32_t>(std::trunc(e * pixelStep)), v,
                                      AxisLabel(v, axis.decimals)});
    }
    return axis;
}

namespace {

// Ticks on the multiples of a round step between lo and hi; `place` turns a value into its
// pixel. The decimals are those of the step, so that 0.05 and 0.1 read "0.05" and "0.10".
template <typename Place>
AxisLayout TicksOfStep(double lo, double hi, double step, Place place) {
    AxisLayout axis;
    const auto first = static_cast<int64_t>(std::ceil(lo / step - 1e-9));
    const auto last = static_cast<int64_t>(std::floor(hi / step + 1e-9));
    axis.decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    axis.divisions = static_cast<int32_t>(last - first);
    for (int64_t k = first; k <= last; ++k) {
        // A multiple of the step that lands on zero reads "0", never "-0".
        const double v = k == 0 ? 0.0 : static_cast<double>(k) * step;
        const double rounded = std::nearbyint(v * std::pow(10.0, axis.decimals));
        const double half = rounded < 0 ? -0.5 : 0.5;
        axis.ticks.push_back(
            AxisTick{place(v), v,
                     FormatFixed((rounded + half) / std::pow(10.0, axis.decimals), axis.decimals)});
    }
    return axis;
}

// The largest round step (1, 2 or 5 times a power of ten) no longer than `most`.
double RoundStepAtMost(double most) {
    const double power = std::pow(10.0, std::floor(std::log10(most)));
    for (const double mantissa : {5.0, 2.0}) {
        if (mantissa * power <= most * (1 + 1e-12)) {
            return mantissa * power;
        }
    }
    return power;
}

bool CanTick(double lo, double hi, int32_t pixels) {
    return pixels > 0 && hi > lo && std::isfinite(lo) && std::isfinite(hi);
}

template <typename Place>
AxisLayout RoundTicks(double lo, double hi, int32_t pixels, int32_t pixelsPerDivision,
                      Place place) {
    if (!CanTick(lo, hi, pixels)) {
        return {};
    }
    const int32_t most = Divisions(pixels, pixelsPerDivision < 1 ? 1 : pixelsPerDivision);
    return TicksOfStep(lo, hi, RoundStep((hi - lo) / most), place);
}

} // namespace

AxisLayout LayoutRoundXAxis(const PixelRect& r, double a, double b, int32_t pixelsPerDivision) {
    const int32_t width = r.right - r.left;
    if (r.bottom <= r.top) {
        return {};
    }
    return RoundTicks(a, b, width, pixelsPerDivision, [&](double v) {
        return r.left + static_cast<int32_t>(std::trunc((v - a) / (b - a) * width));
    });
}

AxisLayout LayoutRoundYAxis(const PixelRect& r, double a, double b, int32_t pixelsPerDivision) {
    const int32_t height = r.bottom - r.top;
    if (r.right <= r.left) {
        return {};
    }
    AxisLayout axis = RoundTicks(a, b, height, pixelsPerDivision, [&](double v) {
        return r.top + static_cast<int32_t>(std::trunc((b - v) / (b - a) * height));
    });
    // From the top down, as the other y axis runs.
    std::reverse(axis.ticks.begin(), axis.ticks.end());
    return axis;
}

AxisLayout LayoutTimeXAxis(const PixelRect& r, double a, double b) {
    const int32_t width = r.right - r.left;
    if (r.bottom <= r.top || !CanTick(a, b, width)) {
        return {};
    }
    const auto place = [&](double v) {
        return r.left + static_cast<int32_t>(std::trunc((v - a) / (b - a) * width));
    };
    // The finest round step whose division is that long: the end need not fall on a tick,
    // so the divisions are counted from the step's own length.
    AxisLayout axis = TicksOfStep(a, b, RoundStep((b - a) * 60 / width), place);
    // Too few: finer round steps, while their divisions are at least 24 pixels long, till
    // one gives three.
    for (double step = RoundStepAtMost(b - a);
         axis.ticks.size() < 3 && step * width / (b - a) >= 24;
         step = RoundStepAtMost(step * 0.999)) {
        AxisLayout finer = TicksOfStep(a, b, step, place);
        if (finer.ticks.size() > axis.ticks.size()) {
            axis = std::move(finer);
        }
    }
    return axis;
}
