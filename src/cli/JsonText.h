#pragma once
// Text in the JSON reports: a string with its quotes and escapes.

#include <cstdio>
#include <string_view>

void JsonString(std::FILE* out, std::string_view text);
