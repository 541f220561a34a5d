#include "panels/CInPlaceCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {
// The drop-down shows ten entries under the cell: eleven row heights with the cell itself.
constexpr int kVisibleEntries = 10;
} // namespace

CInPlaceCombo::CInPlaceCombo(QWidget* clientArea, QWidget* list, const QStringList& entries)
    : QComboBox(clientArea), m_pList(list) {
    setFont(list->font());
    setEditable(false);
    setMaxVisibleItems(kVisibleEntries);
    for (int position = 0; position < entries.size(); ++position) {
        addItem(entries[position], position);
    }
    // Entries wider than the drop-down scroll sideways instead of being cut.
    view()->setTextElideMode(Qt::ElideNone);
    view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view()->installEventFilter(this);
    // The drop-down's own window: however it closes, the edit is over.
    view()->window()->installEventFilter(this);
}

void CInPlaceCombo::Start(const QString& cellText) {
    if (m_bStarted) {
        return;
    }
    m_bStarted = true;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(cellText, Qt::CaseInsensitive)) {
            setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(-1);
}

int CInPlaceCombo::GetChosenPosition() const {
    return currentIndex() < 0 ? -1 : itemData(currentIndex()).toInt();
}

bool CInPlaceCombo::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QComboBox::event(event);
}

void CInPlaceCombo::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        Cancel();
        m_pList->setFocus(Qt::OtherFocusReason);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_pList->setFocus(Qt::OtherFocusReason);
        return;
    default:
        QComboBox::keyPressEvent(event);
    }
}

void CInPlaceCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Opening the drop-down moves the keyboard into it; the edit goes on.
    if (event->reason() == Qt::PopupFocusReason || QApplication::activePopupWidget() || m_bEnded) {
        return;
    }
    FinishEdit();
}

void CInPlaceCombo::FinishEdit() {
    if (m_bEnded) {
        return;
    }
    m_bEnded = true;
    emit EditEnded(this);
}

bool CInPlaceCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Cancel();
        hidePopup();
        return true;
    }
    if (watched == view()->window() && event->type() == QEvent::Hide) {
        ReturnFocusToList();
    }
    return QComboBox::eventFilter(watched, event);
}

void CInPlaceCombo::Cancel() {
    m_bCancel = true;
}

void CInPlaceCombo::ReturnFocusToList() {
    // Queued: a click or Enter in the drop-down selects its entry only after the drop-down hid.
    QPointer<CInPlaceCombo> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && !self->m_bEnded) {
                self->m_pList->setFocus(Qt::OtherFocusReason);
            }
        },
        Qt::QueuedConnection);
}
