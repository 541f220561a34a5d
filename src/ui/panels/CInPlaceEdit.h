#pragma once
// The one-line text editor a CTreeListCtrl opens over a cell. It ends the edit by losing the
// focus: Enter gives the focus back to the list (the text is kept), Escape does the same after
// marking the edit cancelled.

#include <QLineEdit>

class CInPlaceEdit : public QLineEdit {
    Q_OBJECT

public:
    // The editor is a child of the list's client area; `list` takes the focus back.
    CInPlaceEdit(QWidget* clientArea, QWidget* list);

    // The cell's text, the caret at its start, nothing selected; only the first call counts, so
    // that a row rewritten while the editor is open does not undo what the user typed.
    void Start(const QString& cellText);
    bool IsCancelled() const { return m_bCancel; }
    // Widens the editor so that the text typed so far fits, up to the client area's right edge.
    void FitToText();

    // Ends the edit now, as losing the focus would: it reports once.
    void FinishEdit();

signals:
    // The editor lost the focus; it reports once.
    void EditEnded(QWidget* editor);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QWidget* m_pList;
    bool m_bStarted = false;
    bool m_bCancel = false;
    bool m_bEnded = false;
};

// Keys an in-place editor keeps from the application's shortcuts: Enter, Escape, Delete and any
// key with Ctrl.
bool IsEditorKey(int key, Qt::KeyboardModifiers modifiers);
