#include "PlotFit.h"

#include <cmath>

namespace {

constexpr double kMargin = 0.05;
constexpr int kFitSteps = 20;

} // namespace

double RoundStep(double least) {
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (const double mantissa : {1.0, 2.0, 5.0, 10.0}) {
        // A little slack, so that a step of exactly 0.2 is not taken for more than 0.2.
        if (mantissa * power >= least * (1 - 1e-12)) {
            return mantissa * power;
        }
    }
    return 10 * power;
}

ValueSpan RoundToDivisions(double lo, double hi, int divisions) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi <= lo || divisions < 1) {
        return ValueSpan{lo, hi};
    }
    const double least = (hi - lo) / divisions;
    double power = std::pow(10.0, std::floor(std::log10(least)));
    // The steps from the least one up, until one whose divisions reach from a multiple of it
    // at or below lo to hi; a little slack keeps rounding noise from taking the next step.
    for (int decade = 0; decade < 4; ++decade, power *= 10) {
        for (const double mantissa : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0}) {
            const double step = mantissa * power;
            if (step < least * (1 - 1e-12)) {
                continue;
            }
            const double min = std::floor(lo / step + 1e-9) * step;
            if (min + divisions * step >= hi - step * 1e-9) {
                // A zero end written as "-0" could not be read back from the form.
                return ValueSpan{min == 0 ? 0.0 : min, min + divisions * step};
            }
        }
    }
    return ValueSpan{lo, hi};
}

std::optional<ValueSpan> FitSpan(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo) {
        return std::nullopt;
    }
    if (hi == lo) {
        const double half = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
        lo -= half;
        hi += half;
    }
    const double margin = (hi - lo) * kMargin;
    // The margin takes values of one sign across zero only when they come near it: a
    // pressure stays above zero, a flow that rests at zero keeps its line off the axis.
    lo = lo >= margin / 2 ? std::fmax(lo - margin, 0.0) : lo - margin;
    hi = hi <= -margin / 2 ? std::fmin(hi + margin, 0.0) : hi + margin;
    const double step = RoundStep((hi - lo) / kFitSteps);
    ValueSpan span{std::floor(lo / step) * step, std::ceil(hi / step) * step};
    // A zero end written as "-0" could not be read back from the form.
    if (span.min == 0) {
        span.min = 0;
    }
    if (span.max == 0) {
        span.max = 0;
    }
    return span;
}
