/*
 * Writes text as one quoted JSON string, byte by byte. Bytes from 0x80 up pass unchanged, so UTF-8
 * input stays UTF-8.
 */
#include "JsonText.h"

void JsonString(std::FILE* out, std::string_view text) {
    std::fputc('"', out);
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            std::fputc('\\', out);
            std::fputc(c, out);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            std::fprintf(out, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
        } else {
            std::fputc(c, out);
        }
    }
    std::fputc('"', out);
}
