/*
 * Splits a text into lines and hands each key with its whole value to a callback, which gives the
 * keys their meaning. ReadKeyValueLines first checks the encoding of the whole text, then walks
 * the lines once. A value that may continue waits in one pending line until a line that is no
 * continuation, or the end of the text, shows it is complete. The first error, its own or the
 * callback's, stops the reading, and keys already handed over are not taken back.
 */
#include "KeyValueText.h"

#include <algorithm>
#include <cstdio>

namespace {

// The number of the first line of text that is not UTF-8, 0 when all of it is.
int FirstLineNotUtf8(std::string_view text) {
    int line = 1;
    for (size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const size_t length = Utf8Sequence(text.substr(at), code);
        if (length == 0) {
            return line;
        }
        line += code == '\n' ? 1 : 0;
        at += length;
    }
    return 0;
}

} // namespace

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string LineError(int line, const std::string& why) {
    return "line " + std::to_string(line) + ": " + why;
}

size_t Utf8Sequence(std::string_view text, char32_t& code) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte without asking, so text must not be empty.
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t length = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (byte(i) & 0x3F);
    }
    // least is the smallest code point that needs this length, which catches overlong forms: C0 80
    // gives code 0, below 0x80. E2 82 AC gives 0x20AC, above 0x800, and passes with length 3.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool ReadKeyValueLines(std::string_view text, const KeyValueRules& rules,
                       const std::function<bool(const KeyValueLine&, std::string&)>& take,
                       std::string& error) {
    // Done before any line is handed over, so take sees nothing of a text with a bad byte further
    // down.
    if (const int line = FirstLineNotUtf8(text); line != 0) {
        error =
            LineError(line, "not UTF-8 text (" + std::string(rules.fileKind) + " files are UTF-8)");
        return false;
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3); // a byte order mark, as some editors write
    }
    KeyValueLine pending; // a value that may continue on the next lines
    bool continuing = false;
    const auto finishPending = [&] {
        const bool ok = !continuing || take(pending, error);
        continuing = false;
        return ok;
    };
    int number = 0;
    // <= rather than <, so that what follows the last line break is a line too, even when it is
    // empty.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (rules.refuseControlCharacters) {
            // The carriage return of a CRLF line end aside.
            const std::string_view body =
                !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
            const auto control = std::find_if(body.begin(), body.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 && c != '\t';
            });
            if (control != body.end()) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(*control));
                error = LineError(number,
                                  std::string("a control character (") + code + ") in the line");
                return false;
            }
        }
        // A line of blanks alone is no continuation; it goes on to end the pending value, as a '#'
        // comment does.
        if (!line.empty() && line.front() == ' ' && !TrimBlanks(line).empty()) {
            if (!continuing) {
                error = LineError(number, std::string(rules.strayContinuation));
                return false;
            }
            // A value begun on the next line starts there, without a space before it.
            if (!pending.value.empty()) {
                pending.value += ' ';
            }
            // Taken after the joining space: "ab" continued by "cd" gives "ab cd" and the offset
            // 3.
            pending.continuations.emplace_back(pending.value.size(), number);
            pending.value += TrimBlanks(line);
            continue;
        }
        // Hands over the value before this line, which has to happen before pending is filled
        // anew.
        if (!finishPending()) {
            return false;
        }
        if (TrimBlanks(line).empty() || line.front() == '#') {
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            error = LineError(number, "expected \"key: value\"");
            return false;
        }
        pending.line = number;
        pending.continuations.clear();
        pending.key = std::string(TrimBlanks(line.substr(0, colon)));
        pending.value = std::string(TrimBlanks(line.substr(colon + 1)));
        if (rules.continues(pending.key)) {
            continuing = true;
        } else if (!take(pending, error)) {
            return false;
        }
    }
    // For a value that runs to the text's last line; otherwise nothing is pending.
    return finishPending();
}
