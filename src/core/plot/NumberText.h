#pragma once
// Numbers as the lists and axes show them and as the user types them. Independent of the
// process locale: Qt sets it from the environment, and a decimal comma must never turn
// "0.5" into 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// x with exactly `decimals` decimals, truncated toward zero: the digits of
// trunc(x * 10^decimals), padded with zeros to at least decimals + 1 digits, the point
// before the last `decimals` digits, the sign first when that integer is negative
// (1.5, 1 -> "1.5"; -0.05, 2 -> "-0.05"; 7, 2 -> "7.00"). Values beyond 32 bits keep all
// their digits; non-finite ones read "nan", "inf", "-inf".
std::string FormatFixed(double x, int decimals);

// "%.*g" with precision 6.
std::string FormatGeneral(double x);

// A typed decimal number: leading blanks skipped, then the longest prefix of the form
// [+-]digits[.digits][e[+-]digits] (at least one digit before the exponent), the rest
// ignored. None when there is no such prefix or its value is not a finite double
// ("abc", "", "inf", "nan", "0x10" reads as 0, "1e400").
std::optional<double> ParseDecimal(std::string_view text);

// A typed whole number in 32 bits: as ParseDecimal, and the value must be integral and
// fit int32 ("3000", " -7", "3e3"; not "1.5", "4294967296").
std::optional<int32_t> ParseInteger32(std::string_view text);
