#pragma once
// The line rules the program's hand-written text files share (scenarios, lessons):
// "key: value" lines, a value continued on the lines after it that start with one space,
// '#' comments and empty lines ignored, UTF-8 text with an optional byte order mark.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct KeyValueLine {
    int line = 0; // where the key is, from 1
    std::string key;
    std::string value; // blanks around it aside; continuation lines joined by one space
    // Where in value each continuation line's text begins, and that line's number.
    std::vector<std::pair<size_t, int>> continuations;

    // The number of the line the character at that place of value came from.
    int LineOf(size_t offset) const {
        int number = line;
        for (const auto& [start, continued] : continuations) {
            number = offset >= start ? continued : number;
        }
        return number;
    }
};

struct KeyValueRules {
    std::string_view fileKind; // "scenario": names the files in the UTF-8 error
    // Whether a value of that key may continue on the lines after it.
    std::function<bool(std::string_view key)> continues;
    // What is said of a continuation line that continues no such value.
    std::string_view strayContinuation;
    // Whether a control character other than the tab (a lone carriage return inside a
    // line) refuses the line: a file that is written again from what it read needs it.
    bool refuseControlCharacters = false;
};

// Hands each key line of the text to take, in order, once its value is whole (at once
// for a key whose value does not continue); take returns false with error set to stop.
// False, with error naming the line and why, for text that is not UTF-8, a line without a
// colon, a stray continuation line or (where the rules say) a control character, each
// found in the order of the lines.
bool ReadKeyValueLines(std::string_view text, const KeyValueRules& rules,
                       const std::function<bool(const KeyValueLine&, std::string&)>& take,
                       std::string& error);

// "line N: why".
std::string LineError(int line, const std::string& why);

// The text without the blanks (spaces, tabs, carriage returns) around it.
std::string_view TrimBlanks(std::string_view text);

// The length of the UTF-8 sequence at the start of text, 0 when it is not one (cut
// short, overlong, a surrogate or past U+10FFFF); its code point in `code`.
size_t Utf8Sequence(std::string_view text, char32_t& code);
