#pragma once
// The "Quorvan Info" tab of the info bar: the volumes of the twenty compartments at the
// start of the current heart cycle with their total and shares, editable while the
// simulation is stopped, and the hemodynamic indices of the last cycle, read-only.

#include "panels/InfoBarList.h"
#include "run/MeasuredFlows.h"

#include <QStringList>

class CInfoListCtrl final : public InfoBarList {
    Q_OBJECT

public:
    // Root codes.
    static constexpr int kVolumesRoot = 0;
    static constexpr int kIndicesRoot = 1;
    static constexpr int kMeasuredRoot = 2;

    explicit CInfoListCtrl(QWidget* parent = nullptr);

    // Builds the tree once, every group collapsed, the Name column at its natural width.
    void BuildInfoTree();
    // The Name column as wide as its widest label with its indentation, the indices' and
    // the measured flows' ("Cardiac Output (stroke volume x rate) [l/min]"), so that a bar
    // with room for them shows every name whole.
    int NaturalNameWidth() const;
    // The total and each compartment's cycle-start volume with its share.
    void UpdateVolumeRows();
    // Every index row from the last cycle's indices.
    void UpdateIndexRows();
    // The "Measured Flows" rows from what the last cycle measured, and a bold mark on the
    // volume row of every chamber or vessel whose volume went below zero in it. The
    // compartments so marked, by their long names.
    QStringList UpdateMeasuredRows(const MeasuredFlows& measured);

    // A volume row of the "Initial Volumes" root, looked up there alone: index rows share
    // its codes.
    CTreeListNode* VolumeRow(int compartment) const;
    CTreeListNode* Root(int code) const;

protected:
    void OnEndEdit(CTreeListNode& node, const TreeListEditResult& result) override;
    bool OnCellClick(Qt::KeyboardModifiers modifiers, const QPoint& point,
                     const TreeListHit& hit) override;
    bool HandleEnterKey() override;

private:
    // No patient, or its simulation runs: the volumes are not to be edited.
    bool VolumesLocked() const;
    bool IsVolumeRow(const CTreeListNode& node) const;
    // Cuts the row's text back to the bare volume, so that the editor starts with it.
    void ShowBareVolume(int row);
    void SetValueText(CTreeListNode& node, const QString& text);
};
