#include "SubWindowPlacement.h"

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
