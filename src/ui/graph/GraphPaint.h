#pragma once
// What the graph view, its legend and its exports draw alike: the muted colour of the
// reference curves and text placed by its top left corner.

#include <QPainter>
#include <QRgb>
#include <QString>

// The reference colour: the curve's own, most of the way to a middle grey, so that it
// stands back from the live curves and still shows on a black or a white background.
inline QRgb Muted(QRgb color) {
    const auto mix = [](int a) { return (a * 2 + 128 * 3) / 5; };
    return qRgb(mix(qRed(color)), mix(qGreen(color)), mix(qBlue(color)));
}

// Text with its top left corner at (x, y).
inline void TextAt(QPainter& painter, int x, int y, const QString& text) {
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}
