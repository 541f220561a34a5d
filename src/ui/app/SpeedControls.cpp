/*
 * Turns the run commands into calls on the active patient's worker thread and shows that thread's
 * state in the actions and the speed box. Start/Pause and One Beat first take in beats that have
 * ended, then go through the patient's data page, or straight to the document when it has none; a
 * speed goes straight to the thread. These handlers end in Refresh, which reads the state back
 * from the thread, so no speed is stored here. Patients asked for one beat wait in m_beating,
 * polled by a timer, even after another patient becomes the active one.
 */
#include "SpeedControls.h"

#include "AppIcons.h"
#include "CDataFrame.h"
#include "CPersonalDataPage.h"
#include "DocManager.h"
#include "document/CPacientDoc.h"
#include "run/CQuorvanThread.h"
#include "run/RealSpeedPacer.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QKeySequence>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

const std::array<double, SpeedControls::kSpeedCount> SpeedControls::kSpeeds{kRealSpeed, 2, 5,
                                                                            kFastest};

namespace {

// A beat at real speed lasts most of a second; the end of one is shown this soon.
constexpr int kBeatLookMs = 50;

struct SpeedEntry {
    const char* name;
    const char* tip;
    QKeyCombination key;
};

// Entry i belongs to kSpeeds[i], and i is also the index of the speed's action and of its row in
// the box. A speed added or moved in one table must be added or moved in the other.
const std::array<SpeedEntry, SpeedControls::kSpeedCount> kEntries{{
    {"Real speed", "Run the active patient at real speed: its heart beats at its own rate",
     Qt::CTRL | Qt::Key_1},
    {"x2", "Run the active patient twice as fast as real time", Qt::CTRL | Qt::Key_2},
    {"x5", "Run the active patient five times as fast as real time", Qt::CTRL | Qt::Key_5},
    {"Fastest", "Run the active patient as fast as the processor allows", Qt::CTRL | Qt::Key_0},
}};

// Compares exactly, which works because OnSpeed hands the thread a value taken from this same
// table: 5 gives 2. A speed that is not in the table, such as 3, gives -1, which Refresh shows as
// an empty box.
int SpeedIndex(double speed) {
    const auto found =
        std::find(SpeedControls::kSpeeds.begin(), SpeedControls::kSpeeds.end(), speed);
    return found == SpeedControls::kSpeeds.end()
               ? -1
               : static_cast<int>(found - SpeedControls::kSpeeds.begin());
}

// "Start the active patient (F8)": the tip with the command's key.
QString TipWithKey(const QString& tip, const QAction& action) {
    return QStringLiteral("%1 (%2)").arg(tip, action.shortcut().toString(QKeySequence::NativeText));
}

// Null when there is no patient, no data window for it, or no page in that window; callers then
// act on the document itself.
CPersonalDataPage* PageOf(const DocManager& documents, const CPacientDoc* doc) {
    const CDataFrame* data = doc != nullptr ? documents.DataWindowOf(*doc) : nullptr;
    return data != nullptr ? data->Page() : nullptr;
}

} // namespace

SpeedControls::SpeedControls(DocManager& documents, QWidget* window)
    : QObject(window), m_documents(documents) {
    const auto command = [&](const QString& text, QKeySequence key) {
        auto* action = new QAction(text, this);
        action->setShortcut(key);
        // Also where a bar floats beside the main window.
        action->setShortcutContext(Qt::ApplicationShortcut);
        // A shortcut only works once its action belongs to a widget, so the keys are live even
        // before AddTo has put anything on a toolbar.
        window->addAction(action);
        return action;
    };
    // The button says which it does now (its icon text); lists of commands name both.
    m_pStartPause = command(tr("Start/Pause"), QKeySequence(Qt::Key_F8));
    connect(m_pStartPause, &QAction::triggered, this, &SpeedControls::OnStartPause);
    m_pOneBeat = command(tr("One Beat"), QKeySequence(Qt::SHIFT | Qt::Key_F8));
    m_pOneBeat->setIcon(ToolbarIcon(ToolbarPicture::OneBeat));
    m_pOneBeat->setToolTip(TipWithKey(
        tr("Run the active patient through one heart beat and pause at its end"), *m_pOneBeat));
    m_pOneBeat->setStatusTip(m_pOneBeat->toolTip());
    connect(m_pOneBeat, &QAction::triggered, this, &SpeedControls::OnOneBeat);

    m_pSpeedGroup = new QActionGroup(this);
    // Exclusive: checking one speed unchecks the one before, so Refresh only has to check the
    // current one.
    m_pSpeedGroup->setExclusive(true);
    for (int i = 0; i < kSpeedCount; ++i) {
        const SpeedEntry& entry = kEntries[static_cast<size_t>(i)];
        QAction* action = command(tr("Speed: %1").arg(tr(entry.name)), QKeySequence(entry.key));
        action->setCheckable(true);
        action->setToolTip(TipWithKey(tr(entry.tip), *action));
        action->setStatusTip(action->toolTip());
        m_pSpeedGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { OnSpeed(i); });
        m_speedActions[static_cast<size_t>(i)] = action;
    }

    connect(&m_documents, &DocManager::RunningChanged, this, [this](CPacientDoc* doc, bool) {
        if (doc == m_doc) {
            Refresh();
        }
    });
    // A closed patient must leave m_beating, because TakeEndedBeats calls into each one listed.
    // Only the pointers are compared here, so a patient that is already gone is not touched.
    connect(&m_documents, &DocManager::DocumentsChanged, this, [this] {
        const std::vector<CPacientDoc*> open = m_documents.Documents();
        std::erase_if(m_beating, [&](CPacientDoc* doc) {
            return std::find(open.begin(), open.end(), doc) == open.end();
        });
    });
    // The timer is only set up here; OnOneBeat starts it, and TakeEndedBeats stops it when no beat
    // is left to wait for.
    m_timer.setInterval(kBeatLookMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        TakeEndedBeats();
        Refresh();
    });
    Refresh();
}

void SpeedControls::AddTo(QToolBar& toolbar) {
    toolbar.addSeparator();
    toolbar.addAction(m_pStartPause);
    toolbar.addAction(m_pOneBeat);
    // Words beside the pictures: the commands a lesson is run with.
    for (QAction* action : {m_pStartPause, m_pOneBeat}) {
        // The toolbar makes its own button for an action, so the style has to be set on that
        // widget after the action is added.
        if (auto* button = qobject_cast<QToolButton*>(toolbar.widgetForAction(action))) {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
    }
    m_pSpeedBox = new QComboBox(&toolbar);
    m_pSpeedBox->setObjectName(QStringLiteral("SpeedBox"));
    m_pSpeedBox->setAccessibleName(tr("Speed"));
    m_pSpeedBox->setFocusPolicy(Qt::StrongFocus);
    for (size_t i = 0; i < m_speedActions.size(); ++i) {
        m_pSpeedBox->addItem(tr(kEntries[i].name));
        m_pSpeedBox->setItemData(static_cast<int>(i), m_speedActions[i]->toolTip(),
                                 Qt::ToolTipRole);
    }
    m_pSpeedBox->setToolTip(
        tr("How fast the active patient runs: at real speed (Ctrl+1), twice (Ctrl+2) or five "
           "times as fast (Ctrl+5), or as fast as the processor allows (Ctrl+0)"));
    // activated comes only from the user's choice, not from setCurrentIndex in Refresh. Triggering
    // the action gives the box, the menu entry and the key one path, through OnSpeed.
    connect(m_pSpeedBox, &QComboBox::activated, this,
            [this](int index) { m_speedActions[static_cast<size_t>(index)]->trigger(); });
    toolbar.addWidget(m_pSpeedBox);
    Refresh();
}

void SpeedControls::SetDocument(CPacientDoc* doc) {
    m_doc = doc;
    Refresh();
}

QList<QAction*> SpeedControls::Commands() const {
    QList<QAction*> commands{m_pStartPause, m_pOneBeat};
    for (QAction* action : m_speedActions) {
        commands.append(action);
    }
    return commands;
}

bool SpeedControls::Running() const {
    return m_doc != nullptr && m_doc->Thread() != nullptr && m_doc->Thread()->IsRunning();
}

void SpeedControls::OnStartPause() {
    if (m_doc == nullptr) {
        return;
    }
    // A beat may have ended since the last tick. Its page is shown paused first, because
    // setChecked does nothing on a toggle that already has the state asked for.
    TakeEndedBeats();
    // A beat still under way counts as running, so the command pauses the patient in the middle of
    // it.
    const bool start = !Running();
    // Through the data window's toggle, which says so and warns of a run that can fail.
    if (CPersonalDataPage* page = PageOf(m_documents, m_doc)) {
        page->StartStopButton()->setChecked(start);
    } else if (start) {
        m_doc->Resume();
    } else {
        m_doc->Pause();
    }
    Refresh();
}

void SpeedControls::OnOneBeat() {
    if (m_doc == nullptr || m_doc->Thread() == nullptr) {
        return;
    }
    TakeEndedBeats();
    if (CPersonalDataPage* page = PageOf(m_documents, m_doc)) {
        page->RunOneBeat();
    } else {
        m_doc->RunOneBeat();
    }
    // Listed once however often the command is given during a beat, so its page is shown paused
    // once, when the patient is found stopped.
    if (std::find(m_beating.begin(), m_beating.end(), m_doc) == m_beating.end()) {
        m_beating.push_back(m_doc);
    }
    m_timer.start();
    Refresh();
}

void SpeedControls::OnSpeed(int index) {
    if (m_doc != nullptr && m_doc->Thread() != nullptr) {
        m_doc->Thread()->SetSpeed(kSpeeds[static_cast<size_t>(index)]);
    }
    Refresh();
}

// Goes through all the waiting patients, not just the active one. One that still runs, or has no
// thread, stays listed for the next tick; one found stopped has its page shown paused and is
// dropped.
void SpeedControls::TakeEndedBeats() {
    std::erase_if(m_beating, [this](CPacientDoc* doc) {
        if (doc->Thread() == nullptr || doc->Thread()->IsRunning()) {
            return false;
        }
        if (CPersonalDataPage* page = PageOf(m_documents, doc)) {
            page->ShowPaused();
        }
        return true;
    });
    if (m_beating.empty()) {
        m_timer.stop();
    }
}

// Safe to call at any time, with no patient and before AddTo has made the box. It runs on every
// tick while a beat is awaited, so it changes only what differs.
void SpeedControls::Refresh() {
    const CQuorvanThread* thread = m_doc != nullptr ? m_doc->Thread() : nullptr;
    const bool running = Running();
    // m_shownRunning starts at -1, which equals neither 0 nor 1, so the first call always sets the
    // text, icon and tips.
    if (m_shownRunning != static_cast<int>(running)) {
        m_shownRunning = static_cast<int>(running);
        m_pStartPause->setIconText(running ? tr("Pause") : tr("Start"));
        m_pStartPause->setIcon(
            ToolbarIcon(running ? ToolbarPicture::Pause : ToolbarPicture::Start));
        m_pStartPause->setToolTip(
            TipWithKey(running ? tr("Pause the active patient") : tr("Start the active patient"),
                       *m_pStartPause));
        m_pStartPause->setStatusTip(m_pStartPause->toolTip());
    }
    m_pStartPause->setEnabled(thread != nullptr);
    m_pOneBeat->setEnabled(thread != nullptr);
    m_pSpeedGroup->setEnabled(thread != nullptr);
    const int index = thread != nullptr ? SpeedIndex(thread->Speed()) : -1;
    if (index >= 0) {
        // setChecked emits toggled but not triggered, so showing the speed does not run OnSpeed
        // again. With index -1 the last checked action stays checked, while the box goes empty.
        m_speedActions[static_cast<size_t>(index)]->setChecked(true);
    }
    if (m_pSpeedBox != nullptr) {
        const QSignalBlocker quiet(m_pSpeedBox);
        m_pSpeedBox->setEnabled(thread != nullptr);
        // Empty without a patient: no speed is anyone's then.
        if (index != m_pSpeedBox->currentIndex()) {
            m_pSpeedBox->setCurrentIndex(index);
        }
    }
}
