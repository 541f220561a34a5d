#pragma once
// The "Parameters" tab of the info bar: every editable parameter of the shown patient as a
// fixed tree (personal values, the heart chambers, the pulmonary, systemic and head
// circulations, the rotation pump and the dialysis circuit), edited in place. It reads and
// writes only the edited parameter sets; the running model takes them at the first cycle
// start after "Refresh Parameters".

#include "panels/CTreeListCtrl.h"

#include <QPointer>

class CHeartChamber;
class CPacientDoc;
struct ParameterField;

class CParamListCtrl final : public CTreeListCtrl {
    Q_OBJECT

public:
    explicit CParamListCtrl(QWidget* parent = nullptr);

    // Builds the tree once, every group collapsed; the values stay empty until a patient
    // is shown.
    void BuildParameterTree();
    // The patient whose values the list shows and edits, or none.
    void SetDocument(CPacientDoc* doc) { m_pDocument = doc; }
    CPacientDoc* Document() const { return m_pDocument; }
    // Rewrites every value row from the shown patient, collapsed groups included.
    void RefreshValues();

    // Row codes: parameter kind + 100 * slot + 1000.
    static int ValueCode(int kind, int slot) { return kind + 100 * slot + 1000; }

signals:
    // A typed value changed a parameter of doc.
    void DocumentModified(CPacientDoc* doc);

protected:
    int GetItemImage(const CTreeListNode& node) const override;
    QColor GetFocusCellColor() const override;
    void OnEndEdit(CTreeListNode& node, const CTreeListEditResult& result) override;
    bool OnCellClick(Qt::KeyboardModifiers modifiers, const QPoint& point,
                     const CTreeListHit& hit) override;
    bool HandleEnterKey() override;
    bool CanDeleteByKey(CTreeListNode& node, int row) override;

private:
    // The chamber whose Edited set a row under this parent edits, or none for the model's.
    CHeartChamber* ChamberOf(int parentCode) const;
    void FormatValue(CTreeListNode& node);
    static bool IsValueRow(const CTreeListNode& node);

    CPacientDoc* m_pDocument = nullptr;
};
