/*
 * Converts between doubles and text for display and typed input. FormatFixed builds its digits
 * from a scaled whole number and hands non-finite values to FormatGeneral. ParseInteger32 rests on
 * ParseDecimal, which lets DecimalPrefixLength mark off the number before from_chars converts it.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The length of the longest decimal number at the start of text; 0 when there is none.
size_t DecimalPrefixLength(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    // The point is taken even with no digits after it, so "5.x" has length 2; a lone "." falls to
    // the digit check below.
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0;
    }
    // An exponent counts only when it has digits: "2e" is 2 followed by text.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) {
                ++j;
            }
            i = j;
        }
    }
    return i;
}

} // namespace

std::string FormatFixed(double x, int decimals) {
    if (!std::isfinite(x)) {
        return FormatGeneral(x);
    }
    const double scaled = std::trunc(x * std::pow(10.0, decimals));
    std::string digits;
    bool negative = false;
    // The bound keeps the cast to int32_t defined; larger values are printed from the double
    // instead.
    if (std::fabs(scaled) < 2147483648.0) {
        const auto whole = static_cast<int32_t>(scaled);
        // The sign comes from the truncated integer, so -0.04 with 1 decimal becomes 0 and reads
        // "0.0" without a minus.
        negative = whole < 0;
        digits = std::to_string(negative ? -static_cast<int64_t>(whole) : whole);
    } else if (std::isfinite(scaled)) {
        // The largest double has 309 digits before the point, so 400 characters hold the text and
        // its terminator.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(scaled));
        digits = buffer;
        negative = scaled < 0;
    } else {
        return FormatGeneral(scaled);
    }
    if (decimals > 0) {
        const auto width = static_cast<size_t>(decimals) + 1;
        // The padding leaves a digit before the point: 0.07 with 2 decimals gives "7", then "007",
        // then "0.07".
        if (digits.size() < width) {
            digits.insert(0, width - digits.size(), '0');
        }
        digits.insert(digits.size() - static_cast<size_t>(decimals), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

std::string FormatGeneral(double x) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*g", 6, x);
    return buffer;
}

std::optional<double> ParseDecimal(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) {
        ++start;
    }
    text.remove_prefix(start);
    const size_t length = DecimalPrefixLength(text);
    if (length == 0) {
        return std::nullopt;
    }
    // from_chars takes no leading plus.
    std::string_view number = text.substr(0, length);
    if (number.front() == '+') {
        number.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int32_t> ParseInteger32(std::string_view text) {
    const std::optional<double> value = ParseDecimal(text);
    // The range is tested on the double before the cast, since converting a value outside int32_t
    // is undefined. Both limits themselves are accepted.
    if (!value || *value != std::trunc(*value) || *value < -2147483648.0 || *value > 2147483647.0) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}
