#include "panels/ShortenText.h"

#include <algorithm>
#include <vector>

namespace {

// A cut after `length` characters, moved back so that it never splits a surrogate pair.
qsizetype CutAt(const QString& text, qsizetype length) {
    if (length > 0 && text.at(length - 1).isHighSurrogate()) {
        --length;
    }
    return length;
}

} // namespace

QString ShortenText(const QFontMetrics& metrics, const QString& text, int available, int margin) {
    if (text.isEmpty() || metrics.horizontalAdvance(text) + margin < available) {
        return text;
    }
    static const QString dots = QStringLiteral("...");
    const int dotsWidth = metrics.horizontalAdvance(dots);
    const auto fits = [&](qsizetype length) {
        return metrics.horizontalAdvance(text.left(length)) + dotsWidth + margin <= available;
    };
    // The longest prefix, one character shorter than the text at most, that fits with the
    // dots; a prefix's width grows with its length, so halving finds it in a few
    // measurements where removing one character at a time took one per character.
    qsizetype shortest = 0;              // fits, or is empty
    qsizetype longest = text.size() - 1; // the first candidate
    while (shortest < longest) {
        const qsizetype middle = shortest + (longest - shortest + 1) / 2;
        if (fits(CutAt(text, middle))) {
            shortest = middle;
        } else {
            longest = middle - 1;
        }
    }
    return text.left(CutAt(text, shortest)) + dots;
}

namespace {

qsizetype CommonStart(const QString& a, const QString& b) {
    const qsizetype length = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < length && a.at(i) == b.at(i)) {
        ++i;
    }
    return i;
}

} // namespace

QString ShortenLabel(const QFontMetrics& metrics, const QString& text,
                     const QStringList& neighbours, int available, int margin) {
    const QString plain = ShortenText(metrics, text, available, margin);
    if (plain == text) {
        return plain;
    }
    const QString kept = plain.chopped(3);
    // Where the text parts from each neighbour; the plain cut does unless a neighbour
    // starts as it does.
    std::vector<qsizetype> partings;
    bool alike = false;
    for (const QString& neighbour : neighbours) {
        if (neighbour != text) {
            partings.push_back(CommonStart(text, neighbour));
            alike = alike || neighbour.startsWith(kept);
        }
    }
    if (!alike || std::ranges::max(partings) >= text.size()) {
        return plain; // told apart already, or the start of a neighbour itself
    }
    const auto wordStart = [&](qsizetype at) {
        while (at > 0 && !text.at(at - 1).isSpace()) {
            --at;
        }
        return at;
    };
    const auto wordEnd = [&](qsizetype at) {
        while (at < text.size() && !text.at(at).isSpace()) {
            ++at;
        }
        return at;
    };
    static const QString dots = QStringLiteral("...");
    const int dotsWidth = metrics.horizontalAdvance(dots);
    // "start...piece": the start tells the text from the neighbours that part from it
    // within the start, the piece from the others. Best the piece whole, from the word it
    // first parts in; else cut, but with the word of the last parting whole; else with at
    // least its parting; each with the longest start that allows it.
    for (int pass = 0; pass < 3; ++pass) {
        for (qsizetype head = kept.size(); head >= 0; --head) {
            qsizetype first = text.size();
            qsizetype last = -1;
            for (const qsizetype parting : partings) {
                if (parting >= head) {
                    first = std::min(first, parting);
                    last = std::max(last, parting);
                }
            }
            const QString start = text.left(CutAt(text, head));
            if (last < 0) {
                return start + dots; // the start alone tells it apart
            }
            const int room = available - metrics.horizontalAdvance(start) - dotsWidth;
            const qsizetype from = std::max(wordStart(first), head);
            const QString rest = text.mid(from);
            if (pass == 0) {
                if (metrics.horizontalAdvance(rest) + margin <= room) {
                    return start + dots + rest;
                }
                continue;
            }
            const QString piece = ShortenText(metrics, rest, room, margin);
            const qsizetype shown = piece.size() - 3; // the characters of rest it shows
            if (shown > (pass == 1 ? wordEnd(last) - 1 : last) - from) {
                return start + dots + piece;
            }
        }
    }
    return plain;
}
