/*
 * Walks a polyline one segment at a time, cuts each to a rectangle and joins the pieces into runs.
 * ClipSegment finds the part of a segment that lies inside, as two fractions of its length.
 * ClipToArea extends the current run while the next piece starts where the last one ended, and
 * closes it where the curve leaves or misses the area.
 */
#include "TraceClip.h"

#include <optional>
#include <utility>

namespace {

// The part of the segment from a to b inside the area (Liang and Barsky), if any.
std::optional<std::pair<QPointF, QPointF>> ClipSegment(QPointF a, QPointF b, const QRectF& area) {
    double t0 = 0;
    double t1 = 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - area.left(), area.right() - a.x(), a.y() - area.top(),
                         area.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so there is no crossing to divide for: it is out
        // if it lies beyond the edge, and otherwise the edge sets no limit.
        if (p[i] == 0) {
            if (q[i] < 0) {
                return std::nullopt;
            }
            continue;
        }
        // With an area from x = 0 to 10, a segment from x = -5 to 15 enters at 5/20 = 0.25 and
        // leaves at 15/20 = 0.75.
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return std::nullopt;
        }
    }
    return std::pair{QPointF(a.x() + t0 * dx, a.y() + t0 * dy),
                     QPointF(a.x() + t1 * dx, a.y() + t1 * dy)};
}

} // namespace

QList<QPolygonF> ClipToArea(const QPolygonF& line, const QRectF& area) {
    QList<QPolygonF> runs;
    // One point makes no segment, so the loop below would drop it.
    if (line.size() == 1 && area.contains(line.front())) {
        runs.append(line);
        return runs;
    }
    QPolygonF run;
    for (qsizetype i = 1; i < line.size(); ++i) {
        const auto part = ClipSegment(line[i - 1], line[i], area);
        if (!part) {
            if (!run.isEmpty()) {
                runs.append(run);
                run.clear();
            }
            continue;
        }
        if (run.isEmpty() || run.back() != part->first) {
            if (!run.isEmpty()) {
                runs.append(run);
            }
            run = QPolygonF{part->first};
        }
        run.append(part->second);
        // Cut at the edge: the curve leaves the area here.
        if (part->second != line[i]) {
            runs.append(run);
            run.clear();
        }
    }
    if (!run.isEmpty()) {
        runs.append(run);
    }
    return runs;
}
