#pragma once
// The program's icon and the toolbar's pictures, drawn rather than loaded, so the
// program needs no icon theme.

#include <QIcon>

QIcon AppIcon();

enum class ToolbarPicture {
    New,
    Open,
    Save,
    Cut,
    Copy,
    Paste,
    Print,
    About,
    Start,
    Pause,
    OneBeat
};
QIcon ToolbarIcon(ToolbarPicture picture);
