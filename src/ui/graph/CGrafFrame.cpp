#include "CGrafFrame.h"

#include "document/CPacientDoc.h"
#include "graph/CGrafView.h"
#include "graph/CInputView.h"
#include "graph/PlotLock.h"
#include "plot/PlotQuantity.h"
#include "run/CQuorvanThread.h"
#include "run/GraphLink.h"

#include <QCloseEvent>
#include <QScrollArea>
#include <QSplitter>

#include <algorithm>

namespace {

constexpr int kFrameWidth = 805;
constexpr int kFrameHeight = 560;
constexpr int kFormHeight = 120;

QString Label(uint32_t type) {
    PlotQuantity quantity{};
    GetPlotQuantity(type, quantity);
    return QString::fromLatin1(quantity.label);
}

} // namespace

CGrafFrame::CGrafFrame(CPacientDoc& doc, bool blackBackground, DocumentInfoBar* infoBar,
                       QWidget* parent)
    : QMdiSubWindow(parent), m_pDocument(&doc), m_pThread(doc.Thread()), m_pInfoBar(infoBar),
      m_pSplitter(new QSplitter(Qt::Vertical)), m_pForm(new CInputView), m_pView(new CGrafView) {
    m_pView->SetBlackBackground(blackBackground);
    connect(m_pView, &CGrafView::PointerValues, m_pForm, &CInputView::SetValues);
    connect(m_pView, &CGrafView::Zoomed, m_pForm, &CInputView::SetAxes);
    connect(m_pView, &CGrafView::FocusEntered, this, &CGrafFrame::ShowInInfoBar);
    connect(m_pForm, &CInputView::RemapRequested, m_pView, &CGrafView::Remap);
    connect(m_pForm, &CInputView::FitRequested, m_pView, &CGrafView::FitToCurves);
    setAttribute(Qt::WA_DeleteOnClose);
    // The form scrolls, its buttons in reach, where the window is smaller than it.
    auto* formScroll = new QScrollArea;
    formScroll->setFrameShape(QFrame::NoFrame);
    formScroll->setWidgetResizable(true);
    formScroll->setWidget(m_pForm);
    // Its scroll bars set no floor: in a small window the plot comes first.
    formScroll->setMinimumHeight(1);
    m_pSplitter->addWidget(formScroll);
    m_pSplitter->addWidget(m_pView);
    m_pSplitter->setChildrenCollapsible(false);
    m_pSplitter->setStretchFactor(0, 0);
    m_pSplitter->setStretchFactor(1, 1);
    // The form's pane as tall as the form at this font, so that it shows whole.
    m_formHeight = std::max(kFormHeight, m_pForm->minimumHeight());
    m_pSplitter->setSizes({m_formHeight, kFrameHeight - m_formHeight});
    setWidget(m_pSplitter);
    resize(kFrameWidth, kFrameHeight);
    m_pView->setFocus(Qt::OtherFocusReason);
    doc.AddView(*this);
    connect(this, &QMdiSubWindow::aboutToActivate, this, &CGrafFrame::ShowInInfoBar);
}

void CGrafFrame::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    // A window made small (tiled, on a small screen) keeps most of its room for the plot:
    // the form scrolls in a third of it. A split the user has set stays while the plot
    // keeps half of the window.
    const QList<int> sizes = m_pSplitter->sizes();
    if (sizes.size() != 2) {
        return;
    }
    const int total = sizes[0] + sizes[1];
    if (total > 0 && sizes[1] < total / 2) {
        const int form = std::min(m_formHeight, total / 3);
        m_pSplitter->setSizes({form, total - form});
    }
}

CGrafFrame::~CGrafFrame() {
    Release();
    // The panes go before the plot they point to; an editor still open in the curve list
    // ends while they go.
    delete m_pSplitter;
}

void CGrafFrame::Attach() {
    m_pForm->Attach(m_plot, m_pThread);
    m_pView->Attach(m_plot, m_pThread);
}

void CGrafFrame::Register() {
    if (m_pThread != nullptr && !m_bReleased && m_plot.link == nullptr) {
        m_pThread->RegisterGraph(m_plot, m_pView->Target());
    }
}

std::unique_lock<GraphLock> CGrafFrame::LockPlot() const {
    return ::LockPlot(m_plot);
}

void CGrafFrame::Release() {
    if (m_bReleased) {
        return;
    }
    m_bReleased = true;
    if (m_plot.link != nullptr) {
        // From here on the worker may free the link at any time.
        m_plot.link->MarkRemoved();
        m_plot.link = nullptr;
    }
    if (m_pDocument != nullptr) {
        m_pDocument->RemoveView(*this);
        m_pDocument = nullptr;
    }
    m_pThread = nullptr;
}

void CGrafFrame::UpdateTitle() {
    if (m_pDocument == nullptr) {
        return;
    }
    setWindowTitle(QStringLiteral("Pacient : ") + QString::fromStdString(m_pDocument->Title()) +
                   QStringLiteral("  -  Graph x : ") + Label(m_plot.xType) +
                   QStringLiteral(" , y : ") + Label(m_plot.yType));
}

void CGrafFrame::ShowInInfoBar() {
    if (m_pInfoBar != nullptr && m_pDocument != nullptr) {
        m_pInfoBar->SetDocument(m_pDocument);
    }
}

void CGrafFrame::closeEvent(QCloseEvent* event) {
    // At once, not when the deferred delete comes: the document may be waiting for its
    // worker by then.
    Release();
    QMdiSubWindow::closeEvent(event);
}

std::vector<CGrafFrame*> GraphFramesOf(const CPacientDoc& doc) {
    std::vector<CGrafFrame*> frames;
    for (DocumentView* view : doc.Views()) {
        if (auto* frame = dynamic_cast<CGrafFrame*>(view)) {
            frames.push_back(frame);
        }
    }
    return frames;
}
