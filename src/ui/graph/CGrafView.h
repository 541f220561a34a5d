#pragma once
// The drawing surface of a graph window. It keeps what it shows in an image: the axes are
// drawn into it whenever the plot's mapping changes, and each batch of points the worker
// hands over is added to it pixel by pixel, so a repaint of the window only copies the
// image back and the curves survive being covered. The rubber band of a zoom is drawn over
// the image, never into it. It tells its window of the pointer, a zoom and the focus by
// signals, and changes the plot's mapping when asked.

#include "common/QtWindowTarget.h"
#include "graph/GraphBatchPainter.h"
#include "plot/PlotGeometry.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>

class CQuorvanThread;
class QMenu;
struct GraphPlot;

class CGrafView : public QWidget {
    Q_OBJECT

public:
    explicit CGrafView(QWidget* parent = nullptr);
    ~CGrafView() override;

    // Fixed for the life of the window; set before Attach.
    void SetBlackBackground(bool black) { m_bBlackBackground = black; }
    bool BlackBackground() const { return m_bBlackBackground; }
    GraphColors Colors() const { return m_colors; }

    // Takes up the plot: its colours, and the plot area from the current size.
    void Attach(GraphPlot& plot, CQuorvanThread* thread);
    // Where the worker posts the batches and invalidates.
    WindowTarget& Target() { return m_target; }

    // Wipes the curves and draws the axes for the plot as it stands.
    void Redraw();

    const QImage& Image() const { return m_image; }
    // The whole view, axes included, as a PNG file.
    bool SaveImage(const QString& path);
    // The view's context menu ("Save Image...").
    QMenu* CreateContextMenu();

public slots:
    // Changes the plot's mapping under its lock (the change may be empty) and starts the
    // curves afresh on it: the points the worker has gathered are dropped, a batch already
    // handed over is acknowledged but not drawn, and the axes are drawn anew.
    void Remap(const std::function<void(GraphPlot&)>& change);

signals:
    // The values under the pointer, in display units, while it moves over the plot area.
    void PointerValues(double x, double y);
    // The ranges a zoom has set, in display units as they are shown.
    void Zoomed(double xMin, double xMax, double yMin, double yMax);
    // The view has got the keyboard focus.
    void FocusEntered();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Shown {
        PixelRect rect;
        AxisRanges ranges;
        uint32_t xType = 0;
        uint32_t yType = 0;
    };

    // Under the plot's lock.
    Shown ReadShown() const;
    void DrawImage(const Shown& shown);
    void DrawAxes(QPainter& painter, const Shown& shown);
    void OnGraphBatch();
    void OnSaveImage();
    // The rubber band from the drag start to `corner`, in widget pixels.
    QRect BandRect(const QPoint& corner) const;
    bool DragActive() const { return m_dragStart.x() != -1; }

    CQuorvanThread* m_pThread = nullptr;
    GraphPlot* m_pPlot = nullptr;
    bool m_bBlackBackground = true;
    GraphColors m_colors;
    QPoint m_dragStart{-1, -1};
    QPoint m_prevCorner{-1, -1};
    QPoint m_releasePoint{-1, -1};
    QImage m_image;
    SweepState m_sweep;
    // A batch handed over before the mapping changed is still on its way.
    bool m_bDiscardBatch = false;
    QtWindowTarget m_target;
};
