/*
 * Gives a list of the bar its icons, indent and focus colour, refuses row deletion by key, and
 * reports edits to the patient.
 */
#include "panels/CInfoBarList.h"

#include "panels/InfoBarIcons.h"

#include "document/CPacientDoc.h"

CInfoBarList::CInfoBarList(QWidget* parent) : CTreeListCtrl(parent) {
    SetImageList(&InfoBarIcons());
    SetIndent(infobar_icon::Size, infobar_icon::Size);
}

int CInfoBarList::GetItemImage(const CTreeListNode& node) const {
    const int image = node.GetItem().GetImage();
    return image == -1 ? infobar_icon::Lungs : image;
}

QColor CInfoBarList::GetFocusCellColor() const {
    return QColor(192, 128, 0);
}

bool CInfoBarList::CanDeleteByKey(CTreeListNode& /*node*/, int /*row*/) {
    return false;
}

// Needs a patient set. The flag goes first, so receivers of the signal already find it modified.
void CInfoBarList::MarkModified() {
    m_pDocument->SetModifiedFlag(true);
    emit DocumentModified(m_pDocument);
}
