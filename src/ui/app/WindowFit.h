#pragma once
// Where a top-level window goes so that the whole of it, its frame (title bar and borders)
// too, lies inside the screen's free area, whatever the screen's size and scale.

#include <QMargins>
#include <QRect>

#include <QSize>

// The main window's first size on a screen with this free area: room for the data window
// and a graph window side by side where the screen has it, never more than the area leaves
// beside the assumed frame.
QSize MainWindowSize(QSize available);

// The frame a window manager is assumed to add before it has told its real one.
QMargins AssumedWindowFrame();

// The client rectangle of a window now at `client` with the frame `frame` around it:
// no larger than `available` leaves room for, and moved in where its frame would reach out.
QRect FitWindowInside(QRect client, QMargins frame, QRect available);
