#pragma once
// A number typed into one of a graph window's range fields.

#include <optional>
#include <string_view>

// Leading spaces and tabs, a decimal number ([+-]digits[.digits][e[+-]digits]), then
// only spaces and tabs. Refused: no number, anything else after it, a value that is not
// finite ("1e400"), and a zero not written with the digit 0 first ("", "-0", ".0").
std::optional<double> ParseNumber(std::string_view text);
