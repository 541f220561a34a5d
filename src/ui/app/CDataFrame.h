#pragma once
// A patient's data window: a fixed-size child of the main frame holding the Personal
// Data page on a one-page sheet, as large as the page or, in a smaller workspace, as the
// workspace, the page scrolling in it. It is the patient's first window; closing it closes
// the patient with all its windows, through the document manager.

#include <QMdiSubWindow>
#include <QSize>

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
    // The window as large as the whole page, or as the workspace where that is smaller.
    void FitInto(QSize workspace);
    QSize WholeSize() const { return m_wholeSize; }

signals:
    // The user asked to close the window: the whole patient closes, if it may.
    void CloseRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QTabWidget* m_pSheet;
    CPersonalDataPage* m_pPage;
    QSize m_wholeSize;
};
