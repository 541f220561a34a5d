#include "CGrafView.h"

#include "graph/PlotLock.h"
#include "plot/AxisLayout.h"
#include "plot/PlotQuantity.h"
#include "run/CQuorvanThread.h"
#include "run/GraphLink.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace {

constexpr QRgb kCursorColor = qRgb(240, 0, 0);

double Factor(uint32_t type) {
    PlotQuantity quantity{};
    GetPlotQuantity(type, quantity);
    return quantity.factor;
}

QString Label(uint32_t type) {
    PlotQuantity quantity{};
    GetPlotQuantity(type, quantity);
    return QString::fromLatin1(quantity.label);
}

// Text with its top left corner at (x, y).
void TextAt(QPainter& painter, int x, int y, const QString& text) {
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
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
    DrawnOnExit(const DrawnOnExit&) = delete;
    DrawnOnExit& operator=(const DrawnOnExit&) = delete;

private:
    GraphLink* m_link;
};

} // namespace

CGrafView::CGrafView(QWidget* parent) : QWidget(parent), m_target(*this) {
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    m_pPlot = &plot;
    m_pThread = thread;
    Remap([this](GraphPlot& p) {
        if (width() > 0 && height() > 0) {
            p.plotRect = PlotRectForClient(width(), height());
        }
    });
}

CGrafView::Shown CGrafView::ReadShown() const {
    Shown shown;
    shown.rect = m_pPlot->plotRect;
    shown.ranges = AxisRanges{m_pPlot->xMin, m_pPlot->xMax, m_pPlot->yMin, m_pPlot->yMax};
    shown.xType = m_pPlot->xType;
    shown.yType = m_pPlot->yType;
    return shown;
}

void CGrafView::Remap(const std::function<void(GraphPlot&)>& change) {
    if (m_pPlot == nullptr) {
        Redraw();
        return;
    }
    Shown shown;
    {
        const auto lock = LockPlot(*m_pPlot);
        change(*m_pPlot);
        m_pPlot->pendingCount = 0;
        // The drawn event is reset exactly while a batch is on its way to this view; the
        // lock keeps the worker from handing one over meanwhile.
        if (const GraphLink* link = m_pPlot->link; link != nullptr && !link->drawn.IsSet()) {
            m_bDiscardBatch = true;
        }
        shown = ReadShown();
    }
    DrawImage(shown);
}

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
    if (m_image.size() != size()) {
        m_image = QImage(size(), QImage::Format_RGB32);
    }
    m_image.fill(m_bBlackBackground ? Qt::black : Qt::white);
    m_sweep = SweepState{};
    if (m_pPlot != nullptr) {
        QPainter painter(&m_image);
        DrawAxes(painter, shown);
    }
    update();
}

void CGrafView::DrawAxes(QPainter& painter, const Shown& shown) {
    const PixelRect& r = shown.rect;
    painter.setPen(QColor(m_colors.foreground));
    painter.setBackgroundMode(Qt::TransparentMode);
    const double fx = Factor(shown.xType);
    const double fy = Factor(shown.yType);

    TextAt(painter, r.right + 3, r.bottom - 16, Label(shown.xType));
    if (r.right > r.left) {
        painter.drawLine(r.left, r.bottom, r.right - 1, r.bottom);
    }
    for (const AxisTick& tick :
         LayoutXAxis(r, shown.ranges.xMin * fx, shown.ranges.xMax * fx).ticks) {
        TextAt(painter, tick.pixel - 9, r.bottom + 8, QString::fromStdString(tick.label));
        painter.drawLine(tick.pixel, r.bottom, tick.pixel, r.bottom + 5);
    }

    TextAt(painter, r.left + 3, r.top - 16, Label(shown.yType));
    if (r.bottom >= r.top) {
        painter.drawLine(r.left - 1, r.top, r.left - 1, r.bottom);
    }
    for (const AxisTick& tick :
         LayoutYAxis(r, shown.ranges.yMin * fy, shown.ranges.yMax * fy).ticks) {
        TextAt(painter, r.left - 40, tick.pixel - 8, QString::fromStdString(tick.label));
        painter.drawLine(r.left - 4, tick.pixel, r.left - 2, tick.pixel);
    }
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
    const BatchResult result = DrawGraphBatch(m_image, *m_pPlot, count, m_colors, m_sweep);
    if (!result.hasCurves) {
        Redraw();
        return;
    }
    if (!result.dirty.isEmpty()) {
        update(result.dirty);
    }
}

void CGrafView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    if (m_image.isNull()) {
        painter.fillRect(dirty, m_bBlackBackground ? Qt::black : Qt::white);
    } else {
        painter.drawImage(dirty, m_image, dirty);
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

void CGrafView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    Remap([w, h](GraphPlot& plot) {
        if (w > 0 && h > 0) {
            plot.plotRect = PlotRectForClient(w, h);
        }
    });
}

QRect CGrafView::BandRect(const QPoint& corner) const {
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
    if (!InPlotArea(shown.rect, point.x(), point.y())) {
        return;
    }
    emit PointerValues(PointerValueX(shown.rect, shown.ranges, point.x(), Factor(shown.xType)),
                       PointerValueY(shown.rect, shown.ranges, point.y(), Factor(shown.yType)));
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
    const double fx = Factor(shown.xType);
    const double fy = Factor(shown.yType);
    const std::optional<AxisRanges> zoom =
        ZoomRanges(shown.rect, shown.ranges, fx, fy, PixelPoint{start.x(), start.y()},
                   PixelPoint{m_releasePoint.x(), m_releasePoint.y()});
    if (!zoom) {
        return;
    }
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

void CGrafView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit FocusEntered();
}

QMenu* CGrafView::CreateContextMenu() {
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Save Image..."), this, &CGrafView::OnSaveImage);
    return menu;
}

void CGrafView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool CGrafView::SaveImage(const QString& path) {
    return grab().save(path, "PNG");
}

void CGrafView::OnSaveImage() {
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Image"),
                                                QStringLiteral("graph.png"),
                                                QStringLiteral("PNG images (*.png)"));
    if (path.isEmpty()) {
        return;
    }
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".png");
    }
    if (!SaveImage(path)) {
        QMessageBox::warning(this, QStringLiteral("Quorvan"),
                             QStringLiteral("The image could not be saved to %1.").arg(path));
    }
}
