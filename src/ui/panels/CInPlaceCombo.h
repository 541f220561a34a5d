#pragma once
// The drop-down choice list a CTreeListCtrl opens over a CELL_CHOICE cell. Like CInPlaceEdit it
// ends the edit by losing the focus; closing the drop-down gives the focus back to the list.

#include <QComboBox>

class CInPlaceCombo : public QComboBox {
    Q_OBJECT

public:
    // Entries in order; each remembers its position in the cell's choice list.
    CInPlaceCombo(QWidget* clientArea, QWidget* list, const QStringList& entries);

    // Selects the first entry that begins with the cell's text (case ignored), or none; only the
    // first call counts.
    void Start(const QString& cellText);
    bool IsCancelled() const { return m_bCancel; }
    // Position of the selected entry in the choice list, -1 with none selected.
    int GetChosenPosition() const;

    // Ends the edit now, as losing the focus would: it reports once.
    void FinishEdit();

signals:
    void EditEnded(QWidget* editor);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Cancel();
    void ReturnFocusToList();

    QWidget* m_pList;
    bool m_bStarted = false;
    bool m_bCancel = false;
    bool m_bEnded = false;
};
