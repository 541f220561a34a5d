/*
 * Turns the text of a range field into a number in two stages. ParseNumber trims spaces and tabs,
 * then IsDecimalNumber checks all that is left, because ParseDecimal alone would accept a number
 * followed by other text.
 */
#include "FieldNumber.h"

#include "NumberText.h"

namespace {

bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the whole text is one decimal number of the form above.
bool IsDecimalNumber(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            ++digits;
        }
    }
    // Digits on either side of the point are enough, so "5." and ".5" pass while "+" and "." do
    // not.
    if (digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        size_t exponentDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    return i == text.size();
}

} // namespace

std::optional<double> ParseNumber(std::string_view text) {
    while (!text.empty() && IsSpaceOrTab(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpaceOrTab(text.back())) {
        text.remove_suffix(1);
    }
    if (!IsDecimalNumber(text)) {
        return std::nullopt;
    }
    const std::optional<double> value = ParseDecimal(text);
    // The form check above guarantees at least one character, so front() is valid here. "-0.5"
    // passes, since only a zero needs the leading digit 0.
    if (!value || (*value == 0 && text.front() != '0')) {
        return std::nullopt;
    }
    return value;
}
