#include "CGrafFrame.h"

#include "document/CPacientDoc.h"
#include "graph/CGrafView.h"
#include "graph/CInputView.h"
#include "graph/PlotLock.h"
#include "plot/PlotGeometry.h"
#include "plot/PlotQuantity.h"
#include "run/CQuorvanThread.h"
#include "run/graph/GraphLink.h"

#include <QCloseEvent>
#include <QScrollArea>
#include <QSplitter>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

constexpr int kFrameWidth = 805;
constexpr int kFrameHeight = 560;
constexpr int kFormHeight = 120;
const QSize kUsablePlot(320, 200);

// Tells of each new size once its panes have theirs.
class PaneSplitter final : public QSplitter {
public:
    explicit PaneSplitter(std::function<void()> resized)
        : QSplitter(Qt::Vertical), m_resized(std::move(resized)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QSplitter::resizeEvent(event);
        m_resized();
    }

private:
    std::function<void()> m_resized;
};

QString Label(uint32_t type) {
    PlotQuantity quantity{};
    GetPlotQuantity(type, quantity);
    return QString::fromLatin1(quantity.label);
}

} // namespace

CGrafFrame::CGrafFrame(CPacientDoc& doc, bool blackBackground, DocumentInfoBar* infoBar,
                       QWidget* parent)
    : QMdiSubWindow(parent), m_pDocument(&doc), m_pThread(doc.Thread()), m_pInfoBar(infoBar),
      m_pSplitter(new PaneSplitter([this] { KeepPlotUsable(); })), m_pForm(new CInputView),
      m_pView(new CGrafView) {
    m_pView->SetBlackBackground(blackBackground);
    connect(m_pView, &CGrafView::PointerValues, m_pForm, &CInputView::SetValues);
    connect(m_pView, &CGrafView::Zoomed, m_pForm, &CInputView::SetAxes);
    connect(m_pView, &CGrafView::FocusEntered, this, &CGrafFrame::ShowInInfoBar);
    connect(m_pForm, &CInputView::RemapRequested, m_pView, &CGrafView::Remap);
    connect(m_pForm, &CInputView::FitRequested, m_pView, &CGrafView::FitToCurves);
    connect(m_pForm, &CInputView::RangesSet, m_pView, &CGrafView::ForgetChosenRanges);
    connect(m_pForm, &CInputView::CollapsedChanged, this, &CGrafFrame::FitFormPane);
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
    m_formHeight = std::max(kFormHeight, m_pForm->sizeHint().height());
    m_pSplitter->setSizes({m_formHeight, kFrameHeight - m_formHeight});
    setWidget(m_pSplitter);
    resize(kFrameWidth, kFrameHeight);
    m_pView->setFocus(Qt::OtherFocusReason);
    doc.AddView(*this);
    connect(this, &QMdiSubWindow::aboutToActivate, this, &CGrafFrame::ShowInInfoBar);
}

QSize CGrafFrame::UsableViewSize() {
    // The plot area's margins are the same at every size the plot has room in.
    const PixelRect r = PlotRectForClient(1000, 1000);
    return kUsablePlot + QSize(1000 - (r.right - r.left), 1000 - (r.bottom - r.top));
}

QSize CGrafFrame::UsableSize() const {
    // The title bar and borders: what the window asks for beyond its panes.
    const QSize decoration =
        (QMdiSubWindow::sizeHint() - m_pSplitter->sizeHint()).expandedTo(QSize(0, 0));
    const QSize view = UsableViewSize();
    return decoration + QSize(view.width(),
                              view.height() + m_pSplitter->handleWidth() + m_pForm->FoldedHeight());
}

int CGrafFrame::FormPaneHeight() const {
    return m_pForm->Collapsed() ? m_pForm->sizeHint().height() : m_formHeight;
}

void CGrafFrame::FitFormPane() {
    const QList<int> sizes = m_pSplitter->sizes();
    const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : 0;
    if (total <= 0) {
        // Not laid out yet: the pane takes its height when the window is.
        m_pSplitter->setSizes({FormPaneHeight(), kFrameHeight});
        return;
    }
    const int form = std::min(FormPaneHeight(), total / 2);
    m_pSplitter->setSizes({form, total - form});
}

void CGrafFrame::KeepPlotUsable() {
    // A window made small (tiled, on a small screen) keeps most of its room for the plot:
    // the form scrolls in a third of it. A split the user has set stays while the plot
    // keeps half of the window.
    const QList<int> sizes = m_pSplitter->sizes();
    if (sizes.size() != 2) {
        return;
    }
    const int total = sizes[0] + sizes[1];
    const int usableView = UsableViewSize().height();
    if (total > 0 && (sizes[1] < total / 2 || sizes[1] < usableView)) {
        // Less than a third where that would leave the plot smaller than it is of use, down
        // to the form's top row with its fold button.
        const int form = std::min(
            {FormPaneHeight(), total / 3, std::max(m_pForm->FoldedHeight(), total - usableView)});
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
    m_pView->SetPatientName(QString::fromStdString(m_pDocument->Title()));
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
