#pragma once
// A graph window: an MDI child holding the settings form above the drawing surface, and
// owning the plot the document's worker samples for it. The form and the view talk to
// each other and to the window by signals, connected once where the window builds them.
// The window lets go of its worker's link exactly once, before the plot goes: when it is
// closed, when it is destroyed, or when its document is closed, whichever comes first;
// from then on it shows what it has and waits to be deleted.

#include "document/DocumentView.h"
#include "plot/GraphPlot.h"
#include "run/graph/GraphLock.h"

#include <QMdiSubWindow>

#include <mutex>
#include <vector>

class CGrafView;
class CInputView;
class CPacientDoc;
class CQuorvanThread;
class QSplitter;

class CGrafFrame final : public QMdiSubWindow, public DocumentView {
    Q_OBJECT

public:
    // The view draws on a black or white background for the life of the window.
    CGrafFrame(CPacientDoc& doc, bool blackBackground, DocumentInfoBar* infoBar,
               QWidget* parent = nullptr);
    ~CGrafFrame() override;

    GraphPlot& Plot() { return m_plot; }
    // Null once the window has let go of its document.
    CPacientDoc* Document() const { return m_pDocument; }
    CQuorvanThread* Thread() const { return m_pThread; }
    CInputView* Form() const { return m_pForm; }
    CGrafView* View() const { return m_pView; }
    QSplitter* Splitter() const { return m_pSplitter; }

    // The form and the view take up the plot once its types and ranges are set: the form
    // its fields and curve list, the view its colours and plot area.
    void Attach();
    // Hands the plot, its types, ranges and plot area set, to the document's worker.
    void Register();
    // The link while the worker serves it; null before Register and after Release.
    GraphLink* LiveLink() const { return m_bReleased ? nullptr : m_plot.link; }
    // The plot's lock while the worker serves it; before and after that no other thread
    // reads the plot, and the lock is empty.
    std::unique_lock<GraphLock> LockPlot() const;
    // Flags the link removed and lets go of the document and its worker; once only.
    void Release();
    bool IsReleased() const { return m_bReleased; }

    // The smallest window whose plot is 320 x 200 with the form folded to its top row.
    QSize UsableSize() const;
    // The view whose plot is 320 x 200.
    static QSize UsableViewSize();

    // "Pacient : <title>  -  Graph x : <label> , y : <label>", from the document's title.
    void UpdateTitle();
    // Shows the document in the info bar.
    void ShowInInfoBar();

    // DocumentView.
    DocumentInfoBar* FrameInfoBar() override { return m_pInfoBar; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The form's pane as tall as the form shows, folded or not, within half the window.
    void FitFormPane();
    int FormPaneHeight() const;
    // On every new size of the panes: the plot keeps most of the room (see there).
    void KeepPlotUsable();

    GraphPlot m_plot;
    CPacientDoc* m_pDocument;
    CQuorvanThread* m_pThread;
    DocumentInfoBar* m_pInfoBar;
    QSplitter* m_pSplitter;
    // The form's pane at the default size: the whole form at this font.
    int m_formHeight = 0;
    CInputView* m_pForm;
    CGrafView* m_pView;
    bool m_bReleased = false;
};

// The graph windows of a document, first the one opened first.
std::vector<CGrafFrame*> GraphFramesOf(const CPacientDoc& doc);
