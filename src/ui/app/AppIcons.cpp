/*
 * Draws the program icon and the toolbar pictures with QPainter at the moment they are asked for.
 * The program icon is a heart with a monitor trace, worked out on a 32-unit grid and drawn anew
 * for each icon size. The toolbar pictures are drawn at one size, 16 by 16 pixels, with a switch
 * choosing the shapes. Each call paints into a pixmap of its own, so no state is shared between
 * calls.
 */
#include "AppIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

// The outline lives on a 32 by 32 grid scaled by s: at size 48, s is 1.5 and the tip (16, 28)
// lands at (24, 42). The four curves begin and end at that tip, so the shape closes without
// closeSubpath.
QPainterPath Heart(double size) {
    const double s = size / 32.0;
    QPainterPath path;
    path.moveTo(16 * s, 28 * s);
    path.cubicTo(4 * s, 20 * s, 1 * s, 13 * s, 3 * s, 8 * s);
    path.cubicTo(5 * s, 3 * s, 13 * s, 2 * s, 16 * s, 9 * s);
    path.cubicTo(19 * s, 2 * s, 27 * s, 3 * s, 29 * s, 8 * s);
    path.cubicTo(31 * s, 13 * s, 28 * s, 20 * s, 16 * s, 28 * s);
    return path;
}

QPixmap HeartPixmap(int size) {
    QPixmap pixmap(size, size);
    // A new pixmap holds undefined pixels, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline grows with the icon: 2 pixels wide at size 48, 1 pixel at 24.
    painter.setPen(QPen(QColor(120, 0, 16), size / 24.0));
    painter.setBrush(QColor(204, 20, 40));
    painter.drawPath(Heart(size));
    // A trace across the heart: the monitor's line.
    const double s = size / 32.0;
    QPainterPath trace;
    trace.moveTo(5 * s, 15 * s);
    trace.lineTo(11 * s, 15 * s);
    trace.lineTo(13 * s, 10 * s);
    trace.lineTo(16 * s, 21 * s);
    trace.lineTo(19 * s, 13 * s);
    trace.lineTo(21 * s, 15 * s);
    trace.lineTo(27 * s, 15 * s);
    painter.setPen(QPen(Qt::white, 2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The heart's red brush is still set here; drawPath would fill the open trace with it.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(trace);
    return pixmap;
}

// A sheet with its top right corner folded over 4 pixels. It uses the caller's pen but leaves the
// brush white, so a caller that draws on afterwards sets its own brush again.
void Page(QPainter& p, QRectF r) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 4, r.top());
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
    p.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
}

// The coordinates mostly end in .5 so that the one-pixel pen covers whole pixels: a line centred
// on 1.5 fills the pixel from 1 to 2, where one on 1 would blur over two. Later shapes cover
// earlier ones, so the order within a case matters.
QPixmap Picture(ToolbarPicture picture) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    switch (picture) {
    case ToolbarPicture::New:
        Page(p, QRectF(3.5, 1.5, 9, 13));
        break;
    case ToolbarPicture::Open: {
        p.setBrush(QColor(230, 190, 80));
        p.drawRect(QRectF(1.5, 4.5, 12, 9));
        p.setBrush(QColor(250, 215, 110));
        QPainterPath lid;
        lid.moveTo(3.5, 7.5);
        lid.lineTo(15.5, 7.5);
        lid.lineTo(13.5, 13.5);
        lid.lineTo(1.5, 13.5);
        lid.closeSubpath();
        p.drawPath(lid);
        break;
    }
    case ToolbarPicture::Save:
        p.setBrush(QColor(60, 90, 160));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
        break;
    case ToolbarPicture::Cut:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 10.5, 4, 4));
        p.drawEllipse(QRectF(9.5, 10.5, 4, 4));
        p.drawLine(QPointF(5.5, 10.5), QPointF(11, 1.5));
        p.drawLine(QPointF(10.5, 10.5), QPointF(5, 1.5));
        break;
    case ToolbarPicture::Copy:
        Page(p, QRectF(1.5, 1.5, 8, 10));
        Page(p, QRectF(6.5, 4.5, 8, 10));
        break;
    case ToolbarPicture::Paste:
        p.setBrush(QColor(180, 130, 70));
        p.drawRect(QRectF(1.5, 2.5, 10, 12));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 1.5, 4, 3));
        Page(p, QRectF(7.5, 6.5, 7, 8));
        break;
    case ToolbarPicture::Print:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    case ToolbarPicture::About: {
        p.setBrush(QColor(60, 110, 200));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        // Only after the disc, whose outline still needs the dark pen.
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setBold(true);
        // In pixels, not points, so the mark fits the disc at any screen resolution.
        font.setPixelSize(11);
        p.setFont(font);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case ToolbarPicture::Start:
        p.setBrush(QColor(40, 150, 60));
        p.drawPolygon(QPolygonF({QPointF(3.5, 1.5), QPointF(14.5, 8), QPointF(3.5, 14.5)}));
        break;
    case ToolbarPicture::Pause:
        p.setBrush(QColor(60, 90, 160));
        p.drawRect(QRectF(3.5, 2.5, 3, 11));
        p.drawRect(QRectF(9.5, 2.5, 3, 11));
        break;
    case ToolbarPicture::OneBeat:
        // Start up to a bar: one step, then it stands.
        p.setBrush(QColor(40, 150, 60));
        p.drawPolygon(QPolygonF({QPointF(1.5, 1.5), QPointF(10.5, 8), QPointF(1.5, 14.5)}));
        p.setBrush(QColor(60, 90, 160));
        p.drawRect(QRectF(11.5, 2.5, 3, 11));
        break;
    }
    return pixmap;
}

} // namespace

// Drawing each size by itself keeps the outline and trace in proportion, where scaling one pixmap
// would blur them.
QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        icon.addPixmap(HeartPixmap(size));
    }
    return icon;
}

QIcon ToolbarIcon(ToolbarPicture picture) {
    return QIcon(Picture(picture));
}
