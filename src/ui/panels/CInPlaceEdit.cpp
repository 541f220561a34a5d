/*
 * Takes the text a user types over one cell. Start fills the editor once, each typed change widens
 * it, and Enter and Escape both finish by moving the focus to the list. The focus loss that
 * follows runs FinishEdit, which emits EditEnded, so m_bCancel has to be set before the focus
 * moves for a receiver to see it.
 */
#include "panels/CInPlaceEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// Pixels the line edit keeps free on each side of its text inside the frame.
constexpr int kInnerMargin = 2;
// Room after the text so that the caret stays clear of the right edge.
constexpr int kTextSlack = 5;
} // namespace

bool IsEditorKey(int key, Qt::KeyboardModifiers modifiers) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
           key == Qt::Key_Delete || (modifiers & Qt::ControlModifier);
}

CInPlaceEdit::CInPlaceEdit(QWidget* clientArea, QWidget* list)
    : QLineEdit(clientArea), m_pList(list) {
    setFont(list->font());
    connect(this, &QLineEdit::textEdited, this, &CInPlaceEdit::FitToText);
}

void CInPlaceEdit::Start(const QString& cellText) {
    if (m_bStarted) {
        return;
    }
    m_bStarted = true;
    // setText does not emit textEdited, so the starting text does not widen the editor.
    setText(cellText);
    setCursorPosition(0);
    deselect();
}

// Grows the editor but never shrinks it. At x 100 with 150 pixels needed and a client area 220
// wide, the right edge stops at 220 and the width becomes 120.
void CInPlaceEdit::FitToText() {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect textArea = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int frame = width() - textArea.width() + 2 * kInnerMargin;
    const int needed = fontMetrics().horizontalAdvance(text()) + kTextSlack + frame;
    if (width() >= needed) {
        return;
    }
    const int clientRight = parentWidget() ? parentWidget()->width() : x() + needed;
    const int right = std::min(x() + needed, clientRight);
    if (right > x() + width()) {
        resize(right - x(), height());
    }
}

bool CInPlaceEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsEditorKey(key->key(), key->modifiers())) {
            // Accepting the override makes Qt send the key here as a key press instead of firing a
            // shortcut.
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        m_bCancel = true;
        m_pList->setFocus(Qt::OtherFocusReason);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_pList->setFocus(Qt::OtherFocusReason);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A context menu takes the keyboard only for a moment; the edit goes on.
    if (event->reason() == Qt::PopupFocusReason || QApplication::activePopupWidget() || m_bEnded) {
        return;
    }
    FinishEdit();
}

void CInPlaceEdit::FinishEdit() {
    if (m_bEnded) {
        return;
    }
    // Set before the signal, so a focus loss while receivers run cannot report again.
    m_bEnded = true;
    emit EditEnded(this);
}
