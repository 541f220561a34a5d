#include "panels/CInfoBar.h"

#include "panels/CInfoListCtrl.h"
#include "panels/CParamListCtrl.h"

#include "document/CPacientDoc.h"
#include "model/CHeartChamber.h"
#include "panels/ShortenText.h"
#include "run/CQuorvanThread.h"
#include "run/CycleFinite.h"
#include "study/CycleWarnings.h"
#include "study/RunHazards.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>

namespace {

constexpr int kParametersTab = 0;
constexpr int kInfoTab = 1;
// The names' column gives its width to the values down to this.
constexpr int kLeastNameWidth = 120;

// The bar's client area. It lays out its children itself; its size hint gives a docked bar
// room for both columns of the lists.
class InfoBarClient final : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return QSize(340, 600); }
};

} // namespace

CInfoBar::CInfoBar(QWidget* parent)
    : QDockWidget(QStringLiteral("Info Bar"), parent),
      m_cycleTarget(*this, {WM_CYCLE_INDICES, WM_CYCLE_VOLUMES}) {
    // The workers name why a run stopped being finite as the batch runner does.
    SetNotFiniteCauseFinder([](const PatientModel& patient) {
        return NonFiniteCause(patient, FindRunHazards(patient, patient.Model.Dt));
    });
    setObjectName(QLatin1String(kObjectName));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);

    m_pClient = new InfoBarClient(this);
    m_pClient->installEventFilter(this);
    setWidget(m_pClient);

    m_pTabs = new QTabBar(m_pClient);
    m_pTabs->addTab(QStringLiteral("Parameters"));
    m_pTabs->addTab(QStringLiteral("Quorvan Info"));
    m_pTabs->setExpanding(false);
    m_pTabs->setDrawBase(true);

    m_pParamList = new CParamListCtrl(m_pClient);
    m_pInfoList = new CInfoListCtrl(m_pClient);
    m_pParamList->hide();
    m_pInfoList->hide();

    m_pRefreshVolumes = new QPushButton(QStringLiteral("Refresh Volumes"), m_pClient);
    m_pRefreshParameters = new QPushButton(QStringLiteral("Refresh Parameters"), m_pClient);
    m_pRestoreInitValues = new QCheckBox(QStringLiteral("Restore Init Values"), m_pClient);
    m_pRefreshVolumes->setGeometry(QRect(QPoint(10, 30), QPoint(160, 50)));
    m_pRefreshParameters->setGeometry(QRect(QPoint(10, 30), QPoint(160, 50)));
    m_pRefreshVolumes->hide();
    m_pRefreshParameters->hide();
    m_pRestoreInitValues->hide();
    m_pRefreshVolumes->setEnabled(false);

    m_pParamList->BuildParameterTree();
    m_pInfoList->BuildInfoTree();

    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_pTabs, m_pRefreshVolumes, m_pRefreshParameters, m_pRestoreInitValues}) {
        control->setFont(font);
    }
    // The box's text is wider than its place in some fonts: it grows to fit, never shrinks.
    m_pRestoreInitValues->setGeometry(
        QRect(QPoint(180, 30),
              QPoint(std::max(300, 180 + m_pRestoreInitValues->sizeHint().width()), 50)));

    // A Name column dragged wider or narrower gives the Value column the rest of the bar:
    // the rest of the list's viewport, with or without its vertical scroll bar, so that no
    // horizontal one is needed.
    const std::array<CTreeListCtrl*, 2> lists{m_pParamList, m_pInfoList};
    for (size_t i = 0; i < lists.size(); ++i) {
        lists[i]->header()->setStretchLastSection(true);
        m_wantedNames[i] = lists[i]->header()->sectionSize(0);
        connect(lists[i]->header(), &QHeaderView::sectionResized, this,
                [this, i](int section, int, int size) {
                    if (section == 0 && !m_bLayingOut) {
                        m_wantedNames[i] = size;
                        LayOut();
                    }
                });
    }
    connect(m_pTabs, &QTabBar::currentChanged, this, &CInfoBar::ShowTab);
    connect(m_pRefreshParameters, &QPushButton::clicked, this, &CInfoBar::OnRefreshParameters);
    connect(m_pParamList, &CParamListCtrl::PendingEditsChanged, this,
            &CInfoBar::PendingEditsChanged);
    connect(m_pRefreshVolumes, &QPushButton::clicked, this, &CInfoBar::OnRefreshVolumes);
    connect(m_pParamList, &CParamListCtrl::DocumentModified, this, &CInfoBar::DocumentModified);
    connect(m_pParamList, &CParamListCtrl::EditRefused, this,
            [this](const QString& why) { emit EditRefused(m_pDocument, why); });
    connect(m_pInfoList, &CInfoListCtrl::DocumentModified, this, &CInfoBar::DocumentModified);

    // Tab "Parameters" is where the bar starts.
    m_pShownList = m_pParamList;
    m_pParamList->show();
    m_pRestoreInitValues->show();
    m_pRefreshParameters->show();
    // Wide enough for the lists' names and a value of a dozen characters beside them, on a
    // screen with room for that beside a patient's windows.
    const int names =
        std::max(m_pParamList->header()->sectionSize(0), m_pInfoList->header()->sectionSize(0));
    int widest = names + fontMetrics().averageCharWidth() * 12 + 30;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        widest = std::min(widest, screen->availableGeometry().width() / 3);
    }
    setMinimumWidth(std::max(200, widest));
}

CInfoBar::~CInfoBar() = default;

void CInfoBar::SetDocument(CPacientDoc* doc) {
    if (doc == m_pDocument) {
        return;
    }
    // What an open editor holds belongs to the patient it was opened for.
    CommitOpenEditors();
    m_pDocument = doc;
    // The remembered count belongs to the previous patient's model; compared with another model's
    // count it would report an apply that nobody asked for.
    m_appliedCountAsked = -1;
    m_pParamList->SetDocument(doc);
    m_pInfoList->SetDocument(doc);
    if (doc != nullptr) {
        m_pParamList->RefreshValues();
        m_pInfoList->UpdateVolumeRows();
        m_pInfoList->UpdateIndexRows();
        if (const CQuorvanThread* thread = doc->Thread()) {
            // The names of volumes below zero are dropped here: switching patients raises no
            // warning, only a cycle message does.
            m_pInfoList->UpdateMeasuredRows(thread->LastMeasured());
        }
    } else {
        // A closed patient's values are not left behind as if they were someone's.
        m_pParamList->ClearValues();
        m_pInfoList->ClearValues();
    }
    UpdateRefreshVolumes();
}

void CInfoBar::EnableRefreshVolumes(bool enabled) {
    m_pRefreshVolumes->setEnabled(enabled);
}

void CInfoBar::RunningStateChanged(const CPacientDoc* doc) {
    if (doc == m_pDocument) {
        UpdateRefreshVolumes();
    }
}

void CInfoBar::UpdateRefreshVolumes() {
    const CQuorvanThread* thread = m_pDocument != nullptr ? m_pDocument->Thread() : nullptr;
    // The button is off without a patient and during a run; a patient with no thread yet counts as
    // not running.
    EnableRefreshVolumes(m_pDocument != nullptr && (thread == nullptr || !thread->IsRunning()));
}

void CInfoBar::CommitOpenEditors() {
    m_pParamList->CommitEditor();
    m_pInfoList->CommitEditor();
}

// Swaps the visible list and the controls that go with it. Any tab other than kInfoTab leads to
// the parameter list.
void CInfoBar::ShowTab(int tab) {
    QWidget* list = tab == kInfoTab ? static_cast<QWidget*>(m_pInfoList) : m_pParamList;
    if (list == m_pShownList) {
        return;
    }
    m_pShownList->hide();
    m_pShownList = list;
    list->show();
    list->setFocus(Qt::TabFocusReason);
    const bool parameters = tab == kParametersTab;
    m_pRestoreInitValues->setVisible(parameters);
    m_pRefreshParameters->setVisible(parameters);
    m_pRefreshVolumes->setVisible(!parameters);
}

void CInfoBar::LayOut() {
    const int cx = m_pClient->width();
    const int cy = m_pClient->height();
    m_pTabs->setGeometry(5, 0, std::max(0, cx - 10), 25);
    m_bLayingOut = true;
    const std::array<CTreeListCtrl*, 2> lists{m_pParamList, m_pInfoList};
    for (size_t i = 0; i < lists.size(); ++i) {
        CTreeListCtrl* list = lists[i];
        list->setGeometry(5, 55, std::max(0, cx - 10), std::max(0, cy - 60));
        // A value shows whole: the widest a number of six digits or a volume with its share
        // gets, with the cell's margin and a choice cell's drop-down button, is taken from
        // the names' column where the bar is narrower than both.
        const QFontMetrics metrics = list->fontMetrics();
        const int valueWidth =
            std::max(metrics.horizontalAdvance(QStringLiteral("-0.000123457")),
                     metrics.horizontalAdvance(QStringLiteral("0.0000 ... [00.00%]"))) +
            kCellTextMargin + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        QHeaderView* header = list->header();
        const int names = std::clamp(cx - 15 - valueWidth,
                                     std::min(kLeastNameWidth, m_wantedNames[i]), m_wantedNames[i]);
        header->resizeSection(0, names);
    }
    m_bLayingOut = false;
}

void CInfoBar::SetInfoNameWidth(int width) {
    m_wantedNames[1] = width;
    LayOut();
}

void CInfoBar::OnRefreshParameters() {
    if (m_pDocument == nullptr) {
        return;
    }
    // Read before the request: an apply that came between the two would otherwise already be in
    // the count and never be noticed.
    m_appliedCountAsked = m_pDocument->Model().AppliedCount();
    m_pDocument->Patient().RequestApplyEdits(m_pRestoreInitValues->isChecked());
}

void CInfoBar::CheckCycle() {
    if (m_pDocument == nullptr) {
        return;
    }
    const CCirculationModel& model = m_pDocument->Model();
    if (m_appliedCountAsked >= 0 && model.AppliedCount() != m_appliedCountAsked) {
        m_appliedCountAsked = -1;
        emit ParametersApplied(m_pDocument, model.LastAppliedAt());
    }
    if (CQuorvanThread* thread = m_pDocument->Thread()) {
        int32_t cycle = 0;
        std::string cause;
        if (thread->TakeNotFiniteNews(cycle, cause)) {
            emit ModelWarning(m_pDocument,
                              tr("Warning: the model is no longer finite from cycle %1 on: %2")
                                  .arg(cycle)
                                  .arg(QString::fromStdString(
                                      cause.empty() ? std::string(kNoFiniteValues) : cause)));
        }
        if (thread->FirstNotFiniteCycle() != 0) {
            return; // its measurements mean nothing any more
        }
        const MeasuredFlows measured = thread->LastMeasured();
        const QStringList belowZero = m_pInfoList->UpdateMeasuredRows(measured);
        if (!belowZero.isEmpty()) {
            emit ModelWarning(m_pDocument,
                              tr("Warning: the volume of %1 went below zero in the last cycle; "
                                 "its pressure and the indices built on it mean nothing")
                                  .arg(belowZero.join(QStringLiteral(", "))));
            return;
        }
        // The devices as the worker ran them: it writes Active only under the edit lock.
        DevicesOn devices{};
        CCirculationModel& running = m_pDocument->Model();
        running.EditParameters([&](const ModelParameters&) {
            devices = {running.PumpOn(), running.ShuntOn(), running.DialysisOn()};
        });
        QStringList told;
        if (measured.samples > 0) {
            for (const CycleWarning& warning : DeviceWarnings(measured.Vmin, measured, devices)) {
                told << QString::fromStdString(warning.text);
            }
        }
        if (!told.isEmpty()) {
            emit ModelWarning(
                m_pDocument,
                tr("Warning: %1 in the last cycle").arg(told.join(QStringLiteral("; "))));
        }
    }
}

void CInfoBar::OnRefreshVolumes() {
    if (m_pDocument == nullptr) {
        return;
    }
    // The button's state changes only when the bar is told of a start or stop, so the thread is
    // asked again at the click.
    const CQuorvanThread* thread = m_pDocument->Thread();
    if (thread != nullptr && thread->IsRunning()) {
        return;
    }
    m_pDocument->Model().RequestRefreshVolumes();
}

bool CInfoBar::event(QEvent* event) {
    if (QtWindowTarget::IsWindowMessage(*event, WM_CYCLE_INDICES)) {
        m_cycleTarget.Received(WM_CYCLE_INDICES);
        m_pInfoList->UpdateIndexRows();
        // A cycle start may have applied the edits.
        m_pParamList->RefreshPendingMarks();
        CheckCycle();
        return true;
    }
    if (QtWindowTarget::IsWindowMessage(*event, WM_CYCLE_VOLUMES)) {
        m_cycleTarget.Received(WM_CYCLE_VOLUMES);
        m_pInfoList->UpdateVolumeRows();
        return true;
    }
    return QDockWidget::event(event);
}

// The client area has no Qt layout, so its resize events are what place the tabs and lists. The
// event is passed on, not consumed.
bool CInfoBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pClient && event->type() == QEvent::Resize) {
        LayOut();
    }
    return QDockWidget::eventFilter(watched, event);
}
