#include "CDataFrame.h"

#include "CPersonalDataPage.h"
#include "UntrustedText.h"
#include "document/CPacientDoc.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Asks for the whole page: a window this small on its own scrolls it where the workspace
// is smaller.
class WholePageScroll final : public QScrollArea {
public:
    QSize sizeHint() const override {
        return widget() != nullptr ? widget()->sizeHint() : QScrollArea::sizeHint();
    }
};

} // namespace

CDataFrame::CDataFrame(CPacientDoc& doc, CInfoBar* infoBar, QWidget* parent)
    : QMdiSubWindow(parent) {
    setObjectName(QStringLiteral("DataWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A thin border, no maximise: the window keeps the size of its page.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("DataView"));
    m_pSheet = new QTabWidget(view);
    m_pPage = new CPersonalDataPage(doc, infoBar, m_pSheet);
    m_pSheet->addTab(m_pPage, QStringLiteral("Personal Data"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pSheet);
    auto* scroll = new WholePageScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(view);
    setWidget(scroll);
    for (QAction* action : systemMenu()->actions()) {
        // Only what a fixed window can do is left.
        if (action->text().contains(QStringLiteral("Max")) ||
            action->text().contains(QStringLiteral("Size")) ||
            action->text().contains(QStringLiteral("Stay on Top"))) {
            action->setVisible(false);
        }
    }
    adjustSize();
    m_wholeSize = sizeHint();
    setFixedSize(m_wholeSize);
    UpdateCaption(doc);
}

void CDataFrame::FitInto(QSize workspace) {
    setFixedSize(m_wholeSize.boundedTo(workspace));
}

void CDataFrame::UpdateCaption(const CPacientDoc& doc) {
    setWindowTitle(TitleText(QStringLiteral("Pacient : ") + FromFileName(doc.Title()) +
                             QStringLiteral("  -  Personal Information")));
}

void CDataFrame::closeEvent(QCloseEvent* event) {
    // The manager decides, and takes the window down with the patient.
    event->ignore();
    emit CloseRequested();
}

void CDataFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && isMaximized()) {
        setWindowState(windowState() & ~Qt::WindowMaximized);
    }
    QMdiSubWindow::changeEvent(event);
}
