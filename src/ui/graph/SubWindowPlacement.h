#pragma once
// Where a new window goes in the workspace: the first place, top to bottom and left to
// right, right of or below a window already there (or at the top left), where it fits
// wholly inside the workspace and covers no other window. When there is none, the
// bottom right corner (or up and left of a window already there), so that as much of it
// shows as the workspace allows and as little as may of the windows that open first at
// the top left.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

QPoint PlaceFor(QSize size, const QList<QRect>& taken, QSize workspace);

class QMdiArea;
class QMdiSubWindow;

// The area's windows that show, neither hidden nor minimised, in the order they were made.
QList<QMdiSubWindow*> ShownSubWindows(const QMdiArea& area);
// Where a window of this size goes among the area's shown windows (PlaceFor).
QPoint PlaceInArea(QSize size, const QMdiArea& area);

// The cells of a grid of `count` windows filling the workspace, row by row, as square as
// the count allows.
QList<QRect> TileCells(int count, QSize workspace);
// Window > Tile: every shown window in its cell, wholly inside the workspace, a window
// that cannot be resized shrunk to its cell as well.
void TileInside(QMdiArea& area);
