/*
 * Turns the text of a parameter sweep or a study share into checked values, and maps a point's
 * index to one value per axis. ParseSweep cuts its text with Split, reads the pieces with
 * ParseNumber and ParseCount and fills a range through Between; ParseShard uses Split and
 * ParseCount too. PointCount and PointValues work on the finished axes and keep no state, so a
 * point follows from its index alone. Input that does not parse comes back as an error text, not
 * as an exception.
 */
#include "SweepSpec.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// from_chars refuses a leading plus, so one is cut off first: "+2.5" reads as 2.5, while a lone
// "+" and empty text fail.
bool ParseNumber(std::string_view text, double& value) {
    if (text.empty() || text.front() == '+') {
        if (text.size() > 1 && text.front() == '+') {
            text.remove_prefix(1);
        } else {
            return false;
        }
    }
    // Decimal only: from_chars takes no "0x" form in general format, nor "inf" here.
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole text must be used up: "1.5x" fails although from_chars reads 1.5 from it.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ParseCount(std::string_view text, uint64_t& count) {
    if (text.empty()) {
        return false;
    }
    // An unsigned target refuses a minus sign, and a number beyond 64 bits is an error instead of
    // wrapping.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc() && end == text.data() + text.size();
}

// The value a share t of the way from `from` to `to`. Ends far apart (-1.7e308 to
// 1.7e308) have a distance beyond the doubles, so there each end is weighed on its own.
double Between(double from, double to, double t) {
    const double value = from + (to - from) * t;
    return std::isfinite(value) ? value : from * (1 - t) + to * t;
}

// Empty pieces are kept: "1,,2" gives three parts and empty text gives one, so ParseNumber gets to
// refuse a doubled or trailing separator.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

} // namespace

// A colon after the first equals sign chooses the range form: "R=1:3:5" gives 1, 1.5, 2, 2.5, 3.
// Check error before using axis, which holds the name even when the values fail.
SweepParse ParseSweep(std::string_view text) {
    SweepParse parse;
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        parse.error = "--sweep wants NAME=FROM:TO:COUNT or NAME=V1,V2,...";
        return parse;
    }
    parse.axis.name = std::string(text.substr(0, equals));
    const std::string_view values = text.substr(equals + 1);
    if (values.find(':') != std::string_view::npos) {
        const std::vector<std::string_view> parts = Split(values, ':');
        double from = 0;
        double to = 0;
        uint64_t count = 0;
        if (parts.size() != 3 || !ParseNumber(parts[0], from) || !ParseNumber(parts[1], to) ||
            !ParseCount(parts[2], count)) {
            parse.error = "--sweep " + parse.axis.name +
                          ": FROM:TO:COUNT must be two decimal numbers and a whole count";
            return parse;
        }
        // Checked before reserve, so a huge COUNT cannot ask for its memory.
        if (count < 1 || count > kMaxStudyPoints) {
            parse.error = "--sweep " + parse.axis.name + ": COUNT must be 1 to " +
                          std::to_string(kMaxStudyPoints);
            return parse;
        }
        if (count == 1 && from != to) {
            // One value cannot be both ends: TO would be left out without a word.
            parse.error = "--sweep " + parse.axis.name +
                          ": COUNT 1 is one value, so FROM and TO must be equal; give a COUNT "
                          "of 2 or more to include both";
            return parse;
        }
        parse.axis.values.reserve(count);
        for (uint64_t i = 0; i < count; ++i) {
            // Both ends exactly: the last value is TO itself, not FROM plus rounded steps.
            const double t =
                count == 1 ? 0 : static_cast<double>(i) / static_cast<double>(count - 1);
            parse.axis.values.push_back(i + 1 == count && count > 1 ? to : Between(from, to, t));
        }
        return parse;
    }
    for (const std::string_view part : Split(values, ',')) {
        double value = 0;
        if (!ParseNumber(part, value)) {
            parse.error = "--sweep " + parse.axis.name + ": '" + std::string(part.substr(0, 40)) +
                          "' is not a decimal number";
            parse.axis.values.clear();
            return parse;
        }
        parse.axis.values.push_back(value);
    }
    return parse;
}

uint64_t PointCount(const std::vector<SweepAxis>& axes) {
    if (axes.empty()) {
        return 0;
    }
    uint64_t count = 1;
    for (const SweepAxis& axis : axes) {
        const uint64_t n = axis.values.size();
        // Divides because the product itself could wrap. An axis without values skips the division
        // and makes the count 0.
        if (n != 0 && count > std::numeric_limits<uint64_t>::max() / n) {
            return std::numeric_limits<uint64_t>::max();
        }
        count *= n;
    }
    return count;
}

std::vector<double> PointValues(const std::vector<SweepAxis>& axes, uint64_t index) {
    std::vector<double> values(axes.size());
    // Takes digits from the last axis back: with 2 and 3 values, index 4 gives 4 % 3 = 1 for the
    // last and 4 / 3 = 1 for the first. An empty axis would mean division by zero.
    for (size_t a = axes.size(); a-- > 0;) {
        const uint64_t n = axes[a].values.size();
        values[a] = axes[a].values[static_cast<size_t>(index % n)];
        index /= n;
    }
    return values;
}

std::optional<Shard> ParseShard(std::string_view text, std::string& error) {
    const std::vector<std::string_view> parts = Split(text, '/');
    Shard shard;
    // K counts from 0: "3/4" is the last of four shares, "4/4" is refused. Success leaves error
    // untouched.
    if (parts.size() != 2 || !ParseCount(parts[0], shard.k) || !ParseCount(parts[1], shard.n) ||
        shard.n == 0 || shard.k >= shard.n) {
        error = "--shard wants K/N with whole numbers 0 <= K < N";
        return std::nullopt;
    }
    return shard;
}

std::string ExactNumberText(double value) {
    // The shortest text that reads back as the same double, in any locale.
    char text[32];
    // The longest such text, like -2.2250738585072014e-308, has 24 characters, so 32 are enough.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
