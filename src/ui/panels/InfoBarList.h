#pragma once
// What the two lists of the info bar share: the patient they show, the icon strip, the
// focus-cell colour, and rows that the Delete key never removes (their trees are built
// once and never rebuilt).

#include "panels/CTreeListCtrl.h"

class CPacientDoc;

class InfoBarList : public CTreeListCtrl {
    Q_OBJECT

public:
    // The patient whose values the list shows and edits, or none.
    void SetDocument(CPacientDoc* doc) { m_pDocument = doc; }
    CPacientDoc* Document() const { return m_pDocument; }
    // Every value cell empty and no row marked: what the list shows with no patient.
    void ClearValues();

signals:
    // An edit in the list changed doc.
    void DocumentModified(CPacientDoc* doc);

protected:
    explicit InfoBarList(QWidget* parent);

    int GetItemImage(const CTreeListNode& node) const override;
    QColor GetFocusCellColor() const override;
    bool CanDeleteByKey(CTreeListNode& node, int row) override;

    // Marks the shown patient modified and says so.
    void MarkModified();

    CPacientDoc* m_pDocument = nullptr;
};
