#pragma once
// A patient's data window: a fixed-size child of the main frame holding the Personal
// Data page on a one-page sheet. It is the patient's first window; closing it closes
// the patient with all its windows, through the document manager.

#include <QMdiSubWindow>

class CInfoBar;
class CPacientDoc;
class CPersonalDataPage;
class QTabWidget;

class CDataFrame final : public QMdiSubWindow {
    Q_OBJECT

public:
    CDataFrame(CPacientDoc& doc, CInfoBar* infoBar, QWidget* parent = nullptr);

    CPersonalDataPage* Page() const { return m_pPage; }
    QTabWidget* Sheet() const { return m_pSheet; }
    // "Pacient : <title>  -  Personal Information".
    void UpdateCaption(const CPacientDoc& doc);

signals:
    // The user asked to close the window: the whole patient closes, if it may.
    void CloseRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QTabWidget* m_pSheet;
    CPersonalDataPage* m_pPage;
};
