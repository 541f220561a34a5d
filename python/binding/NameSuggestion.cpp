/*
 * Finds the table name closest to a mistyped parameter name and adds it to the lookup's error
 * message. WithSuggestion passes on an error that is not about an unknown name, asks
 * NearestParameterName for a candidate, and inserts the hint. Both sides are lower-cased before
 * EditDistance compares them, but the hint shows the table's own spelling.
 */
#include "NameSuggestion.h"

#include "model/ParameterTable.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

// Letters inserted, removed or replaced to turn a into b.
size_t EditDistance(const std::string& a, const std::string& b) {
    // One row is enough: row[j] is the distance from the first i letters of a to the first j of b,
    // and diagonal saves the value about to be overwritten.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::string NearestParameterName(std::string_view name) {
    const std::string wanted = Lower(name);
    std::string best;
    // The limit is exclusive: five letters give 3, so two changes pass; two letters give 1, so
    // only an equal name would.
    size_t bestDistance = std::min<size_t>(3, (wanted.size() + 1) / 2);
    for (const ParameterEntry& entry : ParameterTable()) {
        const std::string candidate = Lower(entry.name);
        if (candidate == wanted) {
            return entry.name;
        }
        const size_t distance = EditDistance(wanted, candidate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = entry.name;
        }
    }
    return best;
}

std::string WithSuggestion(std::string_view name, const std::string& error) {
    // Only a name that is none: a known field with a bad index is told its range.
    if (error.rfind("unknown", 0) != 0) {
        return error;
    }
    const std::string nearest = NearestParameterName(name);
    if (nearest.empty()) {
        return error;
    }
    const std::string hint = " (did you mean \"" + nearest + "\"?)";
    const std::string quoted = "\"" + std::string(name) + "\"";
    const size_t at = error.find(quoted);
    if (at == std::string::npos) {
        return error + hint;
    }
    std::string text = error;
    text.insert(at + quoted.size(), hint);
    return text;
}
