#pragma once
// A curve's points as the lines that lie inside the plot's area: each run of the curve
// inside the area is one polyline, its ends cut where the curve crosses the area's edge.

#include <QList>
#include <QPolygonF>
#include <QRectF>

QList<QPolygonF> ClipToArea(const QPolygonF& line, const QRectF& area);
