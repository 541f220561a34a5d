#pragma once
// The settings form at the top of a graph window: the curve list, the axis ranges in
// display units, the values under the mouse pointer, the width of a time plot in heart
// beats, and "Refresh Setting" and "Clear Screen".

#include <QSpinBox>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class CGrafFrame;
class CGraphListCtrl;
class CQuorvanThread;
class QLineEdit;
class QPushButton;
struct GraphPlot;

// The heart-beat spin: tells its owner of every step before the position changes, and
// steps both ways at any position so that a step at an end is told too. Its text is
// read-only; the arrows and the arrow keys move it.
class CHeartBeatSpin : public QSpinBox {
    Q_OBJECT

public:
    explicit CHeartBeatSpin(QWidget* parent = nullptr);

    // Called with the current position and the change.
    std::function<void(int position, int change)> beforeChange;

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
};

class CInputView : public QWidget {
    Q_OBJECT

public:
    // The fields, in the order they are exchanged with the stored values.
    enum Field { PointerX, PointerY, XMaximum, XMinimum, YMaximum, YMinimum, FieldCount };

    CInputView(CGrafFrame& frame, QWidget* parent = nullptr);

    // Takes up the plot: the spin only for a time plot, the ranges in display units, the
    // curve list's columns and first row.
    void Attach(GraphPlot& plot, CQuorvanThread* thread);
    // The values under the pointer, in display units.
    void SetValues(double x, double y);
    // The ranges of a zoom, in display units.
    void SetAxes(double xMin, double xMax, double yMin, double yMax);

    double Value(Field field) const { return m_values[field]; }
    QLineEdit* Edit(Field field) const { return m_edits[field]; }
    CGraphListCtrl* List() const { return m_pList; }
    CHeartBeatSpin* Spin() const { return m_pSpin; }
    QPushButton* RefreshButton() const { return m_pRefresh; }
    QPushButton* ClearButton() const { return m_pClear; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceRightColumn();
    void WriteFields();
    // All six fields or none: false, after telling the user, when one is not a number.
    bool ReadFields(std::array<double, FieldCount>& values);
    void OnRefresh();
    void OnClear();
    void OnHeartBeats(int position, int change);

    CGrafFrame& m_frame;
    CGraphListCtrl* m_pList;
    CHeartBeatSpin* m_pSpin;
    std::array<double, FieldCount> m_values{};
    std::array<QLineEdit*, FieldCount> m_edits{};
    QPushButton* m_pRefresh;
    QPushButton* m_pClear;
    CQuorvanThread* m_pThread = nullptr;
    GraphPlot* m_pPlot = nullptr;
    double m_xFactor = 1;
    double m_yFactor = 1;
};
