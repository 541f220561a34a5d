#pragma once
// The "Parameters" tab of the info bar: every editable parameter of the shown patient as a
// fixed tree (personal values, the heart chambers, the pulmonary, systemic and head
// circulations, the rotation pump and the dialysis circuit), edited in place. It reads and
// writes only the edited parameter sets; the running model takes them at the first cycle
// start after "Refresh Parameters".

#include "panels/InfoBarList.h"

#include <QPointer>

#include <unordered_map>

class CHeartChamber;
struct ParameterEntry;

class CParamListCtrl final : public InfoBarList {
    Q_OBJECT

public:
    explicit CParamListCtrl(QWidget* parent = nullptr);

    // Builds the tree once, every group collapsed; the values stay empty until a patient
    // is shown.
    void BuildParameterTree();
    // Rewrites every value row from the shown patient, collapsed groups included.
    void RefreshValues();
    // Marks in bold every row whose edited value the model has not applied yet, and
    // clears the mark of the others; the number of rows marked.
    int RefreshPendingMarks();
    // The rows marked pending by the last RefreshPendingMarks.
    int PendingRows() const { return m_pendingRows; }
    // The parameter table's entry of a value row, or null for any other row.
    const ParameterEntry* EntryOf(const CTreeListNode& node) const;

signals:
    // An edit the parameter cannot hold was refused and the row keeps its old value: why,
    // in one line naming the row, the value typed and what is allowed.
    void EditRefused(const QString& why);
    // The number of rows whose edits wait for "Refresh Parameters" changed (RefreshPendingMarks).
    void PendingEditsChanged(int rows);

protected:
    void OnEndEdit(CTreeListNode& node, const TreeListEditResult& result) override;
    bool OnCellClick(Qt::KeyboardModifiers modifiers, const QPoint& point,
                     const TreeListHit& hit) override;
    bool HandleEnterKey() override;

private:
    // The chamber whose Edited set the entry edits, or none for the model's.
    CHeartChamber* ChamberOf(const ParameterEntry& entry) const;
    void FormatValue(CTreeListNode& node);
    bool IsEditPending(const ParameterEntry& entry) const;
    int m_pendingRows = 0;

    // Each value row's entry, filled once as the tree is built.
    std::unordered_map<const CTreeListNode*, const ParameterEntry*> m_rowEntries;
};
