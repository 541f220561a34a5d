#pragma once
// The drawing surface of a graph window. It keeps what it shows in an image: the axes are
// drawn into it whenever the plot's mapping changes, and each batch of points the worker
// hands over is added to it pixel by pixel, so a repaint of the window only copies the
// image back and the curves survive being covered. The rubber band of a zoom is drawn over
// the image, never into it, and so is the legend (GraphLegend). It records the values its
// curves showed over the last whole sweep, fits its axes to them and can keep them as
// reference curves, drawn in a muted colour behind the live ones; its figure and values
// are written out by GraphExport. It tells its window of the pointer, a zoom and the focus
// by signals, and changes the plot's mapping when asked.

#include "common/QtWindowTarget.h"
#include "graph/GraphBatchPainter.h"
#include "graph/GraphLegend.h"
#include "graph/ImageExportDialog.h"
#include "plot/PlotGeometry.h"
#include "plot/SweepRecord.h"

#include <QBasicTimer>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class CQuorvanThread;
class QMenu;
class QPainter;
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
    // The classroom display: thick curves, large axis text, round ticks with a zero line,
    // a cursor in a colour no curve has. Set before Attach, or later, when the view is drawn
    // afresh on it at once.
    void SetClassroom(bool on);
    bool Classroom() const { return m_bClassroom; }

    // Takes up the plot: its colours, and the plot area from the current size.
    void Attach(GraphPlot& plot, CQuorvanThread* thread);
    // Where the worker posts the batches and invalidates.
    WindowTarget& Target() { return m_target; }

    // Wipes the curves and draws the axes for the plot as it stands.
    void Redraw();

    // The backing image, at the screen's device pixel ratio: the plot's area and the
    // worker's points are in its pixels, the axes and the legend drawn into it in the
    // view's own coordinates, so that text and lines are as sharp as the screen shows.
    const QImage& Image() const { return m_image; }
    // Image pixels per view coordinate, as of the last redraw.
    double PixelRatio() const { return m_ratio; }
    // The figure of the view in its own coordinates: the axes, the legend, the reference
    // and the last whole sweep's curves as lines, without the sweep's cursor; on white,
    // with black axes and text, where asked.
    void PaintFigure(QPainter& painter, bool whiteBackground) const;
    // The figure and the values as files (GraphExport.h: SaveGraphImage, GraphFigure,
    // SaveGraphData).
    bool SaveImage(const QString& path, const ImageExport& options = {}) const;
    QImage Figure(const ImageExport& options) const;
    bool SaveData(const QString& path) const;
    // The view's context menu ("Fit to Curves", "Reset Zoom", "Keep as Reference",
    // "Clear Reference", "Save Image...", "Save Data...").
    QMenu* CreateContextMenu();

    // The plot it shows; none before Attach.
    const GraphPlot* Plot() const { return m_pPlot; }
    const SweepRecord& Record() const { return m_record; }
    const std::vector<CurveTrace>& Reference() const { return m_reference; }
    const QString& ReferenceName() const { return m_referenceName; }
    // The patient whose curves these are, for the name of a reference taken from them.
    void SetPatientName(const QString& name) { m_patientName = name; }
    // The graph windows of other patients, in this main window, plotting the same
    // quantities with a whole sweep to take as reference.
    std::vector<CGrafView*> ReferenceCandidates() const;
    // The zooms and fits since the window opened or its zoom was reset, the ranges before
    // each in model units.
    const std::vector<AxisRanges>& ZoomHistory() const { return m_zoomHistory; }
    // Fits the axes once the first whole sweep is in (a window opened from a preset); till
    // then the ranges it opened with, widened at each size so that the ticks are round, as
    // a fit's and a reset's are.
    void FitAfterFirstSweep();
    // The legend's names and colours as it shows them, the reference last.
    using LegendEntry = GraphLegendEntry;
    std::vector<LegendEntry> Legend() const;
    // The legend as it shows: its box in the view's coordinates (empty when there is none)
    // and its entries, the short names in a small plot.
    const QRect& LegendRect() const { return m_legend.Rect(); }
    const std::vector<LegendEntry>& ShownLegend() const { return m_legend.Shown(); }

public slots:
    // Changes the plot's mapping under its lock (the change may be empty) and starts the
    // curves afresh on it: the points the worker has gathered are dropped, a batch already
    // handed over is acknowledged but not drawn, and the axes are drawn anew.
    void Remap(const std::function<void(GraphPlot&)>& change);
    // The ranges to the shown curves' extremes over the last whole sweep, with a margin and
    // round ends (a time plot keeps its time axis); nothing while no curve has shown a value.
    void FitToCurves();
    // The ranges before the first zoom or fit.
    void ResetZoom();
    // Ranges the user has set (typed, a heart beat more or fewer, a drag zoom) stay as they
    // are at every size.
    void ForgetChosenRanges();
    // The ranges widened, with round ends, just enough to hold the last whole sweep's
    // curves where they left them (a settled patient, parameters applied); nothing where
    // they are inside. The view does it by itself after every whole sweep.
    void WidenToHoldCurves();
    // Whether the axes widen by themselves: not after the user set them, again after
    // Fit to Curves or Reset Zoom.
    void SetFollowCurves(bool on) { m_bFollowCurves = on; }
    bool FollowsCurves() const { return m_bFollowCurves; }
    // Freezes the curves of the last whole sweep as the reference, named after the patient
    // and the time ("Healthy 1, t = 42 s"), or drops it.
    void KeepReference();
    // The same, from the same graph of another patient, so that two patients show in one plot.
    void KeepReferenceFrom(const CGrafView& other);
    void ClearReference();
    // A reference kept elsewhere (a lesson's file, another patient's settled beat), under
    // that name; drawn as one taken from the curves.
    void SetReference(std::vector<CurveTrace> traces, const QString& name);
    // Ranges in model units that count as the user's own: kept to the bit at every size,
    // never fitted or widened by the view itself (a pending fit is dropped).
    void SetUserRanges(const AxisRanges& ranges);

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
    void timerEvent(QTimerEvent* event) override;

private:
    struct Shown {
        PixelRect rect;
        AxisRanges ranges;
        uint32_t xType = 0;
        uint32_t yType = 0;
    };

    // The extremes of the last whole sweep and of the reference together.
    std::optional<TraceExtremes> ShownExtremes() const;
    QString ReferenceNameNow() const;
    // Under the plot's lock.
    Shown ReadShown() const;
    Shown LockedShown() const;
    // Changes the ranges (model units) as a zoom does and tells the form, the ranges
    // before kept for Reset Zoom.
    void ZoomTo(const AxisRanges& ranges, const Shown& before);
    // The ranges the program chose, rounded for the present size.
    void RoundChosenRanges();
    // Display ranges widened so that the axes' equal divisions end on round numbers.
    AxisRanges RoundTicks(const AxisRanges& display, const Shown& shown) const;
    void RecordBatch(int count, const Shown& shown);
    void DrawBackdrop(const Shown& shown);
    // The legend's entries, box and image anew.
    void RefreshLegend();
    QRgb CursorColor() const;
    // The curves' width in image pixels for the display and the ratio.
    void SetLineWidth();
    // The font of the axes and the legend.
    QFont AxisFont() const;
    void DrawImage(const Shown& shown);
    void DrawAxes(QPainter& painter, const Shown& shown, const GraphColors& colors) const;
    void OnGraphBatch();
    // The image's changed part to the screen with the next frame.
    void ShowSoon(const QRect& dirty);
    // The traces as lines in the shown mapping, clipped to the plot's area; the reference
    // muted and dashed.
    void DrawTraces(QPainter& painter, const Shown& shown, const std::vector<CurveTrace>& traces,
                    bool reference, const GraphColors& colors) const;
    // The rubber band from the drag start to `corner`, in widget pixels.
    QRect BandRect(const QPoint& corner) const;
    bool DragActive() const { return m_dragStart.x() != -1; }
    // The plot's area in image pixels for a view of w x h, and an area in image pixels in
    // the view's coordinates.
    PixelRect ImagePlotRect(int w, int h) const;
    PixelRect ViewRect(const PixelRect& imageRect) const;

    CQuorvanThread* m_pThread = nullptr;
    GraphPlot* m_pPlot = nullptr;
    bool m_bBlackBackground = true;
    GraphColors m_colors;
    double m_ratio = 1;
    QPoint m_dragStart{-1, -1};
    QPoint m_prevCorner{-1, -1};
    QPoint m_releasePoint{-1, -1};
    QImage m_image;
    // The background with the reference curves and the zero line, for the sweep to erase to.
    QImage m_backdrop;
    SweepState m_sweep;
    // The mapping the image was drawn with: every change of it redraws the image, so a
    // batch is recorded in it without taking the plot's lock.
    Shown m_shown;
    bool m_bClassroom = false;
    SweepRecord m_record;
    // Where the current sweep stands: a time plot's last column, a phase plot's start.
    int32_t m_sweepColumn = INT32_MIN;
    bool m_bSweepFromEdge = false;
    double m_sweepStart = -1;
    bool m_bFitPending = false;
    // The ranges the program chose (a preset's opening ones, a fit's, those Reset Zoom went
    // back to) before they were widened to round ticks, model units: widened anew at every
    // size, till the user sets ranges of his own.
    std::optional<AxisRanges> m_chosenRanges;
    std::vector<AxisRanges> m_zoomHistory;
    std::vector<CurveTrace> m_reference;
    QString m_referenceName;
    QString m_patientName;
    GraphLegend m_legend;
    // The whole sweeps looked at for curves that left the axes.
    uint64_t m_heldSweeps = 0;
    // The axes widen to hold the curves, until the user sets them (a zoom, typed ranges).
    bool m_bFollowCurves = true;
    // Drawn into the image, not yet on the screen.
    QRect m_unshown;
    QBasicTimer m_showTimer;
    // A batch handed over before the mapping changed is still on its way.
    bool m_bDiscardBatch = false;
    QtWindowTarget m_target;
};
