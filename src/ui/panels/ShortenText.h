#pragma once
// Texts that do not fit their cell are cut from the end and completed with "...".

#include <QFontMetrics>
#include <QString>

// Margins of the shortening: the label keeps 4 pixels free, the other cells 12.
constexpr int kLabelTextMargin = 4;
constexpr int kCellTextMargin = 12;

// The text whole when its width plus the margin is less than the available width; otherwise
// the longest start of it that fits together with "..." and the margin, then "...", down to
// "..." alone.
QString ShortenText(const QFontMetrics& metrics, const QString& text, int available, int margin);
