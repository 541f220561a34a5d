#pragma once
// The settings form at the top of a graph window: the curve list, the axis ranges in
// display units, the values under the mouse pointer, the width of a time plot in heart
// beats, and "Refresh Setting", "Clear Screen" and "Fit". It asks for a new mapping of the
// plot and for a fit by signals, and shows the pointer's values and a zoom's ranges when
// told. A button on its top row folds it to that row, so that the plot has the window.

#include <QSpinBox>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class CGraphListCtrl;
class CQuorvanThread;
class QLineEdit;
class QLabel;
class QPushButton;
class QToolButton;
struct GraphPlot;

// The heart-beat spin: tells of every step before the position changes, and steps both
// ways at any position so that a step at an end is told too. Its text is read-only; the
// arrows and the arrow keys move it.
class HeartBeatSpin : public QSpinBox {
    Q_OBJECT

public:
    explicit HeartBeatSpin(QWidget* parent = nullptr);

    void stepBy(int steps) override;

signals:
    // The current position and the change, before the position changes.
    void Stepping(int position, int change);

protected:
    StepEnabled stepEnabled() const override;
};

class CInputView : public QWidget {
    Q_OBJECT

public:
    // The fields, in the order they are exchanged with the stored values.
    enum Field { PointerX, PointerY, XMaximum, XMinimum, YMaximum, YMinimum, FieldCount };

    explicit CInputView(QWidget* parent = nullptr);

    // Takes up the plot: the spin only for a time plot, the ranges in display units, the
    // curve list's columns and first row.
    void Attach(GraphPlot& plot, CQuorvanThread* thread);

    double Value(Field field) const { return m_values[field]; }
    QLineEdit* Edit(Field field) const { return m_edits[field]; }
    CGraphListCtrl* List() const { return m_pList; }
    HeartBeatSpin* Spin() const { return m_pSpin; }
    QPushButton* RefreshButton() const { return m_pRefresh; }
    QPushButton* ClearButton() const { return m_pClear; }
    QPushButton* FitButton() const { return m_pFit; }
    QToolButton* CollapseButton() const { return m_pCollapse; }

    // Folded, the form shows only its top row: the fold button and the axes' labels.
    void SetCollapsed(bool collapsed);
    bool Collapsed() const { return m_bCollapsed; }
    // The height of the top row alone, as the folded form shows it.
    int FoldedHeight() const;

public slots:
    // The values under the pointer, in display units.
    void SetValues(double x, double y);
    // The ranges of a zoom, in display units.
    void SetAxes(double xMin, double xMax, double yMin, double yMax);

signals:
    // Asks for the plot's mapping to be changed under its lock (the change may be empty)
    // and the curves to start afresh on it, before the emission returns.
    void RemapRequested(const std::function<void(GraphPlot&)>& change);
    // Asks for the ranges to be fitted to the curves shown.
    void FitRequested();
    // The user has set ranges of his own: typed ones applied, or heart beats.
    void RangesSet();
    // The form has been folded or unfolded; its height hint has changed.
    void CollapsedChanged(bool collapsed);

private:
    void WriteFields();
    // All six fields or none: false, after telling the user, when one is not a number.
    bool ReadFields(std::array<double, FieldCount>& values);
    void OnRefresh();
    void OnClear();
    void OnHeartBeats(int position, int change);

    CGraphListCtrl* m_pList;
    HeartBeatSpin* m_pSpin;
    std::array<double, FieldCount> m_values{};
    std::array<QLineEdit*, FieldCount> m_edits{};
    QPushButton* m_pRefresh;
    QPushButton* m_pClear;
    QPushButton* m_pFit;
    QToolButton* m_pCollapse;
    QWidget* m_pBody;
    bool m_bCollapsed = false;
    CQuorvanThread* m_pThread = nullptr;
    GraphPlot* m_pPlot = nullptr;
    double m_xFactor = 1;
    double m_yFactor = 1;
};
