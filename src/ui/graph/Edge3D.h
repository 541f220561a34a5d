#pragma once
// One-pixel and two-pixel bevels in the palette's light and shadow colours, the look of the
// colour picker's cells and frame.

#include <QPalette>
#include <QRect>

class QPainter;

enum class Edge3D {
    // One pixel: light top and left, shadow bottom and right.
    RaisedInner,
    // One pixel: shadow top and left, light bottom and right.
    SunkenOuter,
    // Two pixels (kEdgeWidth of the colour picker): a raised frame around a window.
    Raised,
};

void DrawEdge3D(QPainter& painter, const QRect& rect, Edge3D edge, const QPalette& palette);
