#include "panels/ShortenText.h"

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
