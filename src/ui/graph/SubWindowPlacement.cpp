#include "SubWindowPlacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include <cmath>

#include <algorithm>

QPoint PlaceFor(QSize size, const QList<QRect>& taken, QSize workspace) {
    QList<QPoint> candidates{QPoint(0, 0)};
    for (const QRect& window : taken) {
        candidates.append(QPoint(window.right() + 1, window.top()));
        candidates.append(QPoint(window.left(), window.bottom() + 1));
    }
    std::sort(candidates.begin(), candidates.end(),
              [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    const QRect bounds(QPoint(0, 0), workspace);
    for (QPoint place : candidates) {
        const QRect rect(place, size);
        const bool free = std::none_of(taken.begin(), taken.end(), [&](const QRect& window) {
            return window.intersects(rect);
        });
        if (bounds.contains(rect) && free) {
            return place;
        }
    }
    // Up and left of a window already in the corner, so that each one's title shows.
    constexpr int kCascadeStep = 24;
    QPoint corner(std::max(0, workspace.width() - size.width()),
                  std::max(0, workspace.height() - size.height()));
    while (corner != QPoint(0, 0) &&
           std::any_of(taken.begin(), taken.end(),
                       [&](const QRect& window) { return window.topLeft() == corner; })) {
        corner =
            QPoint(std::max(0, corner.x() - kCascadeStep), std::max(0, corner.y() - kCascadeStep));
    }
    return corner;
}

QList<QRect> TileCells(int count, QSize workspace) {
    QList<QRect> cells;
    if (count <= 0 || workspace.isEmpty()) {
        return cells;
    }
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        // The last row shares the width among the windows it has.
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const int left = column * workspace.width() / inRow;
        const int right = (column + 1) * workspace.width() / inRow;
        const int top = row * workspace.height() / rows;
        const int bottom = (row + 1) * workspace.height() / rows;
        cells.append(QRect(left, top, right - left, bottom - top));
    }
    return cells;
}

QList<QMdiSubWindow*> ShownSubWindows(const QMdiArea& area) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder)) {
        if (window->isVisible() && !window->isMinimized()) {
            windows.append(window);
        }
    }
    return windows;
}

QPoint PlaceInArea(QSize size, const QMdiArea& area) {
    QList<QRect> taken;
    for (const QMdiSubWindow* window : ShownSubWindows(area)) {
        taken.append(window->geometry());
    }
    return PlaceFor(size, taken, area.viewport()->size());
}

void TileInside(QMdiArea& area) {
    const QList<QMdiSubWindow*> windows = ShownSubWindows(area);
    // Back at the workspace's origin first: a scrolled area would keep its range, and its
    // scroll bars would take their room from the cells. The origin is 0, not the bar's
    // minimum: a window left of or above the workspace makes the minimum negative, and the
    // area would then count the windows tiled at 0 as scrolled.
    area.horizontalScrollBar()->setValue(0);
    area.verticalScrollBar()->setValue(0);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QList<QRect> cells = TileCells(static_cast<int>(windows.size()), area.viewport()->size());
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        if (window->isMaximized()) {
            window->showNormal();
        }
        const QRect cell = cells[i];
        if (window->minimumSize() == window->maximumSize()) {
            window->setFixedSize(window->size().boundedTo(cell.size()));
        }
        window->setGeometry(QRect(
            cell.topLeft(), window->minimumSize().expandedTo(cell.size()).boundedTo(cell.size())));
    }
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}
