#pragma once
// A several-line edit that takes only what a patient file can hold: characters without a
// Latin-1 byte are refused as they are typed or pasted, Enter starts a new line.

#include <QPlainTextEdit>

class Latin1TextEdit final : public QPlainTextEdit {
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};
