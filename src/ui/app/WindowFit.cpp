#include "WindowFit.h"

#include <algorithm>

QSize MainWindowSize(QSize available) {
    return QSize(1100, 760)
        .expandedTo(available * 0.9)
        .boundedTo(available.shrunkBy(AssumedWindowFrame()));
}

QMargins AssumedWindowFrame() {
    // A title bar and thin borders, as the usual desktops draw them.
    return QMargins(4, 28, 4, 4);
}

QRect FitWindowInside(QRect client, QMargins frame, QRect available) {
    const QSize room = available.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    client.setSize(client.size().boundedTo(room));
    QRect outer = client.marginsAdded(frame);
    // Right and bottom first, so that a window larger than the area keeps its title bar.
    outer.moveRight(std::min(outer.right(), available.right()));
    outer.moveBottom(std::min(outer.bottom(), available.bottom()));
    outer.moveLeft(std::max(outer.left(), available.left()));
    outer.moveTop(std::max(outer.top(), available.top()));
    return outer.marginsRemoved(frame);
}
