/*
 * Builds the main window and carries messages between its parts: the workspace of patient windows,
 * the info bar, the lesson panel, the toolbar, the menus and the status bar. Work on patients goes
 * to DocManager and work on lessons to LessonCommands; their signals come back here and refresh
 * the menus, title, start page and time field. The current patient follows both window activation
 * and keyboard focus. Construction order matters, since menus and toolbar show actions made
 * earlier and the saved layout can only be restored onto bars that exist. Once closing is agreed,
 * m_bClosed stops the info bar and time field from following windows.
 */
#include "CMainFrame.h"

#include "AppIcons.h"
#include "AppSettings.h"
#include "CAboutDlg.h"
#include "CDataFrame.h"
#include "CPersonalDataPage.h"
#include "CSettingsDlg.h"
#include "DocManager.h"
#include "GraphCommand.h"
#include "HelpWindow.h"
#include "LessonCommands.h"
#include "ScenarioDialog.h"
#include "SpeedControls.h"
#include "StartPage.h"
#include "StatusTimeField.h"
#include "UntrustedText.h"
#include "WindowFit.h"
#include "document/CPacientDoc.h"
#include "graph/SubWindowPlacement.h"
#include "lesson/LessonPanel.h"
#include "panels/CInfoBar.h"
#include "panels/CInfoListCtrl.h"
#include "panels/CParamListCtrl.h"
#include "run/CQuorvanThread.h"
#include "study/Lesson.h"
#include "study/Scenario.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace {

// The object names a saved layout finds the bars by.
const QString kToolbarName = QStringLiteral("Toolbar");

// A key given here works only once the action has been added to a widget, be it a menu in use, the
// toolbar or the frame itself.
QAction* Command(QObject* parent, const QString& text, const QKeySequence& key = {}) {
    auto* action = new QAction(text, parent);
    if (!key.isEmpty()) {
        action->setShortcut(key);
    }
    return action;
}

// Never enabled; their keys do nothing, and a text field keeps its own.
QAction* DisabledCommand(QObject* parent, const QString& text, QList<QKeySequence> keys) {
    auto* action = new QAction(text, parent);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setEnabled(false);
    return action;
}

} // namespace

// The order is: actions, toolbar and status bar; the docks; the document manager, which is handed
// the area and the info bar; the menus, which need the docks' toggle actions; the saved layout;
// the remaining signals; and at the end one update of everything those signals keep current.
CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(AppIcon());
    // Without this neither dragEnterEvent nor dropEvent would be called for files dragged onto the
    // frame.
    setAcceptDrops(true);
    m_pArea = new QMdiArea(this);
    m_pArea->setObjectName(QStringLiteral("PatientArea"));
    m_pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pArea);

    // First of the three: the toolbar takes its entries and icons from these actions.
    CreateActions();
    CreateToolbar();
    CreateStatusBar();
    setDockOptions(dockOptions() | QMainWindow::AnimatedDocks);
    m_pInfoBar = new CInfoBar(this);
    // saveState and restoreState tell docks apart by object name, so a changed name makes saved
    // layouts lose this bar.
    m_pInfoBar->setObjectName(QString::fromLatin1(CInfoBar::kObjectName));
    m_pInfoBar->setWindowTitle(QStringLiteral("Info Bar"));
    m_pInfoBar->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_pInfoBar->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                            QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::LeftDockWidgetArea, m_pInfoBar);
    // The lesson shares the info bar's place as a tab of its own: the graphs keep the
    // workspace they were placed in when a lesson opens, on a classroom's small screen too.
    m_pLesson = new LessonPanel(this);
    addDockWidget(Qt::LeftDockWidgetArea, m_pLesson);
    tabifyDockWidget(m_pInfoBar, m_pLesson);
    setTabPosition(Qt::LeftDockWidgetArea, QTabWidget::North);
    m_pLesson->hide();
    // A step that applied its change: the parameter list shows the edited values.
    connect(m_pLesson, &LessonPanel::ParametersChanged, this, [this](CPacientDoc* doc) {
        // The lesson's patient need not be the one the info bar shows; for another patient no list
        // on screen has to change.
        if (m_pInfoBar->Document() == doc) {
            m_pInfoBar->ParameterList()->RefreshValues();
        }
    });
    // What the shown patient's cycles tell, in the status bar until the next message.
    connect(m_pInfoBar, &CInfoBar::ParametersApplied, this, [this](CPacientDoc*, double t) {
        // One decimal: a time of 12.34 reads as 12.3 s.
        statusBar()->showMessage(tr("Parameters applied at t = %1 s").arg(t, 0, 'f', 1));
    });
    connect(m_pInfoBar, &CInfoBar::ModelWarning, this,
            [this](CPacientDoc*, const QString& text) { statusBar()->showMessage(text); });
    connect(m_pInfoBar, &CInfoBar::EditRefused, this,
            [this](CPacientDoc*, const QString& text) { statusBar()->showMessage(text); });
    // Edits take effect only at "Refresh Parameters": the status bar says how many wait,
    // and F5 anywhere in the program presses it.
    connect(m_pInfoBar, &CInfoBar::PendingEditsChanged, this, [this](int rows) {
        m_pPendingEdits->setText(rows == 1
                                     ? tr("1 change waits for Refresh Parameters (F5)")
                                     : tr("%1 changes wait for Refresh Parameters (F5)").arg(rows));
        // With no rows waiting the label's text reads "0 changes wait", which is hidden here.
        m_pPendingEdits->setVisible(rows > 0);
    });
    m_pRefreshParameters = new QAction(tr("Refresh &Parameters"), this);
    m_pRefreshParameters->setShortcut(QKeySequence(Qt::Key_F5));
    // Application-wide, so the key also works while another window of the program, such as the
    // manual, has the focus.
    m_pRefreshParameters->setShortcutContext(Qt::ApplicationShortcut);
    m_pRefreshParameters->setStatusTip(tr("Apply the edited parameters at the next beat"));
    connect(m_pRefreshParameters, &QAction::triggered, this, [this] {
        // Goes through the button, so the key does exactly what a click does and nothing while the
        // button is disabled.
        if (m_pInfoBar->RefreshParametersButton()->isEnabled()) {
            m_pInfoBar->RefreshParametersButton()->click();
        }
    });
    // The action sits in no menu or toolbar; adding it to the frame is what makes its key work.
    addAction(m_pRefreshParameters);

    // Held by a unique_ptr so that the destructor can release it, and the patients with it, before
    // the child widgets go.
    m_pDocuments = std::make_unique<DocManager>(*m_pArea, m_pInfoBar, this);
    m_pLessons = new LessonCommands(*this);
    // A lesson opened shows in the panel; Save Lesson takes its text from there.
    LessonCommands::Panel panel;
    // LessonCommands is given the panel as a set of functions rather than the panel itself. They
    // capture the frame, so they may be called only while it lives.
    panel.show = [this](const ::Lesson& lesson, CPacientDoc* doc) {
        m_pLesson->SetLesson(lesson, doc);
    };
    panel.text = [this] { return m_pLesson->LessonText(); };
    panel.edited = [this] { return m_pLesson->IsEdited(); };
    panel.saved = [this] { m_pLesson->MarkSaved(); };
    panel.clear = [this] { m_pLesson->Clear(); };
    m_pLessons->SetPanel(std::move(panel));
    m_bRealSpeed = LoadRunAtRealSpeed();
    m_bClassroom = LoadClassroomDisplay();
    // The manager learns the stored speed, and below the valve scheme, before any patient can be
    // opened, so the first patient already gets them.
    m_pDocuments->SetRunAtRealSpeed(m_bRealSpeed);
    m_pSpeed = new SpeedControls(*m_pDocuments, this);
    m_pSpeed->AddTo(*m_pToolbar);
    // The speed controls follow the time field: wherever the code sets the field's document, a
    // change of patient reaches them through this signal and needs no call of its own.
    connect(m_pTimeField, &StatusTimeField::DocumentChanged, m_pSpeed, &SpeedControls::SetDocument);
    m_valves = LoadValveScheme();
    m_pDocuments->SetValveScheme(m_valves);

    // The dock's own toggle action keeps its check mark in step with the dock, even when the user
    // closes it by its title bar. Only its text is replaced, to give it a mnemonic.
    m_pInfoBarToggle = m_pInfoBar->toggleViewAction();
    m_pInfoBarToggle->setText(QStringLiteral("&Info Bar"));
    m_pLessonToggle = m_pLesson->toggleViewAction();
    m_pLessonToggle->setText(tr("&Lesson"));
    // Needs the toggle actions set just above, as the View menus include them.
    CreateMenus();
    // Only now do the toolbar and docks that a stored layout refers to all exist.
    RestoreBarState();
    // A saved layout may show the panel; it shows with a lesson only.
    m_pLesson->setVisible(m_pLesson->HasLesson());
    // 0 stands for no stored choice and leaves the column at its natural width.
    if (const int width = LoadInfoNameWidth(); width > 0) {
        m_pInfoBar->SetInfoNameWidth(width);
    }

    connect(m_pArea, &QMdiArea::subWindowActivated, this, &CMainFrame::FollowWindow);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FollowFocus(now); });
    // A child of the viewport, not an MDI window: it lies over the empty workspace, and
    // UpdateMenus, which counts subwindows, does not take it for a patient.
    m_pStartPage = new StartPage(m_pArea->viewport());
    connect(m_pStartPage, &StartPage::NewPatientClicked, this, [this] { m_pDocuments->New(); });
    connect(m_pStartPage, &StartPage::OpenClicked, this,
            [this] { m_pDocuments->OpenWithDialog(); });
    // ::Lesson, the file's: the frame's Lesson() is its panel.
    connect(m_pStartPage, &StartPage::LessonClicked, this,
            [this](const ::Lesson& lesson) { m_pLessons->Open(lesson); });
    connect(m_pStartPage, &StartPage::ScenarioClicked, this,
            [this](const Scenario& scenario) { OpenScenario(scenario); });
    connect(m_pStartPage, &StartPage::RecentFileClicked, this,
            [this](const QString& file) { OpenFile(TextPath(file)); });
    // This signal has two receivers, the start page here and the File menus below, since both show
    // the list.
    connect(m_pDocuments.get(), &DocManager::RecentFilesChanged, this,
            &CMainFrame::UpdateStartPage);
    // Runs when the set of patients changes. The lesson is looked at first, so that the panel lets
    // go of a closed patient before the other parts are brought up to date.
    connect(m_pDocuments.get(), &DocManager::DocumentsChanged, this, [this] {
        // A lesson goes with its patient.
        if (CPacientDoc* lessonDoc = m_pLesson->Document()) {
            const std::vector<CPacientDoc*> open = m_pDocuments->Documents();
            // The pointer is only compared with the open ones, not followed, because its patient
            // may have gone already.
            if (std::find(open.begin(), open.end(), lessonDoc) == open.end()) {
                m_pLesson->Clear();
            }
        }
        UpdateStartPage();
        UpdateMenus();
        // currentSubWindow still answers when the program is not the active application, where
        // activeSubWindow gives null.
        FollowWindow(m_pArea->currentSubWindow());
        m_pTimeField->SetDocument(m_pDocuments->ActiveDocument());
        UpdateTitle();
    });
    connect(m_pDocuments.get(), &DocManager::RecentFilesChanged, this,
            &CMainFrame::UpdateRecentFiles);
    connect(m_pDocuments.get(), &DocManager::TitleChanged, this, &CMainFrame::UpdateTitle);
    // A patient that starts or stops leaves the time field's document as it is, so the field is
    // only told to draw itself again.
    connect(m_pDocuments.get(), &DocManager::RunningChanged, this,
            [this] { m_pTimeField->Refresh(); });
    connect(m_pDocuments.get(), &DocManager::RunWarning, this,
            [this](CPacientDoc*, const QString& text) { statusBar()->showMessage(text); });
    // The signals report changes only, so the state at start is put on screen by hand.
    UpdateRecentFiles();
    UpdateStartPage();
    UpdateMenus();
    UpdateTitle();
    // Room for the data window and a graph window side by side where the screen has it.
    // Never larger than the screen's free area with the title bar, whatever its size and
    // scale; the real frame is counted once the window manager has told it.
    if (const QScreen* screen = this->screen()) {
        resize(MainWindowSize(screen->availableSize()));
    }
}

// Corrects the window's place once, as soon as the real frame is known. It is tried after showing
// and after each move; a try that comes too early returns without setting the flag, so a later one
// can still do the work.
void CMainFrame::FitFrameOnce() {
    const QScreen* screen = this->screen();
    const QWindow* window = windowHandle();
    // A maximised or full-screen window is placed by the system. The fit stays open for when the
    // window is restored and moved.
    if (m_bFrameFitted || screen == nullptr || window == nullptr || !isVisible() ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) {
        return;
    }
    // Without a window manager's frame there is nothing to count.
    const QMargins frame = window->frameMargins();
    if (frame.isNull()) {
        return;
    }
    // Set before setGeometry, which can send a move event that leads straight back here.
    m_bFrameFitted = true;
    const QRect fitted = FitWindowInside(geometry(), frame, screen->availableGeometry());
    if (fitted != geometry()) {
        setGeometry(fitted);
    }
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Put off until the event loop runs again, when the window manager has had a chance to add its
    // frame. With the frame as context, the call is dropped if the window has been deleted by
    // then.
    QTimer::singleShot(0, this, &CMainFrame::FitFrameOnce);
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The window manager moves the window when it puts its frame around it.
    FitFrameOnce();
}

CMainFrame::~CMainFrame() {
    // The focus moves and the active window changes while the base classes delete the
    // children, after this frame has gone: it follows them no longer.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    disconnect(m_pArea, nullptr, this, nullptr);
    // Every patient goes before the info bar and the windows they use.
    m_pDocuments.reset();
}

// Makes the commands and connects them; the toolbar and menus place them later. The document
// manager does not exist yet at this point, which is fine because the lambdas read m_pDocuments
// only when a command is triggered. UpdateMenus switches the commands that need a patient.
void CMainFrame::CreateActions() {
    m_pNew = Command(this, QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    m_pNew->setIcon(ToolbarIcon(ToolbarPicture::New));
    m_pNew->setStatusTip(QStringLiteral("Create a new patient"));
    m_pNewFromScenario = Command(this, tr("New from &Scenario..."));
    m_pNewFromScenario->setStatusTip(tr("Create a new patient from a teaching scenario"));
    m_pOpen = Command(this, QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    m_pOpen->setIcon(ToolbarIcon(ToolbarPicture::Open));
    m_pOpen->setStatusTip(QStringLiteral("Open a patient file"));
    m_pOpenLesson = Command(this, tr("Open &Lesson..."));
    m_pOpenLesson->setStatusTip(tr("Open a lesson: its patient, its graph windows and its steps"));
    m_pSaveLesson = Command(this, tr("Save Lesso&n..."));
    m_pSaveLesson->setStatusTip(
        tr("Save the active patient's graph windows and the lesson's steps as a lesson"));
    m_pClose = Command(this, QStringLiteral("&Close"));
    m_pClose->setStatusTip(QStringLiteral("Close the patient with all its windows"));
    m_pSave = Command(this, QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    m_pSave->setIcon(ToolbarIcon(ToolbarPicture::Save));
    m_pSave->setStatusTip(QStringLiteral("Save the patient"));
    m_pSaveAs = Command(this, QStringLiteral("Save &As..."));
    m_pSaveAs->setStatusTip(QStringLiteral("Save the patient under a new name"));
    m_pPrint =
        DisabledCommand(this, QStringLiteral("&Print..."), {QKeySequence(Qt::CTRL | Qt::Key_P)});
    m_pPrint->setIcon(ToolbarIcon(ToolbarPicture::Print));
    m_pPrintPreview = DisabledCommand(this, QStringLiteral("Print Pre&view"), {});
    m_pPrintSetup = Command(this, QStringLiteral("P&rint Setup..."));
    m_pSettings = Command(this, QStringLiteral("Program S&ettings"));
    m_pRecentNone = Command(this, QStringLiteral("Recent File"));
    // A mere placeholder line, shown in the menu only while there are no recent files.
    m_pRecentNone->setEnabled(false);
    // The entries are made once and reused. Each knows only its position and looks up the file
    // when triggered, so a changed list needs new texts but no new connections.
    for (size_t i = 0; i < m_recentActions.size(); ++i) {
        m_recentActions[i] = new QAction(this);
        connect(m_recentActions[i], &QAction::triggered, this, [this, i] {
            const QStringList files = m_pDocuments->RecentFiles();
            // The list can be shorter than the row of actions: with two files, positions 2 and up
            // do nothing.
            if (static_cast<qsizetype>(i) < files.size()) {
                OpenFile(TextPath(files[static_cast<qsizetype>(i)]));
            }
        });
    }
    m_pExit = Command(this, QStringLiteral("E&xit"));
    m_pGraph = Command(this, QStringLiteral("Graph"));
    m_pGraph->setStatusTip(QStringLiteral("Open a graph window of the active patient"));
    m_pCascade = Command(this, QStringLiteral("&Cascade"));
    m_pTile = Command(this, QStringLiteral("&Tile"));
    m_pAbout = Command(this, QStringLiteral("&About Quorvan..."));
    m_pAbout->setIcon(ToolbarIcon(ToolbarPicture::About));
    m_pManual = Command(this, QStringLiteral("&User Manual"), QKeySequence(Qt::Key_F1));
    m_pManual->setStatusTip(QStringLiteral("Read how to do a teacher's tasks with the program"));
    m_pShortcuts = Command(this, QStringLiteral("&Keyboard Shortcuts"));
    m_pShortcuts->setStatusTip(QStringLiteral("List the keys of the commands"));
    // At hand with no patient window open too.
    addAction(m_pManual);
    m_pUndo = DisabledCommand(
        this, QStringLiteral("Undo"),
        {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    m_pCut = DisabledCommand(
        this, QStringLiteral("Cut"),
        {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    m_pCut->setIcon(ToolbarIcon(ToolbarPicture::Cut));
    m_pCopy = DisabledCommand(
        this, QStringLiteral("Copy"),
        {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    m_pCopy->setIcon(ToolbarIcon(ToolbarPicture::Copy));
    m_pPaste = DisabledCommand(
        this, QStringLiteral("Paste"),
        {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    m_pPaste->setIcon(ToolbarIcon(ToolbarPicture::Paste));
    // Undo has no toolbar button or menu entry, so the frame itself holds it. Cut, Copy and Paste
    // get their widget from the toolbar.
    addAction(m_pUndo);

    connect(m_pNew, &QAction::triggered, this, [this] { m_pDocuments->New(); });
    connect(m_pNewFromScenario, &QAction::triggered, this, &CMainFrame::OnNewFromScenario);
    connect(m_pOpen, &QAction::triggered, this, [this] { m_pDocuments->OpenWithDialog(); });
    connect(m_pOpenLesson, &QAction::triggered, this, [this] { m_pLessons->OpenWithDialog(); });
    connect(m_pSaveLesson, &QAction::triggered, this, [this] {
        // The active document is asked for at the moment of use and may be null; the command then
        // does nothing. Close, Save and Save As below work the same way.
        if (CPacientDoc* doc = m_pDocuments->ActiveDocument()) {
            m_pLessons->SaveWithDialog(*doc);
        }
    });
    connect(m_pClose, &QAction::triggered, this, [this] {
        if (CPacientDoc* doc = m_pDocuments->ActiveDocument()) {
            m_pDocuments->Close(*doc);
        }
    });
    connect(m_pSave, &QAction::triggered, this, [this] {
        if (CPacientDoc* doc = m_pDocuments->ActiveDocument()) {
            m_pDocuments->Save(*doc);
        }
    });
    connect(m_pSaveAs, &QAction::triggered, this, [this] {
        if (CPacientDoc* doc = m_pDocuments->ActiveDocument()) {
            m_pDocuments->SaveAs(*doc);
        }
    });
    connect(m_pPrintSetup, &QAction::triggered, this, &CMainFrame::OnPrintSetup);
    connect(m_pSettings, &QAction::triggered, this, &CMainFrame::OnSettings);
    // Goes through closeEvent, so leaving by the menu asks the same questions as closing by the
    // title bar.
    connect(m_pExit, &QAction::triggered, this, &QWidget::close);
    connect(m_pGraph, &QAction::triggered, this, &CMainFrame::OnGraph);
    connect(m_pCascade, &QAction::triggered, this, [this] { CascadeInside(*m_pArea); });
    connect(m_pTile, &QAction::triggered, this, [this] { TileInside(*m_pArea); });
    connect(m_pAbout, &QAction::triggered, this, &CMainFrame::OnAbout);
    connect(m_pManual, &QAction::triggered, this, &CMainFrame::OnManual);
    connect(m_pShortcuts, &QAction::triggered, this, &CMainFrame::OnShortcuts);
}

// Lays out the buttons from actions that already exist, so a button and its menu entry are enabled
// and disabled together. Print is the exception and gets an action of its own.
void CMainFrame::CreateToolbar() {
    m_pToolbar = new QToolBar(QStringLiteral("Toolbar"), this);
    // The name under which a stored layout finds the toolbar again.
    m_pToolbar->setObjectName(kToolbarName);
    m_pToolbar->setIconSize(QSize(16, 16));
    m_pToolbar->addAction(m_pNew);
    m_pToolbar->addAction(m_pOpen);
    m_pToolbar->addAction(m_pSave);
    m_pToolbar->addSeparator();
    m_pToolbar->addAction(m_pCut);
    m_pToolbar->addAction(m_pCopy);
    m_pToolbar->addAction(m_pPaste);
    m_pToolbar->addSeparator();
    // The print button only while there is printing to do; the menus keep their entry,
    // disabled. The button is an action of its own, so that hiding it hides no entry.
    m_pPrintButton = m_pToolbar->addAction(m_pPrint->icon(), m_pPrint->text());
    // The button only passes the click on; whatever is connected to the print command serves both.
    connect(m_pPrintButton, &QAction::triggered, m_pPrint, &QAction::trigger);
    m_pPrintSeparator = m_pToolbar->addSeparator();
    m_pToolbar->addAction(m_pAbout);
    const auto showPrint = [this] {
        m_pPrintButton->setVisible(m_pPrint->isEnabled());
        m_pPrintSeparator->setVisible(m_pPrint->isEnabled());
    };
    // QAction::changed also fires when the enabled state changes, so button and separator appear
    // as soon as printing is enabled. showPrint alters other actions than the one it listens to
    // and so does not set itself off again.
    connect(m_pPrint, &QAction::changed, this, showPrint);
    // One call for the starting state: the print command is disabled, so both begin hidden.
    showPrint();
    addToolBar(Qt::TopToolBarArea, m_pToolbar);
    m_pToolbarToggle = m_pToolbar->toggleViewAction();
    m_pToolbarToggle->setText(QStringLiteral("&Toolbar"));
}

// Permanent widgets sit at the right and are not covered by messages, so the count of waiting
// edits and the time stay readable beside a tip.
void CMainFrame::CreateStatusBar() {
    m_pPendingEdits = new QLabel(this);
    m_pPendingEdits->setObjectName(QStringLiteral("pendingEdits"));
    m_pPendingEdits->hide();
    statusBar()->addPermanentWidget(m_pPendingEdits);
    m_pTimeField = new StatusTimeField(this);
    statusBar()->addPermanentWidget(m_pTimeField);
    statusBar()->showMessage(QStringLiteral("Ready"));
    // Between the tips of the commands the idle text comes back.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& message) {
        // An empty message means the last one was cleared. Showing "Ready" sends the signal again,
        // but with a text, so it ends there.
        if (message.isEmpty()) {
            statusBar()->showMessage(QStringLiteral("Ready"));
        }
    });
    // A status bar has no toggle action of its own, unlike docks and toolbars. The check starts on
    // to match the visible bar and drives it one way only, so the bar is to be shown and hidden
    // through this action.
    m_pStatusBarToggle = new QAction(QStringLiteral("&Status Bar"), this);
    m_pStatusBarToggle->setCheckable(true);
    m_pStatusBarToggle->setChecked(true);
    connect(m_pStatusBarToggle, &QAction::toggled, statusBar(), &QWidget::setVisible);
}

// Builds two File and two View menus, one with and one without patient commands. They are made
// once here, and UpdateMenus chooses which pair the menu bar shows.
void CMainFrame::CreateMenus() {
    // Both versions share the same actions, so a change of text, visibility or enabled state shows
    // in either menu at once.
    const auto fileMenu = [this](bool patient) {
        auto* menu = new QMenu(QStringLiteral("&File"), this);
        menu->addAction(m_pNew);
        menu->addAction(m_pNewFromScenario);
        menu->addAction(m_pOpen);
        menu->addAction(m_pOpenLesson);
        if (patient) {
            menu->addAction(m_pClose);
            menu->addAction(m_pSave);
            menu->addAction(m_pSaveAs);
            menu->addAction(m_pSaveLesson);
            menu->addSeparator();
            menu->addAction(m_pPrint);
            menu->addAction(m_pPrintPreview);
        } else {
            // Without the patient block its separators are missing too; this one keeps Print Setup
            // apart from the opening commands.
            menu->addSeparator();
        }
        menu->addAction(m_pPrintSetup);
        menu->addSeparator();
        menu->addAction(m_pSettings);
        menu->addSeparator();
        menu->addAction(m_pRecentNone);
        for (QAction* recent : m_recentActions) {
            menu->addAction(recent);
        }
        menu->addSeparator();
        menu->addAction(m_pExit);
        return menu;
    };
    m_pFileMenuEmpty = fileMenu(false);
    m_pFileMenu = fileMenu(true);
    m_pViewMenuEmpty = new QMenu(QStringLiteral("&View"), this);
    m_pViewMenuEmpty->addAction(m_pToolbarToggle);
    m_pViewMenuEmpty->addAction(m_pStatusBarToggle);
    m_pViewMenu = new QMenu(QStringLiteral("&View"), this);
    m_pViewMenu->addAction(m_pGraph);
    m_pPresetMenu = m_pViewMenu->addMenu(QStringLiteral("Graph &Presets"));
    const QStringList presets = GraphPresetNames();
    // The position in GraphPresetNames is the preset's identity: the loop captures it by value and
    // OnGraphPreset hands it on unchanged.
    for (qsizetype i = 0; i < presets.size(); ++i) {
        QAction* preset = m_pPresetMenu->addAction(presets[i]);
        preset->setStatusTip(
            QStringLiteral("Open a graph window of the active patient with its curves fitted"));
        connect(preset, &QAction::triggered, this,
                [this, i] { OnGraphPreset(static_cast<int>(i)); });
    }
    m_pViewMenu->addAction(m_pInfoBarToggle);
    m_pViewMenu->addAction(m_pLessonToggle);
    m_pViewMenu->addSeparator();
    m_pViewMenu->addAction(m_pToolbarToggle);
    m_pViewMenu->addAction(m_pStatusBarToggle);
    m_pWindowMenu = new QMenu(QStringLiteral("&Window"), this);
    // Rebuilt each time it opens, so titles and the check mark are current without following every
    // window change.
    connect(m_pWindowMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateWindowMenu);
    // Filled now as well, so the menu is not empty before it is first opened.
    UpdateWindowMenu();
    m_pHelpMenu = new QMenu(QStringLiteral("&Help"), this);
    m_pHelpMenu->addAction(m_pManual);
    m_pHelpMenu->addAction(m_pShortcuts);
    m_pHelpMenu->addSeparator();
    m_pHelpMenu->addAction(m_pAbout);
    m_bPatientMenus = true; // so the first update builds the bar
}

// Any window in the workspace counts as having a patient. The enabled states are set on every
// call, but the menu bar is rebuilt only when the first window appears or the last one goes.
void CMainFrame::UpdateMenus() {
    const bool patient = !m_pArea->subWindowList().isEmpty();
    m_pClose->setEnabled(patient);
    m_pSave->setEnabled(patient);
    m_pSaveAs->setEnabled(patient);
    m_pSaveLesson->setEnabled(patient);
    m_pGraph->setEnabled(patient);
    m_pPresetMenu->setEnabled(patient);
    m_pCascade->setEnabled(patient);
    m_pTile->setEnabled(patient);
    // At start there is no window and m_bPatientMenus is true, so the two differ and the bar
    // without patient menus is built. The next call without a window finds them equal and returns
    // here, sparing a rebuild at each window activation.
    if (patient == m_bPatientMenus && !menuBar()->actions().isEmpty()) {
        return;
    }
    m_bPatientMenus = patient;
    // Takes the menus off the bar without deleting them; they belong to the frame and are put back
    // when needed.
    menuBar()->clear();
    if (patient) {
        menuBar()->addMenu(m_pFileMenu);
        menuBar()->addMenu(m_pViewMenu);
        menuBar()->addMenu(m_pWindowMenu);
    } else {
        menuBar()->addMenu(m_pFileMenuEmpty);
        menuBar()->addMenu(m_pViewMenuEmpty);
    }
    menuBar()->addMenu(m_pHelpMenu);
}

void CMainFrame::UpdateRecentFiles() {
    const QStringList files = m_pDocuments->RecentFiles();
    // The placeholder and the numbered entries exclude each other.
    m_pRecentNone->setVisible(files.isEmpty());
    for (size_t i = 0; i < m_recentActions.size(); ++i) {
        QAction* action = m_recentActions[i];
        const auto index = static_cast<qsizetype>(i);
        if (index < files.size()) {
            // The number is filled in before the name is appended, so a "%1" in a file name is
            // left alone. The first file gets "&1 ", which makes 1 its key in the menu.
            action->setText(QStringLiteral("&%1 ").arg(i + 1) + MenuText(files[index]));
            action->setStatusTip(files[index]);
            action->setVisible(true);
        } else {
            // Left-over actions are hidden rather than deleted; a longer list shows them again.
            action->setVisible(false);
        }
    }
}

// Gives "Quorvan - " and the patient's title, or the program's name alone when no patient is
// active.
void CMainFrame::UpdateTitle() {
    const CPacientDoc* doc = m_pDocuments->ActiveDocument();
    QString title = QString::fromLatin1(kAppTitle);
    if (doc != nullptr) {
        title += QStringLiteral(" - ") + FromFileName(doc->Title());
    }
    setWindowTitle(TitleText(title));
}

// Empties and refills the menu. Entries made by the menu's own addAction are deleted by clear;
// Cascade and Tile belong to the frame, survive it and are added again.
void CMainFrame::UpdateWindowMenu() {
    m_pWindowMenu->clear();
    m_pWindowMenu->addAction(m_pCascade);
    m_pWindowMenu->addAction(m_pTile);
    // In creation order a window keeps its number while the user switches between windows;
    // activation order would shuffle them.
    const QList<QMdiSubWindow*> windows = m_pArea->subWindowList(QMdiArea::CreationOrder);
    if (!windows.isEmpty()) {
        m_pWindowMenu->addSeparator();
    }
    // Each window by its title, which names the patient and what the window shows; the
    // first nine with their number as the mnemonic.
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        QString title = window->windowTitle();
        // A single & would be taken as a mnemonic mark: "A&B" has to be passed as "A&&B" to read
        // "A&B".
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The window at i = 0 gets "&1 ", the one at i = 9 gets a plain "10 ".
        const QString number =
            i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("%1 ").arg(i + 1);
        QAction* entry = m_pWindowMenu->addAction(number + title);
        entry->setCheckable(true);
        entry->setChecked(window == m_pArea->activeSubWindow());
        // The entry outlives the moment it was built in, and its window may be deleted before the
        // click; the QPointer is then null and nothing happens.
        connect(entry, &QAction::triggered, this, [this, window = QPointer(window)] {
            if (window != nullptr) {
                // Activating alone would leave a minimised window as a title bar, so it is
                // restored first.
                if (window->isMinimized()) {
                    window->showNormal();
                }
                m_pArea->setActiveSubWindow(window);
            }
        });
    }
}

// Brings the shown patient in line with the activated window. The window is null when none is
// active, which the document manager is told too.
void CMainFrame::FollowWindow(QMdiSubWindow* window) {
    m_pDocuments->WindowActivated(window);
    UpdateMenus();
    // Past this point the info bar and time field would be given a patient, which must not happen
    // any more once closing is agreed.
    if (m_bClosed) {
        return;
    }
    CPacientDoc* doc = m_pDocuments->DocumentOf(window);
    // Without a patient window the info bar keeps the patient it shows, while the time field falls
    // back on the manager's active one.
    if (doc != nullptr) {
        m_pInfoBar->SetDocument(doc);
    }
    m_pTimeField->SetDocument(doc != nullptr ? doc : m_pDocuments->ActiveDocument());
    UpdateTitle();
}

// Climbs from the focused widget through its parents to the window around it. Focus in the info
// bar or another part outside the workspace meets no MDI window on the way up, so the shown
// patient stays.
void CMainFrame::FollowFocus(QWidget* now) {
    if (now == nullptr || m_bClosed) {
        return;
    }
    // Qt gives the focus to a field of a window, not to the window: look for the
    // patient window around it.
    for (QWidget* w = now; w != nullptr; w = w->parentWidget()) {
        if (auto* window = qobject_cast<QMdiSubWindow*>(w)) {
            if (CPacientDoc* doc = m_pDocuments->DocumentOf(window)) {
                m_pDocuments->WindowActivated(window);
                m_pInfoBar->SetDocument(doc);
                m_pTimeField->SetDocument(doc);
            }
            // The innermost MDI window decides, even when it belongs to no patient; the walk does
            // not go on beyond it.
            return;
        }
    }
}

void CMainFrame::OnGraph() {
    CPacientDoc* doc = m_pDocuments->ActiveDocument();
    if (doc == nullptr) {
        return;
    }
    // A null result means no graph window came of the command, and there is nothing to hand to the
    // manager.
    if (QMdiSubWindow* window =
            RunGraphCommand(this, *doc, m_bBlackBackground, m_bClassroom, *m_pArea, m_pInfoBar)) {
        m_pDocuments->AddGraphWindow(*doc, *window);
        UpdateMenus();
    }
}

// The index is a position in GraphPresetNames, as set up in CreateMenus. Unlike OnGraph, it names
// its graph beforehand.
void CMainFrame::OnGraphPreset(int index) {
    CPacientDoc* doc = m_pDocuments->ActiveDocument();
    if (doc == nullptr) {
        return;
    }
    if (QMdiSubWindow* window = OpenGraphPresetWindow(index, *doc, m_bBlackBackground, m_bClassroom,
                                                      *m_pArea, m_pInfoBar)) {
        m_pDocuments->AddGraphWindow(*doc, *window);
        UpdateMenus();
    }
}

// Shows the page only while no patient is open. The lessons and scenarios are read from their
// folders at each showing, so files added meanwhile appear; with a patient open it returns before
// reading anything.
void CMainFrame::UpdateStartPage() {
    if (!m_pDocuments->Documents().empty()) {
        m_pStartPage->hide();
        return;
    }
    const std::filesystem::path program = QCoreApplication::applicationDirPath().toStdString();
    std::string error;
    m_pStartPage->Fill(LoadLessons(LessonFolder(program), error),
                       LoadScenarios(ScenarioFolder(program), error), m_pDocuments->RecentFiles());
    m_pStartPage->show();
    // Brings the page above whatever else lies in the viewport.
    m_pStartPage->raise();
}

void CMainFrame::OnNewFromScenario() {
    std::string error;
    std::vector<Scenario> scenarios =
        LoadScenarios(ScenarioFolder(QCoreApplication::applicationDirPath().toStdString()), error);
    // Nothing to choose from, so the reason is reported instead of opening an empty dialog. When
    // at least one scenario was read, the error text goes to the dialog along with the list.
    if (scenarios.empty()) {
        QMessageBox::warning(this, QStringLiteral("Quorvan"),
                             tr("No scenario can be read. %1").arg(QString::fromStdString(error)));
        return;
    }
    ScenarioDialog dialog(std::move(scenarios), QString::fromStdString(error), this);
    if (dialog.exec() == QDialog::Accepted && dialog.Chosen() != nullptr) {
        // The chosen scenario is reached through the dialog, so it is used while the dialog still
        // exists.
        OpenScenario(*dialog.Chosen());
    }
}

// Opens a patient from the scenario, adds the graphs it names, arranges them, then sets the speed
// and switches the run on. Returns the new patient, or null when the manager made none; a graph
// that cannot be opened does not stop the rest.
CPacientDoc* CMainFrame::OpenScenario(const Scenario& scenario) {
    CPacientDoc* doc = m_pDocuments->NewFromScenario(scenario);
    if (doc == nullptr) {
        return nullptr;
    }
    const QStringList presets = GraphPresetNames();
    std::vector<QMdiSubWindow*> graphs;
    for (const std::string& graph : scenario.graphs) {
        // Scenarios name graphs by their preset text, and indexOf turns that into the index the
        // opener takes, -1 for an unknown name.
        const int index = presets.indexOf(QString::fromStdString(graph));
        if (index < 0) {
            statusBar()->showMessage(tr("The scenario names a graph there is none of: %1")
                                         .arg(QString::fromStdString(graph)));
            continue;
        }
        if (QMdiSubWindow* window = OpenGraphPresetWindow(index, *doc, m_bBlackBackground,
                                                          m_bClassroom, *m_pArea, m_pInfoBar)) {
            m_pDocuments->AddGraphWindow(*doc, *window);
            // Only windows that really opened are collected, so the workspace is divided among
            // these and no cell stays empty for a missing graph.
            graphs.push_back(window);
        }
    }
    // The graphs share the workspace, over the patient's data window.
    const QList<QRect> cells =
        TileCells(static_cast<int>(graphs.size()), m_pArea->viewport()->size());
    // Bounded by both lists: graphs beyond the number of cells keep the place they were opened at.
    for (size_t i = 0; i < graphs.size() && i < static_cast<size_t>(cells.size()); ++i) {
        graphs[i]->setGeometry(cells[static_cast<qsizetype>(i)]);
    }
    // A scenario is watched as it beats: at real speed, whatever the program's setting.
    if (doc->Thread() != nullptr) {
        doc->Thread()->SetRealSpeed(true);
    }
    // Comes after the graphs and the speed are set. Using the data page's own button keeps what it
    // shows in step with the run.
    if (CDataFrame* data = m_pDocuments->DataWindowOf(*doc)) {
        data->Page()->StartStopButton()->setChecked(true);
    }
    UpdateMenus();
    // The scenario's own graphs are no arrangement of the user's to keep.
    m_pLessons->KeepAsSaved(*doc);
    return doc;
}

// The one way in for recent files and dropped files. The extension alone decides: "shock.qlesson"
// goes to the lesson commands, while other paths go to the document manager as patients.
void CMainFrame::OpenFile(const std::filesystem::path& path) {
    if (path.extension() == ".qlesson") {
        m_pLessons->Open(path);
    } else {
        m_pDocuments->Open(path);
    }
}

// Each choice is compared with the one in force, and only a changed one is stored and passed on.
// Cancelling leaves everything as it was.
void CMainFrame::OnSettings() {
    CSettingsDlg dialog(m_bBlackBackground, m_bRealSpeed, m_bClassroom, m_valves, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Not written to the profile; the frame hands it to each graph window it opens from now on.
    m_bBlackBackground = dialog.BlackBackground();
    if (dialog.Classroom() != m_bClassroom) {
        // For the graph windows open now, at once, and those opened from now on.
        m_bClassroom = dialog.Classroom();
        SaveClassroomDisplay(m_bClassroom);
        for (QMdiSubWindow* window : m_pArea->subWindowList()) {
            SetGraphClassroom(*window, m_bClassroom);
        }
    }
    if (dialog.RunAtRealSpeed() != m_bRealSpeed) {
        m_bRealSpeed = dialog.RunAtRealSpeed();
        SaveRunAtRealSpeed(m_bRealSpeed);
        // Saving serves the next start; this call makes the change count in the present run.
        m_pDocuments->SetRunAtRealSpeed(m_bRealSpeed);
    }
    if (dialog.Valves() != m_valves) {
        // For patients opened from now on: a running patient keeps how it began.
        m_valves = dialog.Valves();
        SaveValveScheme(m_valves);
        m_pDocuments->SetValveScheme(m_valves);
    }
}

void CMainFrame::OnPrintSetup() {
    // Static, so the page setup chosen once is still there when the dialog is opened again, until
    // the program ends.
    static QPrinter printer;
    QPageSetupDialog dialog(&printer, this);
    dialog.exec();
}

void CMainFrame::OnManual() {
    // The window is made and its page loaded at first use only; later calls bring the same window
    // back.
    if (m_pHelpWindow == nullptr) {
        m_pHelpWindow = new HelpWindow(this);
        m_pHelpWindow->ShowPage();
    }
    m_pHelpWindow->show();
    // show does nothing for a window that is already open but covered, so it is raised and given
    // the focus as well.
    m_pHelpWindow->raise();
    m_pHelpWindow->activateWindow();
}

void CMainFrame::OnShortcuts() {
    QList<QAction*> commands{m_pNew,  m_pOpen, m_pSave, m_pPrint, m_pManual,
                             m_pUndo, m_pCut,  m_pCopy, m_pPaste};
    // The speed commands are owned by SpeedControls, which is asked for them at each opening of
    // the dialog.
    commands.append(m_pSpeed->Commands());
    ShortcutsDialog dialog(commands, this);
    dialog.exec();
}

void CMainFrame::OnAbout() {
    CAboutDlg dialog(this);
    dialog.exec();
}

void CMainFrame::RestoreBarState() {
    const BarState stored = LoadBarState();
    // A first start has version -1 and an empty state, and a layout of another version may
    // describe other bars; both keep the layout the constructor made.
    if (stored.version != kBarStateVersion || stored.state.isEmpty()) {
        return;
    }
    // A layout that does not fit these bars is refused whole by restoreState; the
    // first-start layout stays then.
    if (!restoreState(stored.state, kBarStateVersion)) {
        addDockWidget(Qt::LeftDockWidgetArea, m_pInfoBar);
        m_pInfoBar->show();
    }
}

// The version is written twice: inside Qt's data, where restoreState checks it, and beside it,
// where RestoreBarState can turn down a layout without trying it.
void CMainFrame::SaveBarStateNow() {
    SaveBarState(BarState{saveState(kBarStateVersion), kBarStateVersion});
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A further close event after closing was agreed passes without asking or saving again.
    if (m_bClosed) {
        event->accept();
        return;
    }
    // The prepared windows first, then each patient's own changes.
    if (!m_pLessons->AskBeforeClosing() || !m_pDocuments->CloseAll()) {
        // A refusal at either step keeps the program open. If the question about lessons is
        // refused, CloseAll is not called and no patient has been closed.
        event->ignore();
        return;
    }
    // Stored only once closing is certain, while the bars still stand as the user left them.
    SaveBarStateNow();
    // Only a width the user chose: the natural one follows the font of the next run.
    const CInfoListCtrl& info = *m_pInfoBar->InformationList();
    const int nameWidth = m_pInfoBar->InfoNameWidth();
    // With a natural width of 120, a column at 120 is passed as 0, which removes the entry, and
    // one widened to 180 is stored as 180.
    SaveInfoNameWidth(nameWidth == info.NaturalNameWidth() ? 0 : nameWidth);
    // Set before the windows are torn down, so activation and focus changes on the way no longer
    // reach the info bar.
    m_bClosed = true;
    event->accept();
}

// One local file among the dragged items is enough to accept the drag; dropEvent sorts out the
// rest.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        for (const QUrl& url : event->mimeData()->urls()) {
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    event->ignore();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // Files open one after another in the order they were dropped, lessons and patients mixed as
    // they come.
    for (const QUrl& url : urls) {
        // Only files of this machine: a remote address is never fetched.
        if (url.isLocalFile()) {
            OpenFile(TextPath(url.toLocalFile()));
        }
    }
}
