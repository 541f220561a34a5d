/*
 * Draws a bevel as one or two nested rings of plain lines, each ring in two palette colours.
 * Swapping the two colours turns a raised ring into a sunken one. The painter's state is saved and
 * restored around the drawing.
 */
#include "graph/Edge3D.h"

#include <QPainter>

namespace {

// The top and left lines stop one pixel short, so the top right and bottom left corners take the
// second colour.
void Bevel(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(rect.left(), rect.bottom() - 1, rect.left(), rect.top());
    painter.drawLine(rect.left(), rect.top(), rect.right() - 1, rect.top());
    painter.setPen(bottomRight);
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
}

} // namespace

void DrawEdge3D(QPainter& painter, const QRect& rect, Edge3D edge, const QPalette& palette) {
    painter.save();
    // Smoothed lines would spread over neighbouring pixels and blur the one-pixel rings.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    switch (edge) {
    case Edge3D::RaisedInner:
        Bevel(painter, rect, palette.color(QPalette::Light), palette.color(QPalette::Dark));
        break;
    case Edge3D::SunkenOuter:
        Bevel(painter, rect, palette.color(QPalette::Dark), palette.color(QPalette::Light));
        break;
    case Edge3D::Raised:
        Bevel(painter, rect, palette.color(QPalette::Midlight), palette.color(QPalette::Shadow));
        // The second ring lies one pixel inside the first: in a rectangle covering 0 to 9 it
        // covers 1 to 8.
        Bevel(painter, rect.adjusted(1, 1, -1, -1), palette.color(QPalette::Light),
              palette.color(QPalette::Dark));
        break;
    }
    painter.restore();
}
