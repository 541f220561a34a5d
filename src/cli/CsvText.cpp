/*
 * Copies text to the stream byte by byte: CsvField passes a;b to CsvQuoted, which writes "a;b",
 * and copies plain text without quotes.
 */
#include "CsvText.h"

void CsvQuoted(std::FILE* out, std::string_view text) {
    std::fputc('"', out);
    for (const char c : text) {
        if (c == '"') {
            std::fputc('"', out);
        }
        std::fputc(c, out);
    }
    std::fputc('"', out);
}

void CsvField(std::FILE* out, std::string_view text) {
    if (text.find_first_of(";\"\r\n") != std::string_view::npos) {
        CsvQuoted(out, text);
    } else {
        std::fwrite(text.data(), 1, text.size(), out);
    }
}
