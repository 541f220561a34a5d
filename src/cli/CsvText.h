#pragma once
// A field of the ';'-separated reports: as it is, or quoted where it holds the separator,
// a quote or a line end, its quotes doubled, so that a spreadsheet reads it as one field.

#include <cstdio>
#include <string_view>

void CsvField(std::FILE* out, std::string_view text);

// The field quoted whatever it holds.
void CsvQuoted(std::FILE* out, std::string_view text);
