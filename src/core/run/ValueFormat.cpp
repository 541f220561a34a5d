#include "ValueFormat.h"

#include <charconv>

char* FormatValue(double v, char* out) {
    // to_chars with a precision is printf's %g, without the locale and the parsing of a
    // format string.
    return std::to_chars(out, out + kValueTextMax, v, std::chars_format::general, 6).ptr;
}
