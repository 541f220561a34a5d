#include "ValueFormat.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// 10^p for p = -22 .. 22, index p + 22; the negative ones rounded, which costs a second
// rounding in a scaling (see SixDigits).
constexpr double kPowersOfTen[45] = {1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14,
                                     1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,
                                     1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,
                                     1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
                                     1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};

char* Exact(double v, char* out) {
    return std::to_chars(out, out + kValueTextMax, v, std::chars_format::general, 6).ptr;
}

// Six significant digits of a > 0, as the integer digits in [100000, 999999] and the
// decimal exponent of the first; false where a needs the exact conversion: out of the
// range of the table, or so near a rounding tie that the scaling's error could tip it.
bool SixDigits(double a, uint32_t& digits, int& exponent) {
    const int binary = static_cast<int>((std::bit_cast<uint64_t>(a) >> 52) & 0x7FF) - 1023;
    // floor(binary * log10(2)): floor(log10(a)) or one less.
    int e = (binary * 78913) >> 18;
    if (e < -16 || e > 26) {
        return false;
    }
    double m = a * kPowersOfTen[5 - e + 22];
    if (m >= 1e6) {
        e += 1;
        m = a * kPowersOfTen[5 - e + 22];
    }
    // Two roundings: m is off the exact a * 10^(5 - e) by less than 2.5e-16 of itself,
    // below 3e-10, far inside the margin kept around a tie.
    const auto whole = static_cast<uint32_t>(m);
    const double fraction = m - whole;
    if (std::fabs(fraction - 0.5) < 1e-7) {
        return false;
    }
    digits = whole + (fraction > 0.5 ? 1 : 0);
    if (digits >= 1000000) {
        digits /= 10;
        e += 1;
    }
    exponent = e;
    return digits >= 100000;
}

} // namespace

char* FormatValue(double v, char* out) {
    const double a = std::fabs(v);
    uint32_t digits = 0;
    int exponent = 0;
    if (!(a > 0 && a < 1e300) || !SixDigits(a, digits, exponent)) {
        // Zero, infinity, NaN and the rare value too small, too large or too near a tie
        // for the short way: to_chars with a precision is printf's %g.
        return Exact(v, out);
    }
    char d[6];
    for (int i = 5; i >= 0; --i) {
        d[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    int last = 5; // the last significant digit: trailing zeros go
    while (last > 0 && d[last] == '0') {
        --last;
    }
    char* p = out;
    if (v < 0) {
        *p++ = '-';
    }
    if (exponent < -4 || exponent >= 6) {
        *p++ = d[0];
        if (last > 0) {
            *p++ = '.';
            std::memcpy(p, d + 1, static_cast<size_t>(last));
            p += last;
        }
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        int x = exponent < 0 ? -exponent : exponent;
        if (x >= 100) {
            *p++ = static_cast<char>('0' + x / 100);
            x %= 100;
        }
        *p++ = static_cast<char>('0' + x / 10);
        *p++ = static_cast<char>('0' + x % 10);
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        std::memcpy(p, d, static_cast<size_t>(whole));
        p += whole;
        if (last >= whole) {
            *p++ = '.';
            std::memcpy(p, d + whole, static_cast<size_t>(last - whole + 1));
            p += last - whole + 1;
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int z = -exponent - 1; z > 0; --z) {
            *p++ = '0';
        }
        std::memcpy(p, d, static_cast<size_t>(last + 1));
        p += last + 1;
    }
    return p;
}
