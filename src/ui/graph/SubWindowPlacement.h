#pragma once
// Where a window goes in the workspace, and the workspace's Cascade and Tile, so that every
// window keeps a size at which it is of use (a graph window's plot at least 320 x 200).
//
// A new window goes to the first place, top to bottom and left to right, right of or
// below a window already there (or at the top left), where it fits wholly inside the
// workspace and covers no other window. Where there is none, it may cover other windows,
// but never their title bars nor the parts they keep in view (the data window's
// "Start Simulation" row), as large as it asked or as the room left allows down to its
// usable size. Only where even that is impossible does it go to the bottom right corner
// (or up and left of a window already there), so that as much of it shows as the
// workspace allows.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The windows already there, and the parts of them a new window must leave in view.
struct TakenRoom {
    QList<QRect> windows;
    QList<QRect> kept;
};

// The new window's rectangle in the workspace (see above): `wanted` where that fits,
// smaller down to `usable` where only that keeps the kept parts in view.
QRect PlaceFor(QSize wanted, QSize usable, const TakenRoom& taken, QSize workspace);

// The row of the window that holds `part` (the data window's "Start Simulation"), which
// windows placed later leave in view, as they leave its title bar.
void KeepInView(QMdiSubWindow& window, QWidget* part);

// The smallest size at which the window is of use: a graph window whose plot is 320 x 200,
// a window of fixed size its size, any other its minimum or 320 x 200, whichever is larger.
QSize UsableSize(const QMdiSubWindow& window);

// The area's windows that show, neither hidden nor minimised, in the order they were made.
QList<QMdiSubWindow*> ShownSubWindows(const QMdiArea& area);
// Where a window of this size goes among the area's shown windows (PlaceFor).
QRect PlaceInArea(QSize wanted, QSize usable, const QMdiArea& area);

// The cells of a grid of `count` windows filling the workspace, row by row, as square as
// the count allows and with fewer columns (then rows) where cells would be narrower
// (lower) than `usable`; where no grid holds them, the one whose cells come closest.
QList<QRect> TileCells(int count, QSize workspace, QSize usable = QSize(0, 0));
// Window > Tile: every shown window in its cell, wholly inside the workspace, a window
// that cannot be resized shrunk to its cell as well; where the cells are smaller than a
// window's usable size, the window keeps that size and overlaps its neighbours.
void TileInside(QMdiArea& area);
// Window > Cascade: every shown window a title bar down and right of the one before, at
// its own size or larger up to its usable size, wholly inside the workspace where it fits;
// a window that would reach past the workspace starts a new stack at the top.
void CascadeInside(QMdiArea& area);
