/*
 * Gives a tree list its icons, its indent and its focus colour, and can blank the value column of
 * every node, whether or not the node has a row at the moment.
 */
#include "panels/InfoBarList.h"

#include "panels/InfoBarIcons.h"

#include "document/CPacientDoc.h"

InfoBarList::InfoBarList(QWidget* parent) : CTreeListCtrl(parent) {
    SetImageList(&InfoBarIcons());
    SetIndent(infobar_icon::Size, infobar_icon::Size);
}

int InfoBarList::GetItemImage(const CTreeListNode& node) const {
    const int image = node.GetItem().GetImage();
    return image == -1 ? infobar_icon::Lungs : image;
}

QColor InfoBarList::GetFocusCellColor() const {
    return QColor(192, 128, 0);
}

bool InfoBarList::CanDeleteByKey(CTreeListNode& /*node*/, int /*row*/) {
    return false;
}

void InfoBarList::MarkModified() {
    m_pDocument->SetModifiedFlag(true);
    emit DocumentModified(m_pDocument);
}

void InfoBarList::ClearValues() {
    for (const auto& root : GetRoots()) {
        for (CTreeListNode* node = root.get(); node != nullptr;) {
            node->GetItem().SetText(1, QString());
            node->GetItem().SetEmphasized(false);
            // A negative row means the node is not showing, so clearing its record is enough; a
            // shown row keeps its own copy of the text.
            if (const int row = RowOf(node); row >= 0) {
                SetItemText(row, 1, QString());
            }
            // Getting the same node back marks the end of this root's subtree.
            CTreeListNode* next = NextInSubtree(root.get(), node);
            node = next == node ? nullptr : next;
        }
    }
    viewport()->update();
}
