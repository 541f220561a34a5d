#include "SubWindowPlacement.h"

#include "graph/CGrafFrame.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr char kKeptPart[] = "quorvanKeptInView";
// Up and left of a window already in the corner, so that each one's title shows.
constexpr int kCascadeStep = 24;
const QSize kUsableFloor(320, 200);

bool CoversNone(const QRect& rect, const QList<QRect>& others) {
    return std::none_of(others.begin(), others.end(),
                        [&](const QRect& other) { return other.intersects(rect); });
}

int TitleBarHeight(const QMdiSubWindow& window) {
    QStyleOptionTitleBar option;
    option.initFrom(&window);
    return window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window);
}

// The largest room between the obstacles that holds the usable size, the window at its top
// right, away from the windows that open first at the top left; empty where there is none.
QRect LargestRoom(QSize wanted, QSize usable, const QList<QRect>& obstacles, QSize workspace) {
    const QRect bounds(QPoint(0, 0), workspace);
    QList<int> xs{0, workspace.width()};
    QList<int> ys{0, workspace.height()};
    for (const QRect& part : obstacles) {
        xs << part.left() << part.right() + 1;
        ys << part.top() << part.bottom() + 1;
    }
    QRect best;
    qint64 bestArea = 0;
    for (const int left : xs) {
        for (const int right : xs) {
            for (const int top : ys) {
                for (const int bottom : ys) {
                    const QRect room = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
                    if (room.width() < usable.width() || room.height() < usable.height() ||
                        !bounds.contains(room) || !CoversNone(room, obstacles)) {
                        continue;
                    }
                    const QSize size = wanted.boundedTo(room.size());
                    const qint64 area = static_cast<qint64>(size.width()) * size.height();
                    if (area > bestArea) {
                        bestArea = area;
                        best = QRect(QPoint(room.right() + 1 - size.width(), room.top()), size);
                    }
                }
            }
        }
    }
    return best;
}

} // namespace

QRect PlaceFor(QSize wanted, QSize usable, const TakenRoom& taken, QSize workspace) {
    QList<QPoint> candidates{QPoint(0, 0)};
    for (const QRect& window : taken.windows) {
        candidates.append(QPoint(window.right() + 1, window.top()));
        candidates.append(QPoint(window.left(), window.bottom() + 1));
    }
    std::sort(candidates.begin(), candidates.end(),
              [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    const QRect bounds(QPoint(0, 0), workspace);
    for (QPoint place : candidates) {
        const QRect rect(place, wanted);
        if (bounds.contains(rect) && CoversNone(rect, taken.windows)) {
            return rect;
        }
    }
    // Smaller, down to its usable size, where that covers no window; else over other
    // windows but clear of their title bars and kept rows.
    for (const QList<QRect>* obstacles : {&taken.windows, &taken.kept}) {
        const QRect room = LargestRoom(wanted, usable.boundedTo(wanted), *obstacles, workspace);
        if (!room.isEmpty()) {
            return room;
        }
    }
    QPoint corner(std::max(0, workspace.width() - wanted.width()),
                  std::max(0, workspace.height() - wanted.height()));
    while (corner != QPoint(0, 0) &&
           std::any_of(taken.windows.begin(), taken.windows.end(),
                       [&](const QRect& window) { return window.topLeft() == corner; })) {
        corner =
            QPoint(std::max(0, corner.x() - kCascadeStep), std::max(0, corner.y() - kCascadeStep));
    }
    return QRect(corner, wanted);
}

void KeepInView(QMdiSubWindow& window, QWidget* part) {
    window.setProperty(kKeptPart, QVariant::fromValue(QPointer<QWidget>(part)));
}

QSize UsableSize(const QMdiSubWindow& window) {
    if (const auto* graph = qobject_cast<const CGrafFrame*>(&window)) {
        return graph->UsableSize();
    }
    if (window.minimumSize() == window.maximumSize()) {
        return window.size();
    }
    return window.minimumSize().expandedTo(kUsableFloor);
}

QList<QRect> TileCells(int count, QSize workspace, QSize usable) {
    QList<QRect> cells;
    if (count <= 0 || workspace.isEmpty()) {
        return cells;
    }
    // From the squarest grid to a single column: the first whose cells hold the usable
    // size, else the one whose cells come closest to it.
    const int square = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    int columns = square;
    double closest = -1;
    for (int c = square; c >= 1; --c) {
        const int r = (count + c - 1) / c;
        const double wide = usable.width() > 0 ? workspace.width() / c / double(usable.width()) : 1;
        const double high =
            usable.height() > 0 ? workspace.height() / r / double(usable.height()) : 1;
        const double fit = std::min({wide, high, 1.0});
        if (fit > closest + 1e-9) {
            closest = fit;
            columns = c;
        }
        if (fit >= 1) {
            break;
        }
    }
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

QRect PlaceInArea(QSize wanted, QSize usable, const QMdiArea& area) {
    TakenRoom taken;
    for (const QMdiSubWindow* window : ShownSubWindows(area)) {
        const QRect rect = window->geometry();
        taken.windows.append(rect);
        taken.kept.append(QRect(rect.topLeft(), QSize(rect.width(), TitleBarHeight(*window))));
        const auto part = window->property(kKeptPart).value<QPointer<QWidget>>();
        if (part != nullptr && part->isVisible()) {
            const int top = rect.top() + part->mapTo(window, QPoint(0, 0)).y();
            taken.kept.append(QRect(rect.left(), top, rect.width(), part->height()) & rect);
        }
    }
    return PlaceFor(wanted, usable, taken, area.viewport()->size());
}

namespace {

// Arranges the area's windows with the scroll bars off and the area at its origin: a
// scrolled area would keep its range, and its scroll bars would take their room from the
// workspace. The origin is 0, not the bar's minimum: a window left of or above the
// workspace makes the minimum negative, and the area would then count the windows placed
// at 0 as scrolled.
template <typename Arrange>
void ArrangeAtOrigin(QMdiArea& area, Arrange arrange) {
    area.horizontalScrollBar()->setValue(0);
    area.verticalScrollBar()->setValue(0);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QList<QMdiSubWindow*> windows = ShownSubWindows(area);
    for (QMdiSubWindow* window : windows) {
        if (window->isMaximized()) {
            window->showNormal();
        }
    }
    arrange(windows, area.viewport()->size());
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

} // namespace

void TileInside(QMdiArea& area) {
    ArrangeAtOrigin(area, [](const QList<QMdiSubWindow*>& windows, QSize workspace) {
        QSize usable(0, 0);
        for (const QMdiSubWindow* window : windows) {
            // Fixed windows take what their cell gives.
            if (window->minimumSize() != window->maximumSize()) {
                usable = usable.expandedTo(UsableSize(*window));
            }
        }
        const QList<QRect> cells =
            TileCells(static_cast<int>(windows.size()), workspace, usable.boundedTo(workspace));
        for (qsizetype i = 0; i < windows.size(); ++i) {
            QMdiSubWindow* window = windows[i];
            const QRect cell = cells[i];
            if (window->minimumSize() == window->maximumSize()) {
                window->setFixedSize(window->size().boundedTo(cell.size()));
                window->setGeometry(QRect(cell.topLeft(), window->size()));
                continue;
            }
            const QSize size = cell.size().expandedTo(UsableSize(*window).boundedTo(workspace));
            // Kept inside the workspace where it is larger than its cell.
            const QPoint at(std::min(cell.left(), workspace.width() - size.width()),
                            std::min(cell.top(), workspace.height() - size.height()));
            window->setGeometry(QRect(at, size));
        }
    });
}

void CascadeInside(QMdiArea& area) {
    ArrangeAtOrigin(area, [](const QList<QMdiSubWindow*>& windows, QSize workspace) {
        QPoint at(0, 0);
        for (QMdiSubWindow* window : windows) {
            const QSize usable = UsableSize(*window).boundedTo(workspace);
            const QSize size = window->size().expandedTo(usable).boundedTo(workspace);
            const QSize room(workspace.width() - at.x(), workspace.height() - at.y());
            if (at != QPoint(0, 0) &&
                (room.width() < usable.width() || room.height() < usable.height())) {
                at = QPoint(0, 0);
            }
            const QSize placed =
                size.boundedTo(QSize(workspace.width() - at.x(), workspace.height() - at.y()))
                    .expandedTo(usable);
            if (window->minimumSize() != window->maximumSize()) {
                window->setGeometry(QRect(at, placed));
            } else {
                window->move(at);
            }
            at += QPoint(kCascadeStep, TitleBarHeight(*window));
        }
    });
}
