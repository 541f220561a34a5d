#pragma once
// Creates and places the in-place editors of a CTreeListCtrl and carries their results back to
// it: editor -> (focus lost) -> edit result -> CTreeListCtrl::OnEndEdit. The rows themselves are
// drawn by the list.

#include <QStringList>
#include <QStyledItemDelegate>

class CTreeListCtrl;

class TreeListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TreeListDelegate(CTreeListCtrl* list);

    // The next editor the list opens: a text editor, or a choice list with these entries.
    void PrepareTextEditor() { m_choice = false; }
    void PrepareChoiceEditor(const QStringList& entries);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // The editors handle Enter, Escape and the loss of the focus themselves.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnEditorEnded(QWidget* editor);

    CTreeListCtrl* m_list;
    bool m_choice = false;
    QStringList m_entries;
};
