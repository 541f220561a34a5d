/*
 * Beeps at and drops input with characters outside Latin-1, and leaves the rest to QPlainTextEdit.
 */
#include "Latin1TextEdit.h"

#include "PersonalText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>

void Latin1TextEdit::keyPressEvent(QKeyEvent* event) {
    // Keys without text, such as the arrows, pass through.
    if (!event->text().isEmpty() && !IsLatin1(event->text())) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void Latin1TextEdit::insertFromMimeData(const QMimeData* source) {
    // One unsuitable character refuses the whole paste.
    if (source->hasText() && !IsLatin1(source->text())) {
        QApplication::beep();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
