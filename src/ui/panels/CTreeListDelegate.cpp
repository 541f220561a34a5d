/*
 * Supplies the list's in-place editors and carries their outcome back to it. The view asks for an
 * editor, which is a combo once choice entries have been prepared and a line edit otherwise, then
 * has it filled from the edit role and placed where the list says. When the editor signals its
 * end, the commit leads to setModelData, which hands the list a result with row, column and text
 * instead of writing to the model.
 */
#include "panels/CTreeListDelegate.h"

#include "panels/CInPlaceCombo.h"
#include "panels/CInPlaceEdit.h"
#include "panels/CTreeListCtrl.h"

CTreeListDelegate::CTreeListDelegate(CTreeListCtrl* list)
    : QStyledItemDelegate(list), m_pList(list) {}

// Has to run before the view opens the editor, since createEditor picks the editor type and copies
// in the entries at that moment.
void CTreeListDelegate::PrepareChoiceEditor(const QStringList& entries) {
    m_bChoice = true;
    m_entries = entries;
}

QWidget* CTreeListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                         const QModelIndex& index) const {
    if (m_bChoice) {
        auto* combo = new CInPlaceCombo(parent, m_pList, m_entries);
        connect(combo, &CInPlaceCombo::EditEnded, this, &CTreeListDelegate::OnEditorEnded);
        m_pList->EditorOpened(combo, index);
        return combo;
    }
    auto* edit = new CInPlaceEdit(parent, m_pList);
    // The label editor is always left aligned, a cell editor aligned like its column.
    const Qt::Alignment alignment =
        index.column() == 0 ? Qt::AlignLeft : m_pList->GetColumnAlignment(index.column());
    edit->setAlignment(alignment | Qt::AlignVCenter);
    connect(edit, &CInPlaceEdit::EditEnded, this, &CTreeListDelegate::OnEditorEnded);
    m_pList->EditorOpened(edit, index);
    return edit;
}

void CTreeListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<CInPlaceCombo*>(editor)) {
        combo->Start(text);
    } else if (auto* edit = qobject_cast<CInPlaceEdit*>(editor)) {
        edit->Start(text);
    }
}

void CTreeListDelegate::setModelData(QWidget* editor, QAbstractItemModel* /*model*/,
                                     const QModelIndex& index) const {
    CTreeListEditResult result;
    result.row = index.row();
    result.column = index.column();
    if (auto* combo = qobject_cast<CInPlaceCombo*>(editor)) {
        // A choice list without a selected entry reports nothing.
        if (combo->currentIndex() < 0) {
            return;
        }
        if (!combo->IsCancelled()) {
            result.text = combo->currentText();
        }
        // Set even for a cancelled choice, whose text stays unset.
        result.choice = combo->GetChosenPosition();
    } else if (auto* edit = qobject_cast<CInPlaceEdit*>(editor)) {
        if (!edit->IsCancelled()) {
            result.text = edit->text();
        }
    }
    m_pList->EndEdit(result);
}

void CTreeListDelegate::updateEditorGeometry(QWidget* editor,
                                             const QStyleOptionViewItem& /*option*/,
                                             const QModelIndex& index) const {
    editor->setGeometry(m_pList->GetEditorRect(index.row(), index.column()));
    auto* edit = qobject_cast<CInPlaceEdit*>(editor);
    // Placing the editor gives it the cell's size again, so one whose text the user has changed
    // must be fitted anew.
    if (edit && edit->isModified()) {
        edit->FitToText();
    }
}

QSize CTreeListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_pList->GetRowHeight());
}

// Replaces the base filter, which would itself commit or close on Tab, Enter, Escape or loss of
// focus; here the editors' EditEnded signal does that.
bool CTreeListDelegate::eventFilter(QObject* /*watched*/, QEvent* /*event*/) {
    return false;
}

void CTreeListDelegate::OnEditorEnded(QWidget* editor) {
    // A cancelled edit still reports, without text; the list drops such a result.
    emit commitData(editor);
    // The view releases the editor on this signal, so the commit has to read it first.
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
