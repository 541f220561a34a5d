#include "CGrafView.h"

#include "graph/GraphExport.h"
#include "graph/GraphPaint.h"
#include "graph/ImageStrips.h"
#include "graph/PlotLock.h"
#include "graph/TraceClip.h"
#include "plot/AxisLayout.h"
#include "plot/PlotFit.h"
#include "plot/PlotMapping.h"
#include "plot/PlotQuantity.h"
#include "run/CQuorvanThread.h"
#include "run/graph/GraphLink.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb kCursorColor = qRgb(240, 0, 0);
// The classroom display's sweep cursor takes the first of these no curve has.
constexpr QRgb kClassroomCursors[] = {qRgb(255, 140, 0), qRgb(255, 105, 180), qRgb(150, 150, 150),
                                      qRgb(120, 60, 255)};
constexpr int kClassroomLineWidth = 3;
// The batches drawn into the image reach the screen at most this often (ms): a frame of a
// 60 Hz display.
constexpr int kShowInterval = 16;
constexpr double kClassroomTextScale = 1.5;

QString Label(uint32_t type) {
    PlotQuantity quantity{};
    GetPlotQuantity(type, quantity);
    return QString::fromLatin1(quantity.label);
}

// Sets the link's drawn event when the batch is done with, however it ends, so the worker
// never waits for ever.
class DrawnOnExit {
public:
    explicit DrawnOnExit(GraphLink* link) : m_link(link) {}
    ~DrawnOnExit() {
        if (m_link != nullptr) {
            m_link->drawn.Set();
        }
    }
    // A copy would set the event a second time, when it is destroyed itself.
    DrawnOnExit(const DrawnOnExit&) = delete;
    DrawnOnExit& operator=(const DrawnOnExit&) = delete;

private:
    GraphLink* m_link;
};

} // namespace

CGrafView::CGrafView(QWidget* parent)
    : QWidget(parent), m_target(*this, {}, QtWindowTarget::Delivery::Mailbox) {
    // Qt does not clear the background first, so paintEvent has to cover the whole dirty part
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The pointer's values are reported while no button is down too.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(1, 1);
}

CGrafView::~CGrafView() = default;

void CGrafView::Attach(GraphPlot& plot, CQuorvanThread* thread) {
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    m_colors.background = m_bBlackBackground ? black : white;
    m_colors.foreground = m_bBlackBackground ? white : black;
    m_colors.cursor = kCursorColor;
    m_colors.backdrop = &m_backdrop;
    m_ratio = devicePixelRatioF();
    SetLineWidth();
    m_pPlot = &plot;
    m_pThread = thread;
    Remap([this](GraphPlot& p) {
        if (width() > 0 && height() > 0) {
            p.plotRect = ImagePlotRect(width(), height());
        }
    });
}

void CGrafView::SetLineWidth() {
    // As thick on the screen as at a ratio of 1.
    m_colors.lineWidth = std::max(
        1, static_cast<int>(std::lround((m_bClassroom ? kClassroomLineWidth : 1) * m_ratio)));
}

void CGrafView::SetClassroom(bool on) {
    if (on == m_bClassroom) {
        return;
    }
    m_bClassroom = on;
    if (m_pPlot == nullptr) {
        return;
    }
    SetLineWidth();
    m_colors.cursor = kCursorColor;
    // Axes, legend and zero line anew, ranges the program chose on the display's ticks;
    // the curves go on from here in the new width.
    if (m_chosenRanges) {
        RoundChosenRanges();
    } else {
        Redraw();
    }
}

PixelRect CGrafView::ImagePlotRect(int w, int h) const {
    // Laid out in the view's coordinates, as at a ratio of 1, then taken to image pixels.
    const PixelRect r = PlotRectForClient(w, h);
    // At a ratio of 1.5, column 51 becomes 76.5 and rounds to 77; ViewRect takes 77 / 1.5 = 51.3
    // back to 51.
    const auto scaled = [this](int32_t v) {
        return static_cast<int32_t>(std::lround(v * m_ratio));
    };
    return PixelRect{scaled(r.left), scaled(r.top), scaled(r.right), scaled(r.bottom)};
}

PixelRect CGrafView::ViewRect(const PixelRect& r) const {
    const auto back = [this](int32_t v) { return static_cast<int32_t>(std::lround(v / m_ratio)); };
    return PixelRect{back(r.left), back(r.top), back(r.right), back(r.bottom)};
}

CGrafView::Shown CGrafView::LockedShown() const {
    const auto lock = LockPlot(*m_pPlot);
    return ReadShown();
}

// The caller holds the plot's lock. The copy lets the drawing run after the lock is released, so
// the worker is not held up by it.
CGrafView::Shown CGrafView::ReadShown() const {
    Shown shown;
    shown.rect = m_pPlot->plotRect;
    shown.ranges = AxisRanges{m_pPlot->xMin, m_pPlot->xMax, m_pPlot->yMin, m_pPlot->yMax};
    shown.xType = m_pPlot->xType;
    shown.yType = m_pPlot->yType;
    return shown;
}

// The way to change ranges or area: the change runs under the lock, points placed by the old
// mapping are dropped, and the image starts again. Without a plot the change is not called and
// only the background is drawn.
void CGrafView::Remap(const std::function<void(GraphPlot&)>& change) {
    if (m_pPlot == nullptr) {
        Redraw();
        return;
    }
    Shown shown;
    {
        const auto lock = LockPlot(*m_pPlot);
        change(*m_pPlot);
        // Together with the discard flag below, this keeps points placed by the old ranges out of
        // the new image.
        m_pPlot->pendingCount = 0;
        // The drawn event is reset exactly while a batch is on its way to this view; the
        // lock keeps the worker from handing one over meanwhile.
        if (const GraphLink* link = m_pPlot->link; link != nullptr && !link->drawn.IsSet()) {
            m_bDiscardBatch = true;
        }
        shown = ReadShown();
    }
    // Outside the lock, working from the copy made inside it.
    DrawImage(shown);
}

// Draws everything again without touching the mapping, for instance after the reference has
// changed.
void CGrafView::Redraw() {
    if (m_pPlot == nullptr) {
        DrawImage(Shown{});
        return;
    }
    Shown shown;
    {
        // The worker writes the time axis at a new heart rate.
        const auto lock = LockPlot(*m_pPlot);
        shown = ReadShown();
    }
    DrawImage(shown);
}

void CGrafView::DrawImage(const Shown& shown) {
    const QSize pixels(static_cast<int>(std::lround(width() * m_ratio)),
                       static_cast<int>(std::lround(height() * m_ratio)));
    if (m_backdrop.size() != pixels) {
        m_backdrop = QImage(pixels, QImage::Format_RGB32);
        m_backdrop.setDevicePixelRatio(m_ratio);
    }
    m_backdrop.fill(m_bBlackBackground ? Qt::black : Qt::white);
    m_sweep = SweepState{};
    m_shown = shown;
    // The curves start afresh part way through a sweep.
    m_record.NextSweep(false);
    m_sweepColumn = INT32_MIN;
    m_bSweepFromEdge = false;
    m_sweepStart = -1;
    if (m_pPlot != nullptr) {
        DrawBackdrop(shown);
    }
    m_image = m_backdrop.copy();
    m_image.setDevicePixelRatio(m_ratio);
    if (m_pPlot != nullptr) {
        QPainter painter(&m_image);
        DrawAxes(painter, shown, m_colors);
    }
    RefreshLegend();
    update();
}

void CGrafView::DrawBackdrop(const Shown& shown) {
    const PixelRect r = ViewRect(shown.rect);
    if (IsEmptyArea(r)) {
        return;
    }
    const AxisRanges& a = shown.ranges;
    const PlotMapping to{r, a};
    QPainter painter(&m_backdrop);
    painter.setClipRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    if (m_bClassroom) {
        painter.setPen(QColor(Muted(m_colors.foreground)));
        if (a.yMin < 0 && a.yMax > 0) {
            const int y = static_cast<int>(to.RowAt(0));
            painter.drawLine(r.left, y, r.right - 1, y);
        }
        if (shown.xType != plot_type::Time && a.xMin < 0 && a.xMax > 0) {
            const int x = static_cast<int>(to.ColumnAt(0));
            painter.drawLine(x, r.top, x, r.bottom - 1);
        }
    }
    DrawTraces(painter, shown, m_reference, true, m_colors);
}

void CGrafView::DrawTraces(QPainter& painter, const Shown& shown,
                           const std::vector<CurveTrace>& traces, bool reference,
                           const GraphColors& colors) const {
    // In the view's coordinates: the painter takes them to its device's resolution.
    const PixelRect r = ViewRect(shown.rect);
    if (IsEmptyArea(r)) {
        return;
    }
    const PlotMapping to{r, shown.ranges};
    const QRectF area(r.left, r.top, r.right - r.left, r.bottom - r.top);
    for (const CurveTrace& trace : traces) {
        QPolygonF line;
        line.reserve(static_cast<qsizetype>(trace.points.size()));
        for (const TracePoint& p : trace.points) {
            line.append(QPointF(to.ColumnAt(p.x), to.RowAt(p.y)));
        }
        const QRgb color = CurveRgb(trace.color, colors);
        // The reference in its own dashed style, a step back in colour from the live curves.
        QPen pen(QColor(reference ? Muted(color) : color));
        pen.setWidthF(colors.lineWidth / m_ratio);
        if (reference) {
            pen.setStyle(Qt::DashLine);
        }
        painter.setPen(pen);
        // As lines inside the plot's area, each run of the curve one polyline, a phase
        // plot's loop too: what a drawing of it needs, and none of it past the axes.
        for (const QPolygonF& run : ClipToArea(line, area)) {
            if (run.size() == 1) {
                painter.drawPoint(run.front());
            } else {
                painter.drawPolyline(run);
            }
        }
    }
}

void CGrafView::DrawAxes(QPainter& painter, const Shown& shown, const GraphColors& colors) const {
    const PixelRect r = ViewRect(shown.rect);
    painter.setPen(QColor(colors.foreground));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setFont(AxisFont());
    const QFontMetrics metrics = painter.fontMetrics();
    const double fx = DisplayFactor(shown.xType);
    const double fy = DisplayFactor(shown.yType);
    const double x0 = shown.ranges.xMin * fx;
    const double x1 = shown.ranges.xMax * fx;
    const double y0 = shown.ranges.yMin * fy;
    const double y1 = shown.ranges.yMax * fy;

    // The classroom display's larger text stands clear of the ticks it labels. A name
    // longer than a small view's margin ends at the view's edge, not past it.
    const QString xLabel = Label(shown.xType);
    TextAt(painter,
           std::max(r.left, std::min(r.right + 3, width() - metrics.horizontalAdvance(xLabel) - 2)),
           r.bottom - (m_bClassroom ? metrics.height() + 4 : 16), xLabel);
    // Lines as whole view pixels: at any ratio they cover the image pixels a view pixel
    // has, and none of the plot's area.
    const QColor ink(colors.foreground);
    const auto line = [&painter, &ink](int x, int y, int w, int h) {
        painter.fillRect(QRect(x, y, w, h), ink);
    };
    if (r.right > r.left) {
        line(r.left, r.bottom, r.right - r.left, 1);
    }
    // A time axis ticks at round times (LayoutTimeXAxis).
    const bool timeX = shown.xType == plot_type::Time;
    const bool timeY = shown.yType == plot_type::Time;
    const bool roundX = m_bClassroom || timeX;
    const AxisLayout xAxis = m_bClassroom ? LayoutRoundXAxis(r, x0, x1, 80)
                             : timeX      ? LayoutTimeXAxis(r, x0, x1)
                                          : LayoutXAxis(r, x0, x1);
    for (const AxisTick& tick : xAxis.ticks) {
        const QString label = QString::fromStdString(tick.label);
        const int left =
            roundX ? tick.pixel - metrics.horizontalAdvance(label) / 2 : tick.pixel - 9;
        TextAt(painter, left, r.bottom + 8, label);
        line(tick.pixel, r.bottom, 1, 6);
    }

    TextAt(painter, r.left + 3, r.top - (m_bClassroom ? metrics.height() + 2 : 16),
           Label(shown.yType));
    if (r.bottom >= r.top) {
        line(r.left - 1, r.top, 1, r.bottom - r.top + 1);
    }
    const AxisLayout yAxis = m_bClassroom ? LayoutRoundYAxis(r, y0, y1, 40)
                             : timeY      ? LayoutRoundYAxis(r, y0, y1, 20)
                                          : LayoutYAxis(r, y0, y1);
    for (const AxisTick& tick : yAxis.ticks) {
        const QString label = QString::fromStdString(tick.label);
        if (m_bClassroom || timeY) {
            TextAt(painter, r.left - 6 - metrics.horizontalAdvance(label),
                   tick.pixel - metrics.height() / 2, label);
        } else {
            TextAt(painter, r.left - 40, tick.pixel - 8, label);
        }
        line(r.left - 4, tick.pixel, 3, 1);
    }
}

QFont CGrafView::AxisFont() const {
    QFont axisFont = font();
    if (m_bClassroom) {
        // A font set in pixels reports a point size of -1, so its pixel size is scaled instead. A
        // 9-point font becomes 13.5 points.
        if (axisFont.pointSizeF() > 0) {
            axisFont.setPointSizeF(axisFont.pointSizeF() * kClassroomTextScale);
        } else {
            axisFont.setPixelSize(static_cast<int>(axisFont.pixelSize() * kClassroomTextScale));
        }
    }
    return axisFont;
}

bool CGrafView::event(QEvent* event) {
    if (QtWindowTarget::IsWindowMessage(*event, WM_GRAPH_BATCH)) {
        OnGraphBatch();
        return true;
    }
    if (event->type() == QtWindowTarget::InvalidateEventType()) {
        // The worker has moved the time axis to a new heart rate.
        m_target.Received(static_cast<uint32_t>(QtWindowTarget::InvalidateEventType()));
        Redraw();
        return true;
    }
    return QWidget::event(event);
}

void CGrafView::OnGraphBatch() {
    // A window that has let go of its link must not touch it: the worker may have freed it.
    GraphLink* link = m_pPlot != nullptr ? m_pPlot->link : nullptr;
    if (link == nullptr) {
        return;
    }
    const DrawnOnExit done(link);
    if (m_bDiscardBatch) {
        // Mapped before the last change of the mapping.
        m_bDiscardBatch = false;
        return;
    }
    if (m_pPlot == nullptr || m_image.isNull()) {
        return;
    }
    const int count = m_pThread != nullptr ? m_pThread->BatchSize() : 0;
    if (m_bClassroom) {
        m_colors.cursor = CursorColor();
    }
    const BatchResult result = DrawGraphBatch(m_image, *m_pPlot, count, m_colors, m_sweep);
    if (!result.hasCurves) {
        Redraw();
        return;
    }
    if (!result.dirty.isEmpty()) {
        // Image pixels to the view's coordinates, rounded outward.
        const QRectF dirty(result.dirty.x() / m_ratio, result.dirty.y() / m_ratio,
                           result.dirty.width() / m_ratio, result.dirty.height() / m_ratio);
        ShowSoon(dirty.toAlignedRect());
    }
    RecordBatch(count, m_shown);
    if (m_legend.Outdated(m_pPlot, m_reference, m_colors, m_record.WholeSweeps())) {
        update(m_legend.Rect());
        RefreshLegend();
        update(m_legend.Rect());
    }
    if (m_bFitPending && m_record.HasWholeSweep()) {
        m_bFitPending = false;
        m_heldSweeps = m_record.WholeSweeps();
        FitToCurves();
        // The preset's ranges are where the window starts, not a zoom to go back from.
        m_zoomHistory.clear();
    } else if (m_record.WholeSweeps() != m_heldSweeps && m_bFollowCurves && !DragActive()) {
        m_heldSweeps = m_record.WholeSweeps();
        WidenToHoldCurves();
    }
}

void CGrafView::WidenToHoldCurves() {
    if (m_pPlot == nullptr) {
        return;
    }
    const std::optional<TraceExtremes> extremes = ShownExtremes();
    if (!extremes) {
        return;
    }
    const Shown shown = LockedShown();
    const AxisRanges& r = shown.ranges;
    const bool timePlot = shown.xType == plot_type::Time;
    const bool xOut = !timePlot && (extremes->x.min < r.xMin || extremes->x.max > r.xMax);
    const bool yOut = extremes->y.min < r.yMin || extremes->y.max > r.yMax;
    if (!xOut && !yOut) {
        return;
    }
    const double fx = DisplayFactor(shown.xType);
    const double fy = DisplayFactor(shown.yType);
    // The axes only grow: what was in view stays in view, the curves come in with a margin.
    const auto grown = [](double lo, double hi, double min, double max) {
        const std::optional<ValueSpan> fit = FitSpan(min, max);
        return fit ? ValueSpan{std::min(lo, fit->min), std::max(hi, fit->max)} : ValueSpan{lo, hi};
    };
    const ValueSpan x =
        xOut ? grown(r.xMin * fx, r.xMax * fx, extremes->x.min * fx, extremes->x.max * fx)
             : ValueSpan{r.xMin * fx, r.xMax * fx};
    const ValueSpan y =
        yOut ? grown(r.yMin * fy, r.yMax * fy, extremes->y.min * fy, extremes->y.max * fy)
             : ValueSpan{r.yMin * fy, r.yMax * fy};
    AxisRanges display = RoundTicks(AxisRanges{x.min, x.max, y.min, y.max}, shown);
    if (!xOut) {
        // The axis that held its curves keeps its ends to the bit.
        display.xMin = r.xMin * fx;
        display.xMax = r.xMax * fx;
    }
    ZoomTo(display, shown);
    // Ranges the program chose: rounded anew at every size, as a fit's are.
    m_chosenRanges =
        AxisRanges{display.xMin / fx, display.xMax / fx, display.yMin / fy, display.yMax / fy};
    if (!xOut) {
        m_chosenRanges->xMin = r.xMin;
        m_chosenRanges->xMax = r.xMax;
    }
}

void CGrafView::ShowSoon(const QRect& dirty) {
    // Batches come by the thousand a second; the screen takes a frame at a time, and each
    // repaint meanwhile would keep the next batch, and so the worker, waiting.
    m_unshown |= dirty;
    // A running timer is not restarted: otherwise a steady stream of batches would put off the
    // repaint again and again.
    if (!m_showTimer.isActive()) {
        m_showTimer.start(kShowInterval, Qt::PreciseTimer, this);
    }
}

void CGrafView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_showTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // The timer would repeat; stopping it makes it fire once for each round of collected changes.
    m_showTimer.stop();
    update(m_unshown);
    m_unshown = QRect();
}

void CGrafView::RecordBatch(int count, const Shown& shown) {
    const PixelRect& r = shown.rect;
    if (IsEmptyArea(r) || count <= 0) {
        return;
    }
    count = std::min(count, kGraphPointSlots);
    const bool timePlot = shown.xType == plot_type::Time;
    const std::vector<GraphCurve>& curves = m_pPlot->curves;
    const auto first = std::find_if(curves.begin(), curves.end(),
                                    [](const GraphCurve& c) { return c.ready[0].x != -1; });
    if (first == curves.end()) {
        return;
    }
    if (!timePlot && m_pThread != nullptr) {
        // A phase plot's sweep is a heart cycle's worth of simulated time.
        const double now = m_pThread->SimulatedTime();
        if (m_sweepStart < 0) {
            m_sweepStart = now;
        } else if (now - m_sweepStart >= m_pThread->CyclePeriod()) {
            m_record.NextSweep(true);
            m_sweepStart = now;
        }
    }
    // A time plot's sweep starts again where its points go back to the left edge, and is
    // whole when it ran from there to the right edge, each to within this many image
    // pixels. A step back of a pixel mid-sweep (a cycle's first point lies a step's
    // overshoot into the beat, the next at its start) is no new sweep, and a sweep cut
    // short (a new time axis) is not whole.
    const int32_t edge = std::max(2, (r.right - r.left) / 50);
    for (int k = 0; k < count; ++k) {
        const auto slot = static_cast<size_t>(k);
        if (timePlot) {
            const int32_t column = first->ready[slot].x;
            if (column < m_sweepColumn && column <= r.left + edge) {
                m_record.NextSweep(m_bSweepFromEdge && m_sweepColumn >= r.right - edge);
                m_bSweepFromEdge = true;
            }
            m_sweepColumn = column;
        }
        for (size_t position = 0; position < curves.size(); ++position) {
            const GraphCurve& curve = curves[position];
            // The model's values themselves, not their pixels: a value file and a fit get
            // them exactly. A value the model let run to infinity or NaN is none.
            const GraphValue value = curve.readyValues[slot];
            if (curve.ready[slot].x == -1 || !std::isfinite(value.x) || !std::isfinite(value.y)) {
                continue;
            }
            m_record.Add(position, CurveTrace{curve.xIndex, curve.yIndex, CurveColor(curve), {}},
                         TracePoint{value.x, value.y});
        }
    }
}

// Compares the colours as drawn, after CurveRgb, and takes the first candidate no curve uses.
QRgb CGrafView::CursorColor() const {
    for (const QRgb candidate : kClassroomCursors) {
        const bool taken = std::any_of(
            m_pPlot->curves.begin(), m_pPlot->curves.end(), [&](const GraphCurve& curve) {
                return CurveRgb(CurveColor(curve), m_colors) == candidate;
            });
        if (!taken) {
            return candidate;
        }
    }
    return kCursorColor;
}

std::vector<CGrafView::LegendEntry> CGrafView::Legend() const {
    return GraphLegend::Entries(m_pPlot, m_reference, m_referenceName, m_colors);
}

void CGrafView::RefreshLegend() {
    // The view's own thread alone writes the plot area.
    const PixelRect area = m_pPlot != nullptr ? ViewRect(m_pPlot->plotRect) : PixelRect{};
    m_legend.Refresh(LegendScene{m_pPlot, m_colors, m_record.LastWhole(), m_reference,
                                 m_referenceName, AxisFont(), area, m_shown.ranges, m_ratio});
}

void CGrafView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    if (m_image.isNull()) {
        painter.fillRect(dirty, m_bBlackBackground ? Qt::black : Qt::white);
    } else {
        // The image's pixels under the dirty part, at its ratio.
        DrawImageInStrips(painter, QRectF(dirty), m_image,
                          QRectF(dirty.x() * m_ratio, dirty.y() * m_ratio, dirty.width() * m_ratio,
                                 dirty.height() * m_ratio));
    }
    const QImage& legend = m_legend.Image();
    if (!legend.isNull() && dirty.intersects(m_legend.Rect())) {
        DrawImageInStrips(painter,
                          QRectF(m_legend.Rect().topLeft(), legend.deviceIndependentSize()), legend,
                          QRectF(legend.rect()));
    }
    if (DragActive() && m_prevCorner.x() != -1) {
        QPen pen(QColor(m_colors.foreground), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(QColor(m_colors.background));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(BandRect(m_prevCorner));
    }
}

void CGrafView::FitAfterFirstSweep() {
    m_bFitPending = true;
    if (m_pPlot != nullptr) {
        m_chosenRanges = LockedShown().ranges;
        RoundChosenRanges();
    }
}

void CGrafView::ForgetChosenRanges() {
    // The user's ranges hold until Fit or Reset Zoom: the axes no longer follow the curves.
    m_bFollowCurves = false;
    m_chosenRanges.reset();
}

void CGrafView::RoundChosenRanges() {
    if (!m_chosenRanges || m_pPlot == nullptr) {
        return;
    }
    const Shown shown = LockedShown();
    const double fx = DisplayFactor(shown.xType);
    const double fy = DisplayFactor(shown.yType);
    const AxisRanges& a = *m_chosenRanges;
    const AxisRanges display =
        RoundTicks(AxisRanges{a.xMin * fx, a.xMax * fx, a.yMin * fy, a.yMax * fy}, shown);
    Remap([&](GraphPlot& plot) {
        plot.xMin = display.xMin == a.xMin * fx ? a.xMin : display.xMin / fx;
        plot.xMax = display.xMax == a.xMax * fx ? a.xMax : display.xMax / fx;
        plot.yMin = display.yMin == a.yMin * fy ? a.yMin : display.yMin / fy;
        plot.yMax = display.yMax == a.yMax * fy ? a.yMax : display.yMax / fy;
    });
    emit Zoomed(display.xMin, display.xMax, display.yMin, display.yMax);
}

void CGrafView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    // A window moved to another screen takes up its ratio with its next size.
    m_ratio = devicePixelRatioF();
    SetLineWidth();
    const PixelRect rect = ImagePlotRect(w, h);
    Remap([w, h, rect](GraphPlot& plot) {
        if (w > 0 && h > 0) {
            plot.plotRect = rect;
        }
    });
    // Ranges the program chose: round ticks at this size too.
    RoundChosenRanges();
}

QRect CGrafView::BandRect(const QPoint& corner) const {
    // Normalized, so that a drag in any direction gives a proper rectangle.
    return QRect(m_dragStart, corner).normalized();
}

void CGrafView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragStart = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void CGrafView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (m_pPlot == nullptr) {
        return;
    }
    Shown shown;
    {
        const auto lock = LockPlot(*m_pPlot);
        shown = ReadShown();
    }
    // In the view's coordinates, as the mouse moves: the same values at the same places
    // whatever the ratio.
    const PixelRect area = ViewRect(shown.rect);
    if (!InPlotArea(area, point.x(), point.y())) {
        return;
    }
    emit PointerValues(PointerValueX(area, shown.ranges, point.x(), DisplayFactor(shown.xType)),
                       PointerValueY(area, shown.ranges, point.y(), DisplayFactor(shown.yType)));
    if (DragActive()) {
        QRect dirty = BandRect(point).adjusted(-1, -1, 1, 1);
        if (m_prevCorner.x() != -1) {
            dirty |= BandRect(m_prevCorner).adjusted(-1, -1, 1, 1);
        }
        m_prevCorner = point;
        update(dirty);
    }
}

void CGrafView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !DragActive()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_releasePoint = event->position().toPoint();
    if (m_prevCorner.x() != -1) {
        update(BandRect(m_prevCorner).adjusted(-1, -1, 1, 1));
    }
    const QPoint start = m_dragStart;
    m_dragStart = QPoint(-1, -1);
    m_prevCorner = QPoint(-1, -1);
    if (m_pPlot == nullptr) {
        return;
    }
    Shown shown;
    {
        const auto lock = LockPlot(*m_pPlot);
        shown = ReadShown();
    }
    const double fx = DisplayFactor(shown.xType);
    const double fy = DisplayFactor(shown.yType);
    const std::optional<AxisRanges> zoom =
        ZoomRanges(ViewRect(shown.rect), shown.ranges, fx, fy, PixelPoint{start.x(), start.y()},
                   PixelPoint{m_releasePoint.x(), m_releasePoint.y()});
    if (!zoom) {
        return;
    }
    // The user's own ranges: kept as they are at every size.
    ForgetChosenRanges();
    m_zoomHistory.push_back(shown.ranges);
    Remap([&](GraphPlot& plot) {
        plot.xMin = zoom->xMin / fx;
        plot.xMax = zoom->xMax / fx;
        plot.yMin = zoom->yMin / fy;
        plot.yMax = zoom->yMax / fy;
    });
    const ShownRange x = ShownZoomRange(zoom->xMin, zoom->xMax);
    const ShownRange y = ShownZoomRange(zoom->yMin, zoom->yMax);
    emit Zoomed(x.min, x.max, y.min, y.max);
}

void CGrafView::ZoomTo(const AxisRanges& display, const Shown& before) {
    const double fx = DisplayFactor(before.xType);
    const double fy = DisplayFactor(before.yType);
    m_zoomHistory.push_back(before.ranges);
    Remap([&](GraphPlot& plot) {
        plot.xMin = display.xMin / fx;
        plot.xMax = display.xMax / fx;
        plot.yMin = display.yMin / fy;
        plot.yMax = display.yMax / fy;
    });
    emit Zoomed(display.xMin, display.xMax, display.yMin, display.yMax);
}

std::optional<TraceExtremes> CGrafView::ShownExtremes() const {
    std::optional<TraceExtremes> live = ExtremesOf(m_record.LastWhole());
    const std::optional<TraceExtremes> reference = ExtremesOf(m_reference);
    if (!live || !reference) {
        return live ? live : reference;
    }
    live->x.min = std::min(live->x.min, reference->x.min);
    live->x.max = std::max(live->x.max, reference->x.max);
    live->y.min = std::min(live->y.min, reference->y.min);
    live->y.max = std::max(live->y.max, reference->y.max);
    return live;
}

void CGrafView::FitToCurves() {
    if (m_pPlot == nullptr) {
        return;
    }
    // The live curves and the reference: both in view, to be compared.
    const std::optional<TraceExtremes> extremes = ShownExtremes();
    if (!extremes) {
        return;
    }
    const Shown shown = LockedShown();
    const double fx = DisplayFactor(shown.xType);
    const double fy = DisplayFactor(shown.yType);
    const std::optional<ValueSpan> y = FitSpan(extremes->y.min * fy, extremes->y.max * fy);
    // A time plot keeps its time axis: the heart beats set it.
    const std::optional<ValueSpan> x =
        shown.xType == plot_type::Time ? ValueSpan{shown.ranges.xMin * fx, shown.ranges.xMax * fx}
                                       : FitSpan(extremes->x.min * fx, extremes->x.max * fx);
    if (!x || !y) {
        return;
    }
    const AxisRanges display = RoundTicks(AxisRanges{x->min, x->max, y->min, y->max}, shown);
    ZoomTo(display, shown);
    m_chosenRanges = AxisRanges{x->min / fx, x->max / fx, y->min / fy, y->max / fy};
    if (shown.xType == plot_type::Time) {
        m_chosenRanges->xMin = shown.ranges.xMin;
        m_chosenRanges->xMax = shown.ranges.xMax;
    }
    m_bFollowCurves = true;
}

AxisRanges CGrafView::RoundTicks(const AxisRanges& display, const Shown& shown) const {
    // The classroom axes put their ticks on round numbers whatever the ranges; the others
    // cut each axis into equal divisions, which fall on round numbers when the ranges do.
    if (m_bClassroom) {
        return display;
    }
    const PixelRect r = ViewRect(shown.rect);
    AxisRanges rounded = display;
    // A time plot keeps its time axis: the heart beats set it.
    if (shown.xType != plot_type::Time) {
        const ValueSpan x =
            RoundToDivisions(display.xMin, display.xMax, LayoutXAxis(r, 0, 1).divisions);
        rounded.xMin = x.min;
        rounded.xMax = x.max;
    }
    const ValueSpan y =
        RoundToDivisions(display.yMin, display.yMax, LayoutYAxis(r, 0, 1).divisions);
    rounded.yMin = y.min;
    rounded.yMax = y.max;
    return rounded;
}

void CGrafView::ResetZoom() {
    if (m_pPlot == nullptr || m_zoomHistory.empty()) {
        return;
    }
    const AxisRanges before = m_zoomHistory.front();
    m_zoomHistory.clear();
    m_chosenRanges = before;
    m_bFollowCurves = true;
    const Shown shown = LockedShown();
    const double fx = DisplayFactor(shown.xType);
    const double fy = DisplayFactor(shown.yType);
    // The ranges before the first zoom, widened where their divisions would not fall on
    // round numbers.
    const AxisRanges display = RoundTicks(
        AxisRanges{before.xMin * fx, before.xMax * fx, before.yMin * fy, before.yMax * fy}, shown);
    const auto model = [](double shown, double original, double factor) {
        // Unchanged ends keep their model value to the bit.
        return shown == original * factor ? original : shown / factor;
    };
    Remap([&](GraphPlot& plot) {
        plot.xMin = model(display.xMin, before.xMin, fx);
        plot.xMax = model(display.xMax, before.xMax, fx);
        plot.yMin = model(display.yMin, before.yMin, fy);
        plot.yMax = model(display.yMax, before.yMax, fy);
    });
    emit Zoomed(display.xMin, display.xMax, display.yMin, display.yMax);
}

void CGrafView::KeepReference() {
    KeepReferenceFrom(*this);
}

QString CGrafView::ReferenceNameNow() const {
    const double t = m_pThread != nullptr ? m_pThread->SimulatedTime() : 0;
    const QString time = QStringLiteral("t = %1 s").arg(t, 0, 'f', 0);
    return m_patientName.isEmpty() ? time : m_patientName + QStringLiteral(", ") + time;
}

void CGrafView::KeepReferenceFrom(const CGrafView& other) {
    std::vector<CurveTrace> reference;
    for (const CurveTrace& trace : other.m_record.LastWhole()) {
        if (!trace.points.empty()) {
            reference.push_back(trace);
        }
    }
    if (reference.empty()) {
        return;
    }
    m_reference = std::move(reference);
    // Named after where and when it was taken: "Healthy 1, t = 42 s".
    m_referenceName = other.ReferenceNameNow();
    Redraw();
    RefreshLegend();
    update();
    // Another patient's curves are kept to be compared: both come into view at once.
    if (&other != this && m_bFollowCurves) {
        FitToCurves();
    }
}

std::vector<CGrafView*> CGrafView::ReferenceCandidates() const {
    std::vector<CGrafView*> candidates;
    if (m_pPlot == nullptr) {
        return candidates;
    }
    // The same graph of other patients, in the same main window.
    for (CGrafView* view : window()->findChildren<CGrafView*>()) {
        if (view != this && view->m_pPlot != nullptr && view->m_pThread != m_pThread &&
            view->m_pPlot->xType == m_pPlot->xType && view->m_pPlot->yType == m_pPlot->yType &&
            view->m_record.HasWholeSweep()) {
            candidates.push_back(view);
        }
    }
    return candidates;
}

void CGrafView::ClearReference() {
    if (m_reference.empty()) {
        return;
    }
    m_reference.clear();
    m_referenceName.clear();
    Redraw();
}

void CGrafView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit FocusEntered();
}

QMenu* CGrafView::CreateContextMenu() {
    // Each entry with its letter, for the keyboard.
    auto* menu = new QMenu(this);
    const bool values = !m_record.LastWhole().empty();
    menu->addAction(QStringLiteral("&Fit to Curves"), this, &CGrafView::FitToCurves)
        ->setEnabled(values);
    menu->addAction(QStringLiteral("&Reset Zoom"), this, &CGrafView::ResetZoom)
        ->setEnabled(!m_zoomHistory.empty());
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Keep as Reference"), this, &CGrafView::KeepReference)
        ->setEnabled(values);
    for (CGrafView* other : ReferenceCandidates()) {
        const QString name = other->m_patientName.isEmpty() ? QStringLiteral("another patient")
                                                            : other->m_patientName;
        QPointer<CGrafView> source(other);
        menu->addAction(QStringLiteral("Keep %1 as Reference").arg(name), this, [this, source] {
            if (source) {
                KeepReferenceFrom(*source);
            }
        });
    }
    menu->addAction(QStringLiteral("&Clear Reference"), this, &CGrafView::ClearReference)
        ->setEnabled(!m_reference.empty());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Save &Image..."), this, [this] { AskToSaveGraphImage(*this); });
    menu->addAction(QStringLiteral("Save &Data..."), this, [this] { AskToSaveGraphData(*this); })
        ->setEnabled(m_record.HasWholeSweep());
    return menu;
}

void CGrafView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu();
    // popup() returns at once, so the menu has to free itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CGrafView::PaintFigure(QPainter& painter, bool whiteBackground) const {
    // The figure on the background asked for: on white, black axes and text.
    GraphColors colors = m_colors;
    std::vector<LegendEntry> legend = m_legend.Shown();
    if (whiteBackground) {
        colors.background = qRgb(255, 255, 255);
        colors.foreground = qRgb(0, 0, 0);
        legend = GraphLegend::Entries(m_pPlot, m_reference, m_referenceName, colors,
                                      m_legend.ShortNames());
    }
    painter.fillRect(rect(), QColor(colors.background));
    if (m_pPlot != nullptr) {
        const Shown shown = LockedShown();
        DrawTraces(painter, shown, m_reference, true, colors);
        DrawTraces(painter, shown, m_record.LastWhole(), false, colors);
        DrawAxes(painter, shown, colors);
        GraphLegend::Draw(painter, m_legend.Rect(), legend, AxisFont(), colors);
    }
}

QImage CGrafView::Figure(const ImageExport& options) const {
    return GraphFigure(*this, options);
}

bool CGrafView::SaveImage(const QString& path, const ImageExport& options) const {
    return SaveGraphImage(*this, path, options);
}

bool CGrafView::SaveData(const QString& path) const {
    return SaveGraphData(*this, path);
}
