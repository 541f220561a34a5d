#pragma once
// Texts that do not fit their cell are cut from the end and completed with "..."; a label
// that would then look like one of its neighbours' keeps the part where they differ.

#include <QFontMetrics>
#include <QString>
#include <QStringList>

// Margins of the shortening: the label keeps 4 pixels free, the other cells 12.
constexpr int kLabelTextMargin = 4;
constexpr int kCellTextMargin = 12;

// The text whole when its width plus the margin is less than the available width; otherwise
// the longest start of it that fits together with "..." and the margin, then "...", down to
// "..." alone.
QString ShortenText(const QFontMetrics& metrics, const QString& text, int available, int margin);

// As ShortenText, unless the start kept is also the start of one of the neighbours (the
// labels beside it: "Forward SV LV [ml]" and "Forward SV RV [ml]" both cut to "Forward
// SV ..."). Then the label shows a start, "..." and a piece from the word where it parts
// from them ("Fo...SV LV [ml]", "F...SV RV [ml]"), the piece itself cut where even it
// does not fit.
QString ShortenLabel(const QFontMetrics& metrics, const QString& text,
                     const QStringList& neighbours, int available, int margin);
