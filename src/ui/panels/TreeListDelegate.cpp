/*
 * Opens, fills, places and closes the in-place editors of a tree list. The list first says which
 * kind it wants; createEditor then builds it, listens for its EditEnded signal and announces it to
 * the list, and setEditorData starts it with the cell's text. When the editor ends, the commit
 * leads through setModelData to the list's EndEdit. The model is not written here: the list
 * decides what becomes of a result.
 */
#include "panels/TreeListDelegate.h"

#include "panels/CInPlaceCombo.h"
#include "panels/CInPlaceEdit.h"
#include "panels/CTreeListCtrl.h"

TreeListDelegate::TreeListDelegate(CTreeListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

// The choice mode and its entries last until the next Prepare call, so a text editor opened after
// a choice needs PrepareTextEditor first.
void TreeListDelegate::PrepareChoiceEditor(const QStringList& entries) {
    m_choice = true;
    m_entries = entries;
}

QWidget* TreeListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                        const QModelIndex& index) const {
    if (m_choice) {
        auto* combo = new CInPlaceCombo(parent, m_list, m_entries);
        connect(combo, &CInPlaceCombo::EditEnded, this, &TreeListDelegate::OnEditorEnded);
        m_list->EditorOpened(combo, index);
        return combo;
    }
    auto* edit = new CInPlaceEdit(parent, m_list);
    // The label editor is always left aligned, a cell editor aligned like its column.
    const Qt::Alignment alignment =
        index.column() == 0 ? Qt::AlignLeft : m_list->GetColumnAlignment(index.column());
    edit->setAlignment(alignment | Qt::AlignVCenter);
    connect(edit, &CInPlaceEdit::EditEnded, this, &TreeListDelegate::OnEditorEnded);
    m_list->EditorOpened(edit, index);
    return edit;
}

void TreeListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<CInPlaceCombo*>(editor)) {
        combo->Start(text);
    } else if (auto* edit = qobject_cast<CInPlaceEdit*>(editor)) {
        edit->Start(text);
    }
}

void TreeListDelegate::setModelData(QWidget* editor, QAbstractItemModel* /*model*/,
                                    const QModelIndex& index) const {
    TreeListEditResult result;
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
        // The position is filled in even for a cancelled choice; the missing text alone tells the
        // list of the cancellation.
        result.choice = combo->GetChosenPosition();
    } else if (auto* edit = qobject_cast<CInPlaceEdit*>(editor)) {
        if (!edit->IsCancelled()) {
            result.text = edit->text();
        }
    }
    m_list->EndEdit(result);
}

void TreeListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& /*option*/,
                                            const QModelIndex& index) const {
    editor->setGeometry(m_list->GetEditorRect(index.row(), index.column()));
    auto* edit = qobject_cast<CInPlaceEdit*>(editor);
    // The fit has to follow setGeometry, which would otherwise put the editor back to the plain
    // cell rectangle.
    if (edit && edit->isModified()) {
        edit->FitToText();
    }
}

QSize TreeListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_list->GetRowHeight());
}

// The base class would commit or close on Enter, Tab, Escape and loss of focus by itself, ending
// the edit a second time beside EditEnded.
bool TreeListDelegate::eventFilter(QObject* /*watched*/, QEvent* /*event*/) {
    return false;
}

void TreeListDelegate::OnEditorEnded(QWidget* editor) {
    // A cancelled edit still reports, without text; the list drops such a result.
    emit commitData(editor);
    // Closing comes second, because the commit still has to read the editor's text.
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
