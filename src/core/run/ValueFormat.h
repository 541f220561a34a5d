#pragma once
// Numbers as the value files print them: printf's "%.*g" with precision 6 in the C locale.

// Longest text FormatValue writes ("-2.22507e-308"), with room to spare.
inline constexpr int kValueTextMax = 24;

// Writes v into out (at least kValueTextMax chars, not terminated); returns the end.
char* FormatValue(double v, char* out);
