// The whole program on the offscreen platform, driven with mouse and key events: the
// empty frame, new patients and their data windows, Start/Stop, the info bar following
// the focus, saving and reopening personal data, the save prompts of Close and Exit, the
// profile across a restart, and the close of a running patient.

#include "AppTestSupport.h"
#include "QtTestMain.h"
#include "panels/InfoBarTestSupport.h"

#include "app/AppSettings.h"
#include "app/CDataFrame.h"
#include "app/CMainFrame.h"
#include "app/CPersonalDataPage.h"
#include "app/CQuorvanApp.h"
#include "app/CSettingsDlg.h"
#include "app/DocManager.h"
#include "app/HelpWindow.h"
#include "app/ScenarioDialog.h"
#include "app/StatusTimeField.h"
#include "app/WindowFit.h"
#include "document/CPacientDoc.h"
#include "graph/SubWindowPlacement.h"
#include "panels/CInfoBar.h"
#include "panels/CInfoListCtrl.h"
#include "panels/CParamListCtrl.h"
#include "run/CQuorvanThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#if QUORVAN_GRAPH_WINDOWS
#include "common/ColorRef.h"
#include "graph/CGrafFrame.h"
#include "graph/CGrafView.h"
#include "graph/CGraphListCtrl.h"
#include "graph/CInputView.h"
#include "model/Topology.h"
#include "panels/CInPlaceCombo.h"
#include "plot/PlotGeometry.h"
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>

namespace {

// Milliseconds, as an upper bound and not a delay. The TRY macros keep polling while events are
// processed and go on as soon as their condition holds, so a generous limit costs time only in a
// test that fails.
constexpr int kWait = 20000;

using Answer = DialogAnswers::Answer;

// Gives the titles as the actions hold them, with the ampersand that marks the access key, so
// callers compare with "&File" and not "File". Visibility is not looked at here, unlike in
// MenuEntries.
QStringList MenuTitles(const QMenuBar& bar) {
    QStringList titles;
    for (const QAction* action : bar.actions()) {
        titles << action->text();
    }
    return titles;
}

// The index is a place in the menu bar and shifts with its content: 1 is View in either state, but
// 2 is Help in the empty frame and Window once a patient is open. The action at that place must
// have a menu. A shortcut is joined with a tab, so New becomes "&New\tCtrl+N".
QStringList MenuEntries(const QMenuBar& bar, int menu) {
    QStringList entries;
    for (const QAction* action : bar.actions()[menu]->menu()->actions()) {
        // Tested before visibility, so a hidden separator still gives its "-", while a hidden
        // command leaves no trace in the list.
        if (action->isSeparator()) {
            entries << QStringLiteral("-");
        } else if (action->isVisible()) {
            QString text = action->text();
            if (!action->shortcut().isEmpty()) {
                text += QLatin1Char('\t') + action->shortcut().toString();
            }
            entries << text;
        }
    }
    return entries;
}

// Clicks the middle of the button. A QVERIFY that fails inside a helper returns from the helper
// alone: the test is marked as failed, yet its next lines still run, which is why callers check
// their document before they ask for its buttons.
void Click(QAbstractButton* button) {
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Opens the menu bar's menu of this title with a click and clicks the command in it.
void ClickMenuCommand(QMenuBar& bar, const QString& title, QAction* command) {
    // The title is compared with the action's raw text, so it needs its ampersand. A command that
    // opens a modal dialog holds this call until the dialog has gone, hence callers set up their
    // DialogAnswers or their timer before they call it.
    QAction* menuAction = nullptr;
    for (QAction* action : bar.actions()) {
        if (action->text() == title) {
            menuAction = action;
        }
    }
    QVERIFY(menuAction && menuAction->menu());
    // A menu title is no widget of its own. The click therefore goes to the bar, at the middle of
    // the rectangle that the bar gives to this action.
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier,
                      bar.actionGeometry(menuAction).center());
    QMenu* menu = menuAction->menu();
    // The menu has to be on screen before the position of the command in it is asked for and
    // clicked. The wait for it to hide again, at the end, makes sure that no open popup takes the
    // events a test sends next.
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), kWait);
    QVERIFY(command->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(command).center());
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), kWait);
}

// The value cells of every row of the list, shown or not, that hold a text.
int FilledValueCells(const CTreeListCtrl& list) {
    // Counts over all the roots, each with its whole subtree. Column 1 is the value column, so a
    // list that shows no patient must come to 0 even though its rows and their names are still
    // there.
    int filled = 0;
    for (const auto& root : list.GetRoots()) {
        for (CTreeListNode* node = root.get(); node != nullptr;) {
            filled += node->GetItem().GetText(1).isEmpty() ? 0 : 1;
            CTreeListNode* next = list.NextInSubtree(root.get(), node);
            // NextInSubtree may answer with null or with the very node it was given. Both mean
            // that the subtree is done; without the comparison the second answer would keep the
            // loop on one node for good.
            node = next == node ? nullptr : next;
        }
    }
    return filled;
}

// The click gives the field the focus as a user would, and the keys follow. The text goes in where
// the click left the cursor, so what a field holds afterwards equals what was typed only if it was
// empty before.
void TypeInto(QWidget* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    TypeText(field, text);
}

} // namespace

// Each test drives a program of its own: Qt Test runs init before and cleanup after each slot, and
// init clears the stored profile, so no test depends on what an earlier one left in it. Tests that
// need two runs in a row call Restart, which keeps the profile and the temporary folder. The
// helpers stand outside the slots section because Qt Test would run a private slot without
// arguments as a test.
class QuorvanAppTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithAnEmptyFrame();
    void newTwiceGivesTwoDataWindowsAndThePatientMenus();
    void startAndStopFlipTheToggleAndTheRun();
    void infoBarFollowsTheFocusedPatient();
    void heartRateEditedInTheBarChangesLaterCycles();
    void personalDataComeBackAsTyped();
    void personalFieldsRefuseWhatAFileCannotHold();
    void editsMarkThePatientModifiedAndCloseAsks();
    void closeWithCancelKeepsEveryWindow();
    void exitWithCancelAtTheSecondPromptClosesNothing();
    void openingAnOpenFileActivatesItsWindow();
    void impossibleValuesAndRunHazardsAreTold();
    void saveAsOntoAnotherOpenPatientsFileIsRefused();
    void recentListAndFloatedBarComeBackAfterARestart();
    void aStoredLayoutThatDoesNotFitIsIgnored();
    void closingARunningPatientReturnsPromptly();
    void closingTheShownPatientShowsTheNextOrNone();
    // Qt Test finds this by its name: the slot with the suffix _data fills the table, and the slot
    // without it runs once for each row, with init and cleanup around each run.
    void windowsFitTheScreen_data();
    void windowsFitTheScreen();
    void helpOpensTheManualAndTheShortcuts();
#if QUORVAN_GRAPH_WINDOWS
    // Declared under the same condition as its definition. The two graph tests further down are
    // declared in either build instead, and skip themselves where there are no graph windows.
    void cascadeKeepsUsableSizesAndTheWindowMenuListsTheWindows();
    void classroomDisplayTakesEffectOnOpenGraphWindows();
#endif
    void aWidenedInfoNameColumnIsRemembered();
    void untrustedPathsAreNeitherBlockingNorMarkup();
    void valueFilesFolderIsOfferedAndDeletionAsksFirst();
    void storeValuesRefusesAFileNotItsOwnAndSaysWhatItMended();
    void settingsKeepRealSpeedInTheProfile();
    void settingsValvesAreRememberedAndTakenByNewPatients();
    void graphCommandOpensATimePlotThatFillsWhileRunning();
    void graphWindowsFollowSaveAsAndGoWithTheirPatient();
    void droppedLocalFilesAreOpened();
    void aboutTellsTheVersion();
    void newFromScenarioMakesThePatientItDescribes();
    void screenshotOfARunningPatient();

private:
    // Valid only while m_app is set. Restart replaces the program, so a frame, document, page or
    // window pointer taken before it must be fetched again afterwards.
    CMainFrame& Frame() {
        return m_app->Frame();
    }
    DocManager& Docs() {
        return Frame().Documents();
    }
    CPacientDoc* NewPatient();
    CDataFrame* DataWindow(CPacientDoc* doc) {
        return Docs().DataWindowOf(*doc);
    }
    CPersonalDataPage* Page(CPacientDoc* doc) {
        return DataWindow(doc)->Page();
    }
    void Restart();
    void ExitWithoutPrompts();

    // Declared before m_app on purpose: members are destroyed in reverse order, so the program
    // goes before the folder that holds its patient files. The cleanup slot resets the two in that
    // same order.
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<CQuorvanApp> m_app;
};

// The profile is cleared before the program is built, so that it starts without the recent files,
// bar layout and settings of the test before. The folder is new too, which lets tests reuse plain
// file names.
void QuorvanAppTest::init() {
    QSettings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kAppTitle)).clear();
    m_files = std::make_unique<QTemporaryDir>();
    m_app = std::make_unique<CQuorvanApp>();
    // The list is laid out like a command line: the program's own name first, then files to open.
    // With the name alone the frame comes up without a patient.
    m_app->Start({QStringLiteral("quorvan")});
    // The offscreen screen is small, and the frame keeps inside it; the lists these tests
    // click need the room of a desktop.
    m_app->Frame().resize(1100, 760);
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
    // NewPatient sends Ctrl+N, and Qt matches a window's shortcuts only while that window is
    // active. The frame is therefore waited for until it is exposed, then activated, then waited
    // for again.
    Frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Frame()));
}

// Runs after a failed test as well, which may have stopped anywhere with patients modified or
// running. The order matters: documents close first, then the program is destroyed, and the folder
// with their files goes last.
void QuorvanAppTest::cleanup() {
    ExitWithoutPrompts();
    m_app.reset();
    m_files.reset();
}

// A save prompt here would be a modal dialog that nobody answers, and the test program would hang
// in it. Clearing the modified flags first lets the documents close unasked. The null check covers
// a test that stopped between destroying its program and building the next one.
void QuorvanAppTest::ExitWithoutPrompts() {
    if (!m_app) {
        return;
    }
    for (CPacientDoc* doc : Docs().Documents()) {
        doc->SetModifiedFlag(false);
    }
    // Arranged graph windows would ask to be saved as a lesson.
    Docs().CloseAll();
    Frame().close();
}

// Ends this run of the program and begins another. Unlike init it leaves the profile and m_files
// alone, so what the second run shows of the first must have come through the profile or a file.
void QuorvanAppTest::Restart() {
    ExitWithoutPrompts();
    m_app.reset();
    m_app = std::make_unique<CQuorvanApp>();
    m_app->Start({QStringLiteral("quorvan")});
    // The offscreen screen is small, and the frame keeps inside it; the lists these tests
    // click need the room of a desktop.
    m_app->Frame().resize(1100, 760);
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
    Frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Frame()));
}

// Makes a patient by the keyboard, as a user does, and returns null unless exactly one document
// was added: with 1 open before, there must be 2 after, and the new one is the last. Null mostly
// means that the shortcut did not arrive, so a test that has run a dialog activates the frame
// again before it calls this.
CPacientDoc* QuorvanAppTest::NewPatient() {
    const size_t before = Docs().Documents().size();
    QTest::keyClick(&Frame(), Qt::Key_N, Qt::ControlModifier);
    if (Docs().Documents().size() != before + 1) {
        return nullptr;
    }
    return Docs().Documents().back();
}

void QuorvanAppTest::startsWithAnEmptyFrame() {
    QCOMPARE(Frame().windowTitle(), QStringLiteral("Quorvan"));
    QCOMPARE(
        MenuTitles(*Frame().menuBar()),
        QStringList({QStringLiteral("&File"), QStringLiteral("&View"), QStringLiteral("&Help")}));
    // "Recent File" is the placeholder of an empty list, which holds because init has cleared the
    // profile. Save and Close are absent: the File menu differs when no patient is open.
    QCOMPARE(
        MenuEntries(*Frame().menuBar(), 0),
        QStringList({QStringLiteral("&New\tCtrl+N"), QStringLiteral("New from &Scenario..."),
                     QStringLiteral("&Open...\tCtrl+O"), QStringLiteral("Open &Lesson..."),
                     QStringLiteral("-"), QStringLiteral("P&rint Setup..."), QStringLiteral("-"),
                     QStringLiteral("Program S&ettings"), QStringLiteral("-"),
                     QStringLiteral("Recent File"), QStringLiteral("-"), QStringLiteral("E&xit")}));
    QCOMPARE(Frame().statusBar()->currentMessage(), QStringLiteral("Ready"));
    QVERIFY(Frame().InfoBar()->isVisible());
    QVERIFY(!Frame().InfoBar()->isFloating());
    QCOMPARE(Frame().dockWidgetArea(Frame().InfoBar()), Qt::LeftDockWidgetArea);
    // The bar and the workspace are both children of the frame, so their geometries share one
    // coordinate system and can be compared directly. This checks the place on screen, which the
    // dock area alone does not tell.
    QVERIFY(Frame().InfoBar()->geometry().right() < Frame().Area()->geometry().left());
    QVERIFY(Docs().Documents().empty());
    QCOMPARE(Frame().InfoBar()->Document(), nullptr);
    SaveScreenshot(Frame(), QStringLiteral("app-empty"));
}

void QuorvanAppTest::newTwiceGivesTwoDataWindowsAndThePatientMenus() {
    CPacientDoc* first = NewPatient();
    CPacientDoc* second = NewPatient();
    QVERIFY(first && second);
    QCOMPARE(DataWindow(first)->windowTitle(),
             QStringLiteral("Pacient : Data1  -  Personal Information"));
    QCOMPARE(DataWindow(second)->windowTitle(),
             QStringLiteral("Pacient : Data2  -  Personal Information"));
    // The frame's title names the active patient, and a new patient's window becomes the active
    // one, so Data2 is expected here and not Data1.
    QCOMPARE(Frame().windowTitle(), QStringLiteral("Quorvan - Data2"));
    QCOMPARE(MenuTitles(*Frame().menuBar()),
             QStringList({QStringLiteral("&File"), QStringLiteral("&View"),
                          QStringLiteral("&Window"), QStringLiteral("&Help")}));
    QCOMPARE(
        MenuEntries(*Frame().menuBar(), 1),
        QStringList({QStringLiteral("Graph"), QStringLiteral("Graph &Presets"),
                     QStringLiteral("&Info Bar"), QStringLiteral("&Lesson"), QStringLiteral("-"),
                     QStringLiteral("&Toolbar"), QStringLiteral("&Status Bar")}));
    QVERIFY(!Frame().PrintAction()->isEnabled());
    QVERIFY(!Frame().PrintPreviewAction()->isEnabled());
    QVERIFY(Frame().SaveAction()->isEnabled());
    QVERIFY(Frame().InfoBarAction()->isChecked());
    // A fixed window: it cannot be resized or maximised.
    CDataFrame* window = DataWindow(first);
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    // The flag above only takes the button away. This asks for the maximised state directly, which
    // has to be without effect too.
    window->showMaximized();
    QVERIFY(!window->isMaximized());

    // The running numbers are never given twice in a run.
    Restart();
    CPacientDoc* third = NewPatient();
    QVERIFY(third);
    QCOMPARE(third->Title(), std::string("Data1")); // a new run starts again
    QCOMPARE(NewPatient()->Title(), std::string("Data2"));
    // Data2 is closed without a prompt, since nothing was edited in it, and its number is not
    // handed out again. Naming by the count of open patients would give 1 + 1 = Data2 a second
    // time, where Data3 is expected.
    QVERIFY(Docs().Close(*Docs().Documents().back()));
    QCOMPARE(NewPatient()->Title(), std::string("Data3"));
}

void QuorvanAppTest::startAndStopFlipTheToggleAndTheRun() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    QPushButton* toggle = Page(doc)->StartStopButton();
    QCOMPARE(toggle->text(), QStringLiteral("Start Simulation"));
    Click(toggle);
    QCOMPARE(toggle->text(), QStringLiteral("Stop Simulation"));
    // Asked right after the click, without a wait: the thread counts as running as soon as the
    // button's handler returns. What depends on the work of the thread, the simulated time and the
    // status field, is polled instead.
    QVERIFY(doc->Thread()->IsRunning());
    QVERIFY(!Frame().InfoBar()->RefreshVolumesButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(doc->Thread()->SimulatedTime() > 0.5, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(Frame().TimeField()->text().contains(QStringLiteral("real time")),
                             kWait);

    Click(toggle);
    QCOMPARE(toggle->text(), QStringLiteral("Start Simulation"));
    QVERIFY(!doc->Thread()->IsRunning());
    QVERIFY(Frame().InfoBar()->RefreshVolumesButton()->isEnabled());
    // The text changes some time after the click, so its end is polled. Once it ends in "stopped"
    // it must still begin with the time reached, which the next check reads without waiting.
    QTRY_VERIFY_WITH_TIMEOUT(Frame().TimeField()->text().endsWith(QStringLiteral("stopped")),
                             kWait);
    QVERIFY(Frame().TimeField()->text().startsWith(QStringLiteral("t = ")));
}

// Three ways to change the patient are tried in turn: a click into a field of the first window,
// one into the second, and an activation through the area without any click. The second patient is
// shown to begin with, so each step has to change something in order to pass.
void QuorvanAppTest::infoBarFollowsTheFocusedPatient() {
    CPacientDoc* first = NewPatient();
    CPacientDoc* second = NewPatient();
    QVERIFY(first && second);
    QTest::mouseClick(Page(first)->LastNameEdit(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(Frame().InfoBar()->Document(), first, kWait);
    QTest::mouseClick(Page(second)->PatientIdEdit(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(Frame().InfoBar()->Document(), second, kWait);
    // Activating a window by the area (Ctrl+Tab, the Window menu) does it too.
    Frame().Area()->setActiveSubWindow(DataWindow(first));
    QTRY_COMPARE_WITH_TIMEOUT(Frame().InfoBar()->Document(), first, kWait);
}

// Follows one edit through its two stages. A typed value goes into the edited parameters and is
// marked as waiting; F5 has it taken over by the running simulation, after which the marks vanish
// and the cardiac output, computed with the new rate, changes.
void QuorvanAppTest::heartRateEditedInTheBarChangesLaterCycles() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    Click(Page(doc)->StartStopButton());
    QTRY_COMPARE_WITH_TIMEOUT(Frame().InfoBar()->Document(), doc, kWait);
    CInfoListCtrl& info = *Frame().InfoBar()->InformationList();
    CParamListCtrl& params = *Frame().InfoBar()->ParameterList();
    CTreeListNode* co = FindByLabels(
        info, {"Hemodynamical Parameters", "Left Ventricle", "Cardiac Output [l/min]"});
    QVERIFY(co);
    // The cell stays without a positive number until the run has delivered its first result.
    // Waiting for one makes sure that at75 holds a real value to compare with, and not an empty
    // text that any result would differ from.
    QTRY_VERIFY_WITH_TIMEOUT(co->GetItem().GetText(1).toDouble() > 0, kWait);
    const QString at75 = co->GetItem().GetText(1);
    CTreeListNode* rate = FindByLabels(params, {"Personal", "frequency [1/min]"});
    QVERIFY(Frame().PendingEditsField()->isHidden());
    QVERIFY(TypeIntoValue(params, rate, QStringLiteral("100")));
    QVERIFY(doc->IsModified());
    // The edit says what it waits for, in the status bar and in its row's tip.
    QTRY_VERIFY_WITH_TIMEOUT(!Frame().PendingEditsField()->isHidden(), kWait);
    QCOMPARE(Frame().PendingEditsField()->text(),
             QStringLiteral("1 change waits for Refresh Parameters (F5)"));
    QVERIFY(rate->GetItem().IsEmphasized());
    QVERIFY(rate->GetItem().GetToolTip().endsWith(
        QStringLiteral("This change waits for Refresh Parameters (F5).")));
    QTest::keyClick(&Frame(), Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(co->GetItem().GetText(1) != at75, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(Frame().PendingEditsField()->isHidden(), kWait);
    QVERIFY(!rate->GetItem().IsEmphasized());
    QVERIFY(!rate->GetItem().GetToolTip().contains(QStringLiteral("waits for")));
    // Active is the set that the run computes with, as opposed to Edited, which changed as soon as
    // the value was typed. It is polled because the running simulation takes the new values over
    // in its own time.
    QTRY_COMPARE_WITH_TIMEOUT(doc->Model().Active.Frequency, 100.0, kWait);
}

void QuorvanAppTest::personalDataComeBackAsTyped() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    CPersonalDataPage* page = Page(doc);
    TypeInto(page->FirstNameEdit(), QStringLiteral("Ren\u00e9e"));
    TypeInto(page->LastNameEdit(), QStringLiteral("M\u00fcller-\u00d8stergaard"));
    TypeInto(page->PatientIdEdit(), QStringLiteral("ID 42/7"));
    TypeInto(page->AgeEdit(), QStringLiteral("57"));
    TypeInto(page->AddressEdit(0), QStringLiteral("Rue de la Paix 3"));
    TypeInto(page->AddressEdit(2), QStringLiteral("F-75002 Paris"));
    TypeInto(page->InsuranceEdit(), QStringLiteral("Caisse \u00e0 part"));
    // A QPlainTextEdit receives its mouse events in its viewport, so the click goes there and
    // TypeInto is not used. The keys still go to the editor itself.
    QTest::mouseClick(page->CommentsEdit()->viewport(), Qt::LeftButton);
    TypeText(page->CommentsEdit(), QStringLiteral("first line"));
    QTest::keyClick(page->CommentsEdit(), Qt::Key_Return);
    TypeText(page->CommentsEdit(), QStringLiteral("second \u00b1 line"));
    QVERIFY(doc->IsModified());

    const QString path = m_files->filePath(QStringLiteral("renee.ptn"));
    {
        DialogAnswers answers({DialogAnswers::File(path)});
        // Makes the document manager take its file choices from the prepared answers, so that no
        // file dialog opens. The name that would have been proposed is recorded in texts, where it
        // is checked below.
        answers.AnswerFileChoices(Docs());
        QTest::mouseClick(page->FirstNameEdit(), Qt::LeftButton);
        QTest::keyClick(&Frame(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(answers.AllGiven());
        QCOMPARE(answers.texts.value(0), QStringLiteral("Data1.ptn")); // the proposal
    }
    QVERIFY(!doc->IsModified());
    QCOMPARE(doc->Title(), std::string("renee.ptn"));
    QCOMPARE(DataWindow(doc)->windowTitle(),
             QStringLiteral("Pacient : renee.ptn  -  Personal Information"));
    // A copy, not a reference: the document is closed further down, and this copy is what the
    // reopened patient is compared with.
    const PersonalData saved = doc->Personal();
    // The literal is split because a hex escape takes in all the hex digits that follow it:
    // "\xe9e" would be read as one number too large for a char. In the comments below, a space
    // after \xb1 ends the escape, so no split is needed there.
    QCOMPARE(saved.FirstName, std::string("Ren\xe9"
                                          "e"));
    QCOMPARE(saved.Comments, std::string("first line\r\nsecond \xb1 line"));
    QCOMPARE(saved.Age, std::string("57"));

    QVERIFY(Docs().Close(*doc));
    QVERIFY(Docs().Documents().empty());
    // Opened again through the recent-file list.
    QVERIFY(Frame().RecentFileAction(0)->isVisible());
    Frame().RecentFileAction(0)->trigger();
    QCOMPARE(Docs().Documents().size(), size_t(1));
    CPacientDoc* again = Docs().Documents().front();
    QVERIFY(again->Personal() == saved);
    CPersonalDataPage* shown = Page(again);
    QCOMPARE(shown->FirstNameEdit()->text(), QStringLiteral("Ren\u00e9e"));
    QCOMPARE(shown->CommentsEdit()->toPlainText(),
             QStringLiteral("first line\nsecond \u00b1 line"));
    // Saved again untouched, every byte and second comes back as it was.
    QVERIFY(Docs().Save(*again));
    QVERIFY(again->Personal() == saved);
}

void QuorvanAppTest::personalFieldsRefuseWhatAFileCannotHold() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    CPersonalDataPage* page = Page(doc);
    // Three characters are typed and two arrive: the one that Latin-1 lacks is dropped by itself,
    // without losing its neighbours or refusing the field's whole content. The age below drops its
    // letter in the same way, "4x2" giving "42".
    TypeInto(page->FirstNameEdit(), QStringLiteral("A\u20acB")); // the euro sign has no byte
    QCOMPARE(page->FirstNameEdit()->text(), QStringLiteral("AB"));
    TypeInto(page->AgeEdit(), QStringLiteral("4x2"));
    QCOMPARE(page->AgeEdit()->text(), QStringLiteral("42"));
    QTest::mouseClick(page->CommentsEdit()->viewport(), Qt::LeftButton);
    TypeText(page->CommentsEdit(), QStringLiteral("a\u2764b"));
    QCOMPARE(page->CommentsEdit()->toPlainText(), QStringLiteral("ab"));
    // The date stays within the file's 32-bit seconds.
    QVERIFY(page->DateEdit()->minimumDate().year() >= 1901);
    QVERIFY(page->DateEdit()->maximumDate() <= QDate(2038, 1, 19));
    page->DateEdit()->setFocus();
    page->DateEdit()->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(page->DateEdit(), QStringLiteral("2999"));
    QVERIFY(page->DateEdit()->date() <= QDate(2038, 1, 19));
    PersonalData taken;
    QVERIFY(page->TakePersonalData(taken));
    QCOMPARE(taken.FirstName, std::string("AB"));
}

void QuorvanAppTest::editsMarkThePatientModifiedAndCloseAsks() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    QVERIFY(!doc->IsModified());
    TypeInto(Page(doc)->AddressEdit(1), QStringLiteral("x"));
    QVERIFY(doc->IsModified());
    // Prepared before the window is closed: close() runs the prompt in an event loop of its own
    // and returns only once it has been answered, so afterwards it would be too late.
    DialogAnswers answers({DialogAnswers::Button(QMessageBox::No)});
    DataWindow(doc)->close();
    QVERIFY(answers.AllGiven());
    QCOMPARE(answers.texts.value(0), QStringLiteral("Save changes to Data1?"));
    QVERIFY(Docs().Documents().empty());
    // The document is gone at once, but its window may leave the area only when the event loop
    // gets to it, hence the wait. Without a patient the Window menu goes too, which brings the
    // titles from four back to three.
    QTRY_COMPARE_WITH_TIMEOUT(Frame().Area()->subWindowList().size(), 0, kWait);
    QCOMPARE(MenuTitles(*Frame().menuBar()).size(), 3);
}

void QuorvanAppTest::closeWithCancelKeepsEveryWindow() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    TypeInto(Page(doc)->FirstNameEdit(), QStringLiteral("Kept"));
    {
        DialogAnswers answers({DialogAnswers::Button(QMessageBox::Cancel)});
        // Goes through the keyboard path of the menu: Alt+F opens File, and the letter C picks
        // Close. The wait for the menu in between is needed because the letter has to reach the
        // open menu and not the field that had the focus.
        QTest::keyClick(Frame().menuBar(), Qt::Key_F, Qt::AltModifier);
        QMenu* file = Frame().menuBar()->actions()[0]->menu();
        QTRY_VERIFY_WITH_TIMEOUT(file->isVisible(), kWait);
        QTest::keyClick(file, Qt::Key_C);
        QTRY_VERIFY_WITH_TIMEOUT(answers.AllGiven(), kWait);
    }
    QCOMPARE(Docs().Documents().size(), size_t(1));
    QVERIFY(DataWindow(doc)->isVisible());
    QCOMPARE(Page(doc)->FirstNameEdit()->text(), QStringLiteral("Kept"));
    QVERIFY(doc->IsModified());
}

// Exit must collect all its answers before it closes anything. The No for the first patient is
// already given when the second prompt is cancelled, and yet the first must still be there, with
// its window and its modified flag.
void QuorvanAppTest::exitWithCancelAtTheSecondPromptClosesNothing() {
    CPacientDoc* first = NewPatient();
    CPacientDoc* second = NewPatient();
    QVERIFY(first && second);
    TypeInto(Page(first)->FirstNameEdit(), QStringLiteral("one"));
    TypeInto(Page(second)->FirstNameEdit(), QStringLiteral("two"));
    {
        DialogAnswers answers(
            {DialogAnswers::Button(QMessageBox::No), DialogAnswers::Button(QMessageBox::Cancel)});
        Frame().ExitAction()->trigger();
        QVERIFY(answers.AllGiven());
        QCOMPARE(answers.texts, QStringList({QStringLiteral("Save changes to Data1?"),
                                             QStringLiteral("Save changes to Data2?")}));
    }
    QVERIFY(Frame().isVisible());
    QCOMPARE(Docs().Documents().size(), size_t(2));
    QCOMPARE(Frame().Area()->subWindowList().size(), 2);
    QVERIFY(first->IsModified() && second->IsModified());

    // A save that fails counts as Cancel: nothing closes either.
    const QString unwritable = m_files->filePath(QStringLiteral("no/such/folder/x.ptn"));
    {
        DialogAnswers answers({DialogAnswers::Button(QMessageBox::Yes),
                               DialogAnswers::File(unwritable),
                               DialogAnswers::Button(QMessageBox::Ok)});
        answers.AnswerFileChoices(Docs());
        Frame().ExitAction()->trigger();
        QVERIFY(answers.AllGiven());
    }
    QVERIFY(Frame().isVisible());
    QCOMPARE(Docs().Documents().size(), size_t(2));
}

void QuorvanAppTest::openingAnOpenFileActivatesItsWindow() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    const std::filesystem::path path = m_files->filePath(QStringLiteral("p.ptn")).toStdString();
    std::string error;
    QVERIFY(doc->OnSaveDocument(path, error));
    // A second patient is made so that its window is the active one. Without it the first window
    // would be active anyway, and the last check would prove nothing. The count stays at 2 because
    // Open returns the document that already has this path.
    QVERIFY(NewPatient());
    QCOMPARE(Docs().Open(path), doc);
    QCOMPARE(Docs().Documents().size(), size_t(2));
    QCOMPARE(Frame().Area()->activeSubWindow(), DataWindow(doc));
}

void QuorvanAppTest::impossibleValuesAndRunHazardsAreTold() {
    // An edit the parameter cannot hold: the status bar says why, the value stays.
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    QTRY_COMPARE_WITH_TIMEOUT(Frame().InfoBar()->Document(), doc, kWait);
    CParamListCtrl& params = *Frame().InfoBar()->ParameterList();
    QVERIFY(TypeIntoValue(params, FindByLabels(params, {"Dialysis", "Dialysis pump", "T [s]"}),
                          QStringLiteral("0")));
    QCOMPARE(Frame().statusBar()->currentMessage(),
             QStringLiteral("T [s] = 0 is not allowed: it must be above 0"));
    // The refused 0 has not reached the edited parameters, which keep 1.0. Because nothing was
    // changed, the patient does not count as modified either.
    QCOMPARE(doc->Model().Edited.DialysisPeriod, 1.0);
    QVERIFY(!doc->IsModified());
    // Started with an aorta too stiff for the step: told before it runs.
    doc->Model().EditParameters([](ModelParameters& p) { p.C[4] = 5e-10; });
    doc->Patient().TakeEditedParameters();
    Click(Page(doc)->StartStopButton());
    QVERIFY(Frame().statusBar()->currentMessage().startsWith(
        QStringLiteral("Warning: the step of 3e-05 s is too long for the stiffest part of the "
                       "model, the Aorta (C[4] = 5e-10 m3/Pa")));
    Click(Page(doc)->StartStopButton());
    // A file holding a value its parameter cannot hold opens as it is, with a warning.
    {
        // Built outside the document manager, with the 0 put straight into the model because the
        // parameter list would refuse it. The manager does not know this document, so Open really
        // reads the file and does not just activate a window.
        auto odd = CPacientDoc::CreateNew();
        odd->Model().EditParameters([](ModelParameters& p) { p.R[9] = 0; });
        std::string error;
        const QString path = m_files->filePath(QStringLiteral("odd.ptn"));
        QVERIFY(odd->OnSaveDocument(path.toStdString(), error));
        DialogAnswers answers({DialogAnswers::Button(QMessageBox::Ok)});
        CPacientDoc* opened = Docs().Open(path.toStdString());
        QVERIFY(opened);
        QCOMPARE(opened->Model().Edited.R[9], 0.0);
        QCOMPARE(answers.texts.size(), 1);
        QCOMPARE(answers.texts.last(),
                 QStringLiteral("\"%1\" holds a value its parameter cannot hold, and runs with "
                                "it as the file has it: R[9] = 0 (must be above 0)")
                     .arg(path));
    }
}

void QuorvanAppTest::saveAsOntoAnotherOpenPatientsFileIsRefused() {
    CPacientDoc* first = NewPatient();
    QVERIFY(first);
    const QString path = m_files->filePath(QStringLiteral("taken.ptn"));
    std::string error;
    // The first patient now has this path as its own while it stays open. Writing the second one
    // there would leave two open patients on one file, each able to overwrite the other.
    QVERIFY(first->OnSaveDocument(path.toStdString(), error));
    CPacientDoc* second = NewPatient();
    QVERIFY(second);
    DialogAnswers answers({DialogAnswers::File(path), DialogAnswers::Button(QMessageBox::Yes),
                           DialogAnswers::Button(QMessageBox::Ok)});
    answers.AnswerFileChoices(Docs());
    QVERIFY(!Docs().SaveAs(*second));
    // The refusal must leave the second patient as it was: never saved, and so without a path. Had
    // the path been taken over before the check, a later Save would write to the first patient's
    // file unasked.
    QVERIFY(second->PathName().empty());
    QVERIFY(answers.texts.last().contains(QStringLiteral("another open patient")));
}

void QuorvanAppTest::recentListAndFloatedBarComeBackAfterARestart() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    // The name holds two things that Qt treats specially: in an action's text an ampersand marks
    // the access key, and in a window's title [*] stands for the modified mark. Both have to be
    // escaped where the name is shown and left alone in the path.
    const QString path = m_files->filePath(QStringLiteral("recent & [*].ptn"));
    {
        DialogAnswers answers({DialogAnswers::File(path)});
        answers.AnswerFileChoices(Docs());
        QVERIFY(Docs().SaveAs(*doc));
    }
    QVERIFY(Docs().Close(*doc));
    // A double click on the bar's title floats it.
    CInfoBar* bar = Frame().InfoBar();
    // Six pixels from the top and halfway across lies on the title bar of the dock. A double click
    // lower down would land on its content and float nothing.
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, 6));
    QTRY_VERIFY_WITH_TIMEOUT(bar->isFloating(), kWait);

    Restart();
    QVERIFY(Frame().InfoBar()->isFloating());
    QAction* recent = Frame().RecentFileAction(0);
    QVERIFY(recent->isVisible());
    // "&" and "[*]" show as they are.
    QCOMPARE(recent->text(), QStringLiteral("&1 ") +
                                 QString(path).replace(QStringLiteral("&"), QStringLiteral("&&")));
    recent->trigger();
    QCOMPARE(Docs().Documents().size(), size_t(1));
    // windowTitle() returns the text as it was set. A doubled [*][*] is Qt's way to write one
    // literal [*], so the title on screen shows the file name as it is.
    QCOMPARE(DataWindow(Docs().Documents().front())->windowTitle(),
             QStringLiteral("Pacient : recent & [*][*].ptn  -  Personal Information"));
}

void QuorvanAppTest::aStoredLayoutThatDoesNotFitIsIgnored() {
    ExitWithoutPrompts();
    m_app.reset();
    // The bytes are nonsense but carry the current version number, so a check of the version alone
    // would let them through: the refusal has to come from restoring the layout. They are written
    // after the old program is gone, so nothing it stores as it ends can replace them.
    SaveBarState(BarState{QByteArray("not a layout at all"), CMainFrame::kBarStateVersion});
    m_app = std::make_unique<CQuorvanApp>();
    m_app->Start({QStringLiteral("quorvan")});
    // The offscreen screen is small, and the frame keeps inside it; the lists these tests
    // click need the room of a desktop.
    m_app->Frame().resize(1100, 760);
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
    QVERIFY(Frame().InfoBar()->isVisible());
    QVERIFY(!Frame().InfoBar()->isFloating());
    QCOMPARE(Frame().dockWidgetArea(Frame().InfoBar()), Qt::LeftDockWidgetArea);
}

void QuorvanAppTest::closingARunningPatientReturnsPromptly() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    Click(Page(doc)->StartStopButton());
    // Waits until the worker has really computed something, so that the close below meets a thread
    // in the middle of its work and not one that is still starting.
    QTRY_VERIFY_WITH_TIMEOUT(doc->Thread()->SimulatedTime() > 0.1, kWait);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(Docs().Close(*doc));
    // A hang, not a speed, is what this looks for.
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(Docs().Documents().empty());
    QCOMPARE(Frame().InfoBar()->Document(), nullptr);
    // The patient leaves Documents() within Close, but is still counted as closing until its
    // worker has finished. Close does not wait for that, and so the count is polled down to 0.
    QTRY_COMPARE_WITH_TIMEOUT(Docs().ClosingCount(), size_t(0), kWait);
}

void QuorvanAppTest::closingTheShownPatientShowsTheNextOrNone() {
    CPacientDoc* first = NewPatient();
    QVERIFY(first);
    CInfoBar& bar = *Frame().InfoBar();
    CInfoListCtrl& info = *bar.InformationList();
    CParamListCtrl& params = *bar.ParameterList();
    // Both rows are looked up once and then read through all the changes of patient below. The
    // rows belong to the lists and stay in place; a change of patient only fills them with other
    // values.
    CTreeListNode* frequency = FindByLabels(params, {"Personal", "frequency [1/min]"});
    CTreeListNode* co = FindByLabels(
        info, {"Hemodynamical Parameters", "Left Ventricle", "Cardiac Output [l/min]"});
    QVERIFY(frequency && co);
    // The first patient told apart from the second by its heart rate.
    QVERIFY(TypeIntoValue(params, frequency, QStringLiteral("90")));
    Click(Page(first)->StartStopButton());
    CPacientDoc* second = NewPatient();
    QVERIFY(second);
    Click(Page(second)->StartStopButton());
    QTRY_COMPARE_WITH_TIMEOUT(bar.Document(), second, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(co->GetItem().GetText(1).toDouble() > 0, kWait);
    QCOMPARE(frequency->GetItem().GetText(1).toDouble(), 75.0);

    // File > Close of the running patient the bar shows: the bar shows the other one.
    ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&File"), Frame().CloseAction());
    QCOMPARE(Docs().Documents(), std::vector<CPacientDoc*>{first});
    QCOMPARE(bar.Document(), first);
    QCOMPARE(frequency->GetItem().GetText(1).toDouble(), 90.0);
    // The first patient has been running all along, so the row fills again with its results. A bar
    // that kept listening to the closed patient would stay without a value here.
    QTRY_VERIFY_WITH_TIMEOUT(co->GetItem().GetText(1).toDouble() > 0, kWait);
    QCOMPARE(Frame().windowTitle(), QStringLiteral("Quorvan - Data1"));

    // The last one closed: nothing of it is left in either list.
    {
        DialogAnswers answers({DialogAnswers::Button(QMessageBox::No)});
        ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&File"), Frame().CloseAction());
        QTRY_VERIFY_WITH_TIMEOUT(answers.AllGiven(), kWait);
    }
    QVERIFY(Docs().Documents().empty());
    QCOMPARE(bar.Document(), nullptr);
    QCOMPARE(FilledValueCells(params), 0);
    QCOMPARE(FilledValueCells(info), 0);
    QVERIFY(!bar.RefreshVolumesButton()->isEnabled());
    // The worker's last cycle message writes nothing into the empty bar.
    QTRY_COMPARE_WITH_TIMEOUT(Docs().ClosingCount(), size_t(0), kWait);
    // The worker has finished by now, but a message it sent earlier may still be queued. These 50
    // ms let the event loop deliver it before the cells are counted a second time.
    QTest::qWait(50);
    QCOMPARE(FilledValueCells(info), 0);
    QCOMPARE(Frame().windowTitle(), QStringLiteral("Quorvan"));
}

void QuorvanAppTest::aWidenedInfoNameColumnIsRemembered() {
    // A function and not a pointer, because Restart destroys the bar with its list; each call
    // finds the list of the program that is running at that moment. The same goes for widenBar
    // below.
    const auto infoList = [this] { return Frame().InfoBar()->InformationList(); };
    const int natural = infoList()->NaturalNameWidth();
    // A bar with room for the names and the values beside them.
    const auto widenBar = [this] {
        // The window grows first, so that a bar 640 pixels wide fits beside the workspace. The
        // check accepts 620, since the dock layout need not grant the exact width asked for.
        Frame().resize(1300, 760);
        Frame().resizeDocks({Frame().InfoBar()}, {640}, Qt::Horizontal);
        QTRY_VERIFY_WITH_TIMEOUT(Frame().InfoBar()->width() >= 620, kWait);
    };
    widenBar();
    QCOMPARE(infoList()->columnWidth(0), natural);
    // Dragged 40 pixels wider by the edge of its heading on the "Quorvan Info" tab.
    QTabBar* tabs = Frame().InfoBar()->Tabs();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    QTRY_VERIFY_WITH_TIMEOUT(infoList()->isVisible(), kWait);
    QHeaderView* header = infoList()->header();
    // The last pixel that belongs to the name column: with the section at 0 and 200 wide, x is
    // 199. That is within the handle where the header lets a column be resized. The height is
    // halved to stay clear of the edges.
    const QPoint edge(header->sectionViewportPosition(0) + header->sectionSize(0) - 1,
                      header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    QTest::mouseMove(header->viewport(), edge + QPoint(20, 0));
    QTest::mouseMove(header->viewport(), edge + QPoint(40, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(40, 0));
    QCOMPARE(infoList()->columnWidth(0), natural + 40);
    // The Value column takes what is left of the list, no more.
    QCOMPARE(header->sectionSize(1),
             std::max(header->minimumSectionSize(),
                      infoList()->viewport()->width() - header->sectionSize(0)));

    Restart();
    widenBar();
    QCOMPARE(infoList()->columnWidth(0), natural + 40);
    // A bar too narrow for both gives the values their room and keeps the chosen width.
    Frame().resizeDocks({Frame().InfoBar()}, {300}, Qt::Horizontal);
    // Two widths are kept apart here: the one shown, which gives way when the bar is narrow, and
    // the one chosen by the user, which InfoNameWidth still reports. Storing the shown one would
    // lose the user's choice as soon as the bar was made narrow.
    QTRY_VERIFY_WITH_TIMEOUT(infoList()->columnWidth(0) < natural, kWait);
    QCOMPARE(Frame().InfoBar()->InfoNameWidth(), natural + 40);
    widenBar();
    QCOMPARE(infoList()->columnWidth(0), natural + 40);
    // Back at its natural width, nothing is kept: the next run takes its font's width.
    infoList()->setColumnWidth(0, natural);
    Restart();
    widenBar();
    QCOMPARE(infoList()->columnWidth(0), natural);
    // The key itself must be gone, not just hold the natural width. A stored number would stay as
    // it is when a later run uses another font with a different natural width.
    QVERIFY(!QSettings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kAppTitle))
                 .contains(QStringLiteral("QuorvanBarState/InfoNameWidth")));
}

void QuorvanAppTest::windowsFitTheScreen_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scale");
    // A desktop panel of 30 pixels at the bottom; the frame a window manager draws.
    QTest::newRow("1024 x 768") << QSize(1024, 768) << 1.0;
    QTest::newRow("1366 x 768") << QSize(1366, 768) << 1.0;
    QTest::newRow("1600 x 1000") << QSize(1600, 1000) << 1.0;
    QTest::newRow("1024 x 768 at 2") << QSize(1024, 768) << 2.0;
    QTest::newRow("1366 x 768 at 2") << QSize(1366, 768) << 2.0;
    QTest::newRow("1600 x 1000 at 2") << QSize(1600, 1000) << 2.0;
}

void QuorvanAppTest::windowsFitTheScreen() {
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    // What the program sees of the screen: device pixels over the scale.
    const QRect available(0, 0, qRound(screen.width() / scale),
                          qRound((screen.height() - 30) / scale));
    // Tried with the borders the program assumes and with a thinner set, as a window manager may
    // draw either. A window that fits by its client area alone can still push its title bar or
    // border off the screen, so the margins are added before the check.
    for (const QMargins& frame : {AssumedWindowFrame(), QMargins(1, 22, 1, 5)}) {
        const QSize first = MainWindowSize(available.size());
        // Wherever the window manager put it first, the whole window ends inside.
        for (const QPoint at : {QPoint(0, 0), QPoint(200, 150), QPoint(-50, -40)}) {
            const QRect fitted = FitWindowInside(QRect(at, first), frame, available);
            QVERIFY2(available.contains(fitted.marginsAdded(frame)),
                     qPrintable(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y())));
            // Guards against a fit that reaches its goal by shrinking. The window may lose width
            // only where the screen is too narrow for it, and even then it has to use all but 8
            // pixels of what is available.
            QVERIFY(fitted.width() >= std::min(first.width(), available.width() - 8));
        }
    }
    // The main window can be that small, and the windows it opens keep inside its workspace.
    const QRect fitted = FitWindowInside(QRect(QPoint(0, 0), MainWindowSize(available.size())),
                                         AssumedWindowFrame(), available);
    Frame().setGeometry(fitted);
    QTRY_COMPARE_WITH_TIMEOUT(Frame().size(), fitted.size(), kWait);
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    QMdiArea& area = *Frame().Area();
    const auto insideWorkspace = [&area](const QMdiSubWindow* window) {
        // A subwindow's geometry is given in the coordinates of the area's viewport, so it can be
        // held against the viewport's own rectangle. That rectangle leaves out any space taken by
        // scroll bars.
        return area.viewport()->rect().contains(window->geometry());
    };
    // The data window whole where the workspace has room for it, else as large as the
    // workspace, its page scrolling in it.
    QVERIFY(insideWorkspace(DataWindow(doc)));
    QCOMPARE(DataWindow(doc)->size(),
             DataWindow(doc)->WholeSize().boundedTo(area.viewport()->size()));
#if QUORVAN_GRAPH_WINDOWS
    const QList<QAction*> presets = Frame().GraphPresetMenu()->actions();
    QCOMPARE(presets.size(), 4);
    for (QAction* preset : presets) {
        preset->trigger();
        // Creation order puts the newest window last whatever is on top or active, so this is the
        // window that the preset has just opened. In the end there are five: four presets and the
        // data window.
        QMdiSubWindow* opened = area.subWindowList(QMdiArea::CreationOrder).last();
        QVERIFY(qobject_cast<CGrafFrame*>(opened));
        QVERIFY2(insideWorkspace(opened), qPrintable(preset->text()));
    }
    QCOMPARE(area.subWindowList().size(), 5);
#endif
    // A window dragged past the right and bottom edges and the workspace scrolled to it,
    // or past the left and top edges: Tile still keeps every window inside, with no scroll
    // bars left.
    QMdiSubWindow* data = DataWindow(doc);
    for (const bool pastTopLeft : {false, true}) {
        if (pastTopLeft) {
            data->move(-60, -40);
        } else {
            // Leaves 40 by 30 pixels of the window inside, so the rest hangs over the right and
            // bottom edges and the scroll bars appear. The other pass moves the window to negative
            // positions, beyond the opposite corner.
            data->move(area.viewport()->width() - 40, area.viewport()->height() - 30);
        }
        QTRY_VERIFY_WITH_TIMEOUT(area.verticalScrollBar()->isVisible(), kWait);
        if (!pastTopLeft) {
            // Scrolls to the far end, so that Tile starts with a workspace whose origin is
            // shifted. Tiling that ignored the scroll position would put the windows beside the
            // visible part. At the top left there is no need for this, as the windows already lie
            // at negative positions.
            area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
            area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->maximum());
        }
        Frame().TileAction()->trigger();
        // What the windows' layouts do once the event loop has run counts too.
        QTest::qWait(200);
        const QList<QMdiSubWindow*> windows = area.subWindowList(QMdiArea::CreationOrder);
        // Where the workspace has cells of a usable size for all, the windows overlap none.
        bool roomForAll = true;
        // The cells are worked out as Tile would for this many windows, and each is compared with
        // the usable size of the window opened last. If a single cell is too small, windows have
        // to overlap to stay usable, and the check for overlaps below is left out.
        for (const QRect& cell : TileCells(static_cast<int>(windows.size()),
                                           area.viewport()->size(), UsableSize(*windows.last()))) {
            roomForAll = roomForAll && cell.width() >= UsableSize(*windows.last()).width() &&
                         cell.height() >= UsableSize(*windows.last()).height();
        }
        for (qsizetype i = 0; i < windows.size(); ++i) {
            QVERIFY2(insideWorkspace(windows[i]), qPrintable(windows[i]->windowTitle()));
            // Takes each pair once, as j stays below i. The loop does not run at all when the
            // workspace has no room for all the windows side by side.
            for (qsizetype j = 0; j < i && roomForAll; ++j) {
                QVERIFY(!windows[i]->geometry().intersects(windows[j]->geometry()));
            }
#if QUORVAN_GRAPH_WINDOWS
            // A tiled graph window's plot no smaller than 320 x 200 where the workspace has
            // room for that.
            if (const auto* graph = qobject_cast<CGrafFrame*>(windows[i])) {
                const QSize usable = UsableSize(*graph);
                QVERIFY(graph->size().width() >=
                        std::min(usable.width(), area.viewport()->width()));
                QVERIFY(graph->size().height() >=
                        std::min(usable.height(), area.viewport()->height()));
                // True only if the viewport is at least as large as the usable size both ways.
                // With a usable size of 400 x 300 and a viewport of 512 x 250, expandedTo gives
                // 512 x 300, which differs, so the plot's minimum is not asked for.
                if (area.viewport()->size().expandedTo(usable) == area.viewport()->size()) {
                    const PixelRect plot =
                        PlotRectForClient(graph->View()->width(), graph->View()->height());
                    QVERIFY2(plot.right - plot.left >= 320 && plot.bottom - plot.top >= 200,
                             qPrintable(QStringLiteral("%1 x %2")
                                            .arg(plot.right - plot.left)
                                            .arg(plot.bottom - plot.top)));
                }
            }
#endif
        }
        QVERIFY2(!area.horizontalScrollBar()->isVisible(), pastTopLeft ? "top left" : "");
        QVERIFY2(!area.verticalScrollBar()->isVisible(), pastTopLeft ? "top left" : "");
    }
}

void QuorvanAppTest::helpOpensTheManualAndTheShortcuts() {
    QCOMPARE(MenuEntries(*Frame().menuBar(), 2),
             QStringList({QStringLiteral("&User Manual\tF1"), QStringLiteral("&Keyboard Shortcuts"),
                          QStringLiteral("-"), QStringLiteral("&About Quorvan...")}));
    // Printing is not there: the toolbar shows no print button, the menu its entry disabled.
    QVERIFY(!Frame().PrintAction()->isEnabled());
    QVERIFY(!Frame().PrintButton()->isVisible());
    QWidget* printButton = Frame().Toolbar()->widgetForAction(Frame().PrintButton());
    QVERIFY(printButton == nullptr || !printButton->isVisible());
    QVERIFY(!Frame().Toolbar()->actions().contains(Frame().PrintAction()));
    QVERIFY(Frame().Toolbar()->widgetForAction(Frame().SaveAction())->isVisible());

    // F1: the manual's first page, with a page for each of a teacher's tasks.
    QTest::keyClick(&Frame(), Qt::Key_F1);
    // There is no manual window until it is first asked for, so the pointer is tested before the
    // visibility. The wait covers both the making and the showing of it.
    QTRY_VERIFY_WITH_TIMEOUT(Frame().Manual() != nullptr && Frame().Manual()->isVisible(), kWait);
    QTextBrowser* browser = Frame().Manual()->Browser();
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Quorvan User Manual")));
    const QStringList pages{QStringLiteral("open-a-scenario.md"),
                            QStringLiteral("read-the-loop.md"),
                            QStringLiteral("compare-with-a-reference.md"),
                            QStringLiteral("change-a-parameter.md"),
                            QStringLiteral("save-a-lesson.md"),
                            QStringLiteral("teach-a-lesson.md"),
                            QStringLiteral("export-a-figure.md")};
    // Taken as HTML because the file names are in the targets of the links, and plain text would
    // hold just their captions.
    const QString index = browser->toHtml();
    for (const QString& page : pages) {
        QVERIFY2(index.contains(page), qPrintable(page));
    }
    // Each page opens from its link, and its pictures load.
    for (const QString& page : pages) {
        browser->setSource(QUrl(page));
        // Compares the file name and not the whole address, since the browser resolves the
        // relative link against the page it is on.
        QTRY_VERIFY_WITH_TIMEOUT(browser->source().fileName() == page, kWait);
        QVERIFY2(browser->toPlainText().size() > 300, qPrintable(page));
        const QString html = browser->toHtml();
        const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
        int images = 0;
        for (auto match = image.globalMatch(html); match.hasNext();) {
            const QString name = match.next().captured(1);
            // Asks the document for the picture in the same way as the drawing code does. A
            // resource may come back as an image or as a pixmap, so either one counts as loaded,
            // and a missing file yields neither.
            const QVariant loaded =
                browser->document()->resource(QTextDocument::ImageResource, QUrl(name));
            QVERIFY2(!loaded.value<QImage>().isNull() || !loaded.value<QPixmap>().isNull(),
                     qPrintable(page + QStringLiteral(": ") + name));
            ++images;
        }
        // Without this count a page whose pictures had all dropped out would pass, because the
        // loop above would have nothing to check.
        QVERIFY2(images >= 1, qPrintable(page));
    }
    Frame().Manual()->close();

    // Help > Keyboard Shortcuts: the keys of the commands.
    QTimer look;
    QString listed;
    // The dialog is modal and holds the menu click below until it is closed, so it has to be read
    // and closed from inside its own event loop. A repeating timer does that, trying every 20 ms
    // until the dialog is the active modal widget. The text is taken before Escape is sent.
    connect(&look, &QTimer::timeout, this, [&listed] {
        if (auto* dialog = qobject_cast<ShortcutsDialog*>(QApplication::activeModalWidget())) {
            listed = dialog->Text()->toPlainText();
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    look.start(20);
    ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&Help"), Frame().ShortcutsAction());
    QTRY_VERIFY_WITH_TIMEOUT(!listed.isEmpty(), kWait);
    look.stop();
    for (const QString& entry :
         {QStringLiteral("Ctrl+N"), QStringLiteral("Ctrl+O"), QStringLiteral("Ctrl+S"),
          QStringLiteral("F1"), QStringLiteral("Enter")}) {
        QVERIFY2(listed.contains(entry), qPrintable(entry));
    }
}

#if QUORVAN_GRAPH_WINDOWS
void QuorvanAppTest::cascadeKeepsUsableSizesAndTheWindowMenuListsTheWindows() {
    // The workspace of a 1024 x 768 screen.
    const QRect available(0, 0, 1024, 738);
    const QRect fitted = FitWindowInside(QRect(QPoint(0, 0), MainWindowSize(available.size())),
                                         AssumedWindowFrame(), available);
    Frame().setGeometry(fitted);
    QTRY_COMPARE_WITH_TIMEOUT(Frame().size(), fitted.size(), kWait);
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    QMdiArea& area = *Frame().Area();
    const QList<QAction*> presets = Frame().GraphPresetMenu()->actions();
    presets[0]->trigger();
    auto* first = qobject_cast<CGrafFrame*>(area.subWindowList(QMdiArea::CreationOrder).last());
    QVERIFY(first);
    // The first graph window leaves "Start Simulation" in view and can be clicked there.
    QPushButton* start = Page(doc)->StartStopButton();
    // The button sits deep inside the data window. Its rectangle is mapped into the viewport's
    // coordinates, the ones that the geometry of the graph window uses, so that the two can be
    // tested for overlap.
    const QRect startInArea(start->mapTo(area.viewport(), QPoint(0, 0)), start->size());
    QVERIFY(!first->geometry().intersects(startInArea));
    QVERIFY(area.viewport()->rect().contains(first->geometry()));
    // childAt returns the widget on top at that point. It proves more than the rectangles do:
    // nothing else lies over the button, so a real click would reach it.
    QCOMPARE(area.viewport()->childAt(startInArea.center()), start);
    // A preset's window starts with its form folded.
    QVERIFY(first->Form()->Collapsed());
    for (int i = 1; i < presets.size(); ++i) {
        presets[i]->trigger();
    }
    const QList<QMdiSubWindow*> windows = area.subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(windows.size(), 5);

    // Window > Cascade, with a click: each graph window keeps a plot of 320 x 200 or more,
    // a title bar further down than the one before.
    ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&Window"), Frame().CascadeAction());
    QTest::qWait(100);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (const auto* graph = qobject_cast<CGrafFrame*>(windows[i])) {
            const PixelRect plot =
                PlotRectForClient(graph->View()->width(), graph->View()->height());
            QVERIFY2(plot.right - plot.left >= 320 && plot.bottom - plot.top >= 200,
                     qPrintable(QStringLiteral("%1: %2 x %3")
                                    .arg(graph->windowTitle())
                                    .arg(plot.right - plot.left)
                                    .arg(plot.bottom - plot.top)));
            QVERIFY(area.viewport()->rect().contains(graph->geometry()));
        }
        // A cascade that runs out of height begins again at the top. A window at y = 0 is taken as
        // such a new beginning and is not compared with the one before it.
        if (i > 0 && windows[i]->y() > 0) {
            QVERIFY(windows[i]->y() > windows[i - 1]->y());
        }
    }

    // The Window menu names every window with its patient and its graph, the active one
    // checked; choosing an entry with the keyboard activates its window.
    QMenu* menu = nullptr;
    for (QAction* action : Frame().menuBar()->actions()) {
        if (action->text() == QStringLiteral("&Window")) {
            menu = action->menu();
        }
    }
    QVERIFY(menu);
    // The window opened last is made active, so the mark has to sit on entry 5. Afterwards the key
    // 2 chooses the second entry, which is windows[1], so the activation visibly moves to another
    // window.
    area.setActiveSubWindow(windows[4]);
    QTest::keyClick(Frame().menuBar(), Qt::Key_W, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), kWait);
    QStringList entries;
    QStringList checked;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            entries << action->text();
        }
        if (action->isChecked()) {
            checked << action->text();
        }
    }
    QCOMPARE(entries,
             QStringList({QStringLiteral("&Cascade"), QStringLiteral("&Tile"),
                          QStringLiteral("&1 Pacient : Data1  -  Personal Information"),
                          QStringLiteral("&2 Pacient : Data1  -  Graph x : t[s] , y : P[mmHg]"),
                          QStringLiteral("&3 Pacient : Data1  -  Graph x : V[ml] , y : P[mmHg]"),
                          QStringLiteral("&4 Pacient : Data1  -  Graph x : V[ml] , y : P[mmHg]"),
                          QStringLiteral("&5 Pacient : Data1  -  Graph x : t[s] , y : F[l/s]")}));
    QCOMPARE(checked, QStringList{entries.last()});
    QTest::keyClick(menu, Qt::Key_2);
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(area.activeSubWindow(), windows[1], kWait);
}
void QuorvanAppTest::classroomDisplayTakesEffectOnOpenGraphWindows() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    Frame().GraphPresetMenu()->actions().front()->trigger();
    auto* graph = qobject_cast<CGrafFrame*>(Frame().Area()->subWindowList().last());
    QVERIFY(graph);
    QVERIFY(!graph->View()->Classroom());
    // The line width before the change, kept as the measure for both passes: greater than this
    // with the classroom display on, and exactly this again once it is off.
    const int thin = graph->View()->Colors().lineWidth;
    // Program Settings, "Classroom display" ticked with a click and OK with Enter; then off.
    for (const bool on : {true, false}) {
        QTimer answer;
        bool answered = false;
        connect(&answer, &QTimer::timeout, this, [&answered] {
            auto* dialog = qobject_cast<CSettingsDlg*>(QApplication::activeModalWidget());
            // The timer keeps firing while the dialog is open. Without the flag a second round
            // could click the box again and undo the first click before Enter arrives.
            if (dialog == nullptr || answered) {
                return;
            }
            answered = true;
            // Hands the input over to a separate event, so that the timer's own handler has
            // returned before Enter closes the dialog. With the dialog as its context, the call is
            // dropped should the dialog be gone by then.
            QTimer::singleShot(0, dialog, [dialog] {
                QTest::mouseClick(dialog->ClassroomBox(), Qt::LeftButton, {},
                                  QPoint(4, dialog->ClassroomBox()->height() / 2));
                QTest::keyClick(dialog, Qt::Key_Return);
            });
        });
        answer.start(20);
        ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&File"), Frame().SettingsAction());
        QTRY_VERIFY_WITH_TIMEOUT(answered && QApplication::activeModalWidget() == nullptr, kWait);
        // The open window at once: its display, its curves' width, its axes drawn anew.
        QCOMPARE(Frame().Classroom(), on);
        QCOMPARE(graph->View()->Classroom(), on);
        QVERIFY(on ? graph->View()->Colors().lineWidth > thin
                   : graph->View()->Colors().lineWidth == thin);
    }
}
#endif

void QuorvanAppTest::untrustedPathsAreNeitherBlockingNorMarkup() {
    const QString fifo = m_files->filePath(QStringLiteral("pipe.ptn"));
    // A named pipe that nobody writes to: opening it for reading in the usual way would block
    // without end. The program has to notice that it is no regular file and say so, which the
    // limit of five seconds checks.
    QCOMPARE(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    DialogAnswers answers(
        {DialogAnswers::Button(QMessageBox::Ok), DialogAnswers::Button(QMessageBox::Ok)});
    QElapsedTimer clock;
    clock.start();
    // The pipe's name follows something that looks like an option with a value, and is to be
    // treated as a file all the same. Two messages are expected, the first for the pipe and the
    // second for the missing file; "-style" brings none of its own.
    m_app->Start({QStringLiteral("quorvan"), QStringLiteral("-style"), fifo,
                  m_files->filePath(QStringLiteral("missing.ptn"))});
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(answers.AllGiven());
    QVERIFY(Docs().Documents().empty());
    QVERIFY(answers.texts.value(0).contains(QStringLiteral("pipe.ptn")));
}

void QuorvanAppTest::valueFilesFolderIsOfferedAndDeletionAsksFirst() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    CPersonalDataPage* page = Page(doc);
    // The path is relative to the directory the tests run in, and that directory is shared by them
    // all, unlike m_files. The question about a missing folder comes only if none is there, so
    // each test that makes the folder removes it at its end.
    QVERIFY(!std::filesystem::exists("Values"));
    {
        DialogAnswers answers({DialogAnswers::Button(QMessageBox::No)});
        Click(page->StoreValuesBox());
        QVERIFY(answers.AllGiven());
        QVERIFY(answers.texts.value(0).contains(QStringLiteral("does not exist")));
    }
    // Declining must undo the tick that the click has just made. Otherwise the page would claim to
    // store values while the thread does not.
    QVERIFY(!page->StoreValuesBox()->isChecked());
    QVERIFY(!doc->Thread()->StoreValues());
    {
        DialogAnswers answers({DialogAnswers::Button(QMessageBox::Yes)});
        Click(page->StoreValuesBox());
        QVERIFY(answers.AllGiven());
    }
    QVERIFY(std::filesystem::is_directory("Values"));
    QVERIFY(doc->Thread()->StoreValues());
    Click(page->StartStopButton());
    // Either sign of a finished cycle will do. The label may already have moved past "1 cycle"
    // when it is looked at, while the count kept by the thread only has to have reached 1.
    QTRY_VERIFY_WITH_TIMEOUT(page->ValueFilesLabel()->text().contains(QStringLiteral("1 cycle")) ||
                                 doc->Thread()->ValueFiles().cyclesWritten >= 1,
                             kWait);
    QTRY_VERIFY_WITH_TIMEOUT(page->ValueFilesLabel()->isVisible(), kWait);
    Click(page->StartStopButton());
    Click(page->StoreValuesBox());
    QVERIFY(std::filesystem::exists("Values/flow.dat"));

    {
        DialogAnswers answers({DialogAnswers::Button(QMessageBox::No)});
        Click(page->DeleteValueFilesButton());
        QVERIFY(answers.AllGiven());
        // The default button is what a hasty Enter would press. For a deletion that cannot be
        // undone it has to be No.
        QCOMPARE(answers.defaults.value(0), QMessageBox::No);
        QVERIFY(answers.texts.value(0).contains(QStringLiteral("Values")));
    }
    QVERIFY(std::filesystem::exists("Values/flow.dat"));
    {
        DialogAnswers answers({DialogAnswers::Button(QMessageBox::Yes)});
        Click(page->DeleteValueFilesButton());
        QVERIFY(answers.AllGiven());
    }
    QVERIFY(!std::filesystem::exists("Values/flow.dat"));
    std::filesystem::remove_all("Values");
}

void QuorvanAppTest::storeValuesRefusesAFileNotItsOwnAndSaysWhatItMended() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    CPersonalDataPage* page = Page(doc);
    std::filesystem::create_directories("Values");
    const std::string converted = "time;RA;RV;LA;LV\n0;1;2;3;4\n";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the box is clicked. Binary mode keeps the bare LF line ends as they are written; they
    // are what makes the file differ from the program's own, which end in CR LF.
    std::ofstream("Values/Vm.dat", std::ios::binary) << converted;
    {
        DialogAnswers answers({DialogAnswers::Button(QMessageBox::Ok)});
        Click(page->StoreValuesBox());
        QVERIFY(answers.AllGiven());
        QVERIFY2(answers.texts.value(0).contains(QStringLiteral("Vm.dat")) &&
                     answers.texts.value(0).contains(QStringLiteral("LF alone")),
                 qPrintable(answers.texts.value(0)));
    }
    QVERIFY(!page->StoreValuesBox()->isChecked());
    QVERIFY(!doc->Thread()->StoreValues());
    std::ifstream in("Values/Vm.dat", std::ios::binary);
    // The refusal must not touch the file. It is read back in binary and compared whole, so even a
    // mended line end would show.
    QCOMPARE(std::string(std::istreambuf_iterator<char>(in), {}), converted);

    // A file torn by a run killed as it appended is cut back, and the user told.
    std::ofstream("Values/Vm.dat", std::ios::binary | std::ios::trunc)
        << "time;RA;RV;LA;LV\r\n0;1;2;3;4\r\n"
        << std::string(300, '\0');
    {
        DialogAnswers answers({DialogAnswers::Button(QMessageBox::Ok)});
        Click(page->StoreValuesBox());
        QVERIFY(answers.AllGiven());
        QVERIFY2(answers.texts.value(0).contains(QStringLiteral("Vm.dat\" ended inside a cycle")),
                 qPrintable(answers.texts.value(0)));
    }
    QVERIFY(doc->Thread()->StoreValues());
    // What is left are the two whole lines: the heading with 16 characters and the row with 9,
    // each with 2 for its line end, so 18 + 11 = 29. The 300 zero bytes behind them are cut off.
    QCOMPARE(std::filesystem::file_size("Values/Vm.dat"), uintmax_t{29});
    Click(page->StoreValuesBox());
    std::filesystem::remove_all("Values");
}

void QuorvanAppTest::settingsKeepRealSpeedInTheProfile() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    QVERIFY(!doc->Thread()->RealSpeed());
    QVERIFY(!Frame().Classroom());
    // Set up before the command is triggered: trigger() below returns only after the dialog has
    // closed, and this call runs inside the dialog's event loop. The later tests with a zero timer
    // before a trigger() work in the same way.
    QTimer::singleShot(0, this, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto boxes = dialog->findChildren<QCheckBox*>();
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[0]->text(), QStringLiteral("Black background"));
        QVERIFY(boxes[0]->isChecked());
        // The classroom display is off until chosen.
        QCOMPARE(boxes[2]->text(), QStringLiteral("Classroom display"));
        QVERIFY(!boxes[2]->isChecked());
        // On the box itself: a check box wider than its text takes no click beyond it.
        const auto onBox = [](QCheckBox* box) { return QPoint(8, box->height() / 2); };
        QTest::mouseClick(boxes[1], Qt::LeftButton, {}, onBox(boxes[1]));
        QTest::mouseClick(boxes[2], Qt::LeftButton, {}, onBox(boxes[2]));
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    Frame().SettingsAction()->trigger();
    QVERIFY(Frame().RunAtRealSpeed());
    QVERIFY(Frame().Classroom());
    // For the patients made from now on: an open one keeps the speed its toolbar set.
    QVERIFY(!doc->Thread()->RealSpeed());
    // The offscreen platform gives the main window no activation back after the dialog.
    Frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Frame()));
    CPacientDoc* later = NewPatient();
    QVERIFY(later);
    QVERIFY(later->Thread()->RealSpeed());
    // Read from the profile itself and not from the frame, which shows that OK stores the choices
    // at once. The restart that follows checks the other half, that a new program takes them from
    // there.
    QVERIFY(LoadRunAtRealSpeed());
    QVERIFY(LoadClassroomDisplay());
    Restart();
    QVERIFY(Frame().RunAtRealSpeed());
    QVERIFY(Frame().Classroom());
    QVERIFY(NewPatient()->Thread()->RealSpeed());
}

void QuorvanAppTest::settingsValvesAreRememberedAndTakenByNewPatients() {
    CPacientDoc* before = NewPatient();
    QVERIFY(before);
    QCOMPARE(before->Patient().Numerics.valves, ValveScheme::Sealed);
    QCOMPARE(Frame().TimeField()->toolTip(), QStringLiteral("Valves: sealed, step 3e-05 s"));
    QTimer::singleShot(0, this, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* valves = dialog->findChild<QComboBox*>();
        QVERIFY(valves);
        QCOMPARE(valves->currentIndex(), 0);
        QVERIFY(valves->currentText().startsWith(QStringLiteral("Sealed")));
        SaveScreenshot(*dialog, QStringLiteral("app-settings-valves"));
        // Chosen with the keyboard, as a user tabs to it.
        valves->setFocus();
        // One step down from entry 0, the sealed scheme, to the next one. The text is checked
        // before Enter, so a change in the order of the entries fails here and not in a confusing
        // place later.
        QTest::keyClick(valves, Qt::Key_Down);
        QVERIFY(valves->currentText().startsWith(QStringLiteral("Step-end")));
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    Frame().SettingsAction()->trigger();
    QCOMPARE(LoadValveScheme(), ValveScheme::StepEnd);
    // A patient already open keeps how it began; the next ones take the choice.
    QCOMPARE(before->Patient().Numerics.valves, ValveScheme::Sealed);
    // The frame is the active window again once the dialog has gone.
    Frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Frame(), 5000));
    CPacientDoc* after = NewPatient();
    QVERIFY(after);
    QCOMPARE(after->Patient().Numerics.valves, ValveScheme::StepEnd);
    // The tip describes the patient in front, so it changes with the new one although the older
    // patient is still open with sealed valves. It is polled because the field is refreshed after
    // the patient is made.
    QTRY_COMPARE_WITH_TIMEOUT(Frame().TimeField()->toolTip(),
                              QStringLiteral("Valves: step-end, step 3e-05 s"), 5000);
    Restart();
    CPacientDoc* restarted = NewPatient();
    QVERIFY(restarted);
    QCOMPARE(restarted->Patient().Numerics.valves, ValveScheme::StepEnd);
}

#if QUORVAN_GRAPH_WINDOWS

namespace {

// The graph windows of the area, in the order they were opened.
QList<CGrafFrame*> GraphWindows(QMdiArea& area) {
    // The area holds data windows as well; the cast keeps the graph windows alone. Asking for
    // creation order makes graphs[0] the first one opened, whatever has been activated since.
    QList<CGrafFrame*> frames;
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder)) {
        if (auto* frame = qobject_cast<CGrafFrame*>(window)) {
            frames << frame;
        }
    }
    return frames;
}

// Adds a curve of the LV pressure through the window's curve list: its last, empty row
// gets the compartment chosen from the drop-down.
void AddLvCurve(CGrafFrame& frame) {
    CGraphListCtrl& list = *frame.Form()->List();
    const int row = list.GetRowCount() - 1;
    ClickCell(list, row, 0);
    auto* combo = qobject_cast<CInPlaceCombo*>(list.GetEditor());
    QVERIFY(combo);
    QTRY_VERIFY_WITH_TIMEOUT(combo->view()->isVisible(), kWait);
    const int entry = combo->findText(QString::fromLatin1(CompartmentNames[compartment::LV]));
    QVERIFY(entry >= 0);
    // Choosing the row in the drop-down's view only marks it. The Return key then commits it and
    // closes the drop-down, as it does for a user.
    combo->view()->setCurrentIndex(combo->model()->index(entry, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!combo->view()->isVisible(), kWait);
    // Offscreen, no window gets the activation back when the drop-down hides.
    if (QApplication::activeWindow() == nullptr) {
        list.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list.window()));
    }
    // The editor ends its work when it loses the focus. If it is still open, it is first given the
    // focus and then has it taken away by the list, so that the loss really happens.
    if (list.GetEditor() != nullptr) {
        combo->setFocus(Qt::OtherFocusReason);
        list.setFocus(Qt::OtherFocusReason);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!list.GetEditor(), kWait);
    // The lock is held to the end of the function, because a running simulation may be adding to
    // the plot while its curves are looked at.
    const auto lock = frame.LockPlot();
    QVERIFY(!frame.Plot().curves.empty());
}

// Pixels of the first curve's colour inside the plot area.
int CurvePixels(CGrafFrame& frame) {
    const QImage& image = frame.View()->Image();
    QRgb color = 0;
    PixelRect r;
    {
        // Colour and plot area are copied under the lock, which is given back before the slow walk
        // over the pixels. There must be a curve already, so AddLvCurve comes first.
        const auto lock = frame.LockPlot();
        color = ToQColor(frame.Plot().curves.at(0).color).rgb();
        r = frame.Plot().plotRect;
    }
    int n = 0;
    // The plot's right and bottom edges are exclusive, and the area is clipped to the image on all
    // sides, as pixel() may not be asked for a point outside. Only exact matches count, so pixels
    // blended with the background are left out.
    for (int y = std::max(r.top, 0); y < r.bottom && y < image.height(); ++y) {
        for (int x = std::max(r.left, 0); x < r.right && x < image.width(); ++x) {
            n += image.pixel(x, y) == color;
        }
    }
    return n;
}

// Clicks OK in the Graph Axes dialog once it shows: the default axes, time and pressure.
void AcceptGraphAxesSoon(QObject* context) {
    // Has to be called before the command that opens the dialog, since that command does not
    // return until the dialog is closed. It works once, so a test that opens two graphs calls it
    // twice.
    QTimer::singleShot(0, context, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("OK")) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        dialog->reject(); // and the test finds no window
    });
}

} // namespace

void QuorvanAppTest::graphCommandOpensATimePlotThatFillsWhileRunning() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    // Cancel in the axes dialog opens nothing.
    QTimer::singleShot(0, this, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    Frame().GraphAction()->trigger();
    QVERIFY(GraphWindows(*Frame().Area()).isEmpty());

    AcceptGraphAxesSoon(this);
    Frame().GraphAction()->trigger();
    const QList<CGrafFrame*> graphs = GraphWindows(*Frame().Area());
    QCOMPARE(graphs.size(), 1);
    CGrafFrame* graph = graphs.front();
    QCOMPARE(graph->windowTitle(),
             QStringLiteral("Pacient : Data1  -  Graph x : t[s] , y : P[mmHg]"));
    QCOMPARE(Docs().DocumentOf(graph), doc);
    AddLvCurve(*graph);
    // The colour may already be found in the plot area before the run, so growth is measured
    // against this count: with 40 pixels at first, more than 140 are needed.
    const int before = CurvePixels(*graph);
    Click(Page(doc)->StartStopButton());
    QTRY_VERIFY_WITH_TIMEOUT(CurvePixels(*graph) > before + 100, kWait);
    Click(Page(doc)->StartStopButton());
}

void QuorvanAppTest::graphWindowsFollowSaveAsAndGoWithTheirPatient() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    for (int i = 0; i < 2; ++i) {
        AcceptGraphAxesSoon(this);
        Frame().GraphAction()->trigger();
    }
    QList<CGrafFrame*> graphs = GraphWindows(*Frame().Area());
    QCOMPARE(graphs.size(), 2);
    for (CGrafFrame* graph : graphs) {
        AddLvCurve(*graph);
    }
    Frame().Area()->setActiveSubWindow(DataWindow(doc));
    Click(Page(doc)->StartStopButton());
    QTRY_VERIFY_WITH_TIMEOUT(CurvePixels(*graphs[1]) > 100, kWait);
    SaveScreenshot(Frame(), QStringLiteral("app-graphs"));

    const QString path = m_files->filePath(QStringLiteral("graphed.ptn"));
    {
        DialogAnswers answers({DialogAnswers::File(path)});
        answers.AnswerFileChoices(Docs());
        QVERIFY(Docs().SaveAs(*doc));
    }
    for (CGrafFrame* graph : graphs) {
        QVERIFY2(graph->windowTitle().startsWith(QStringLiteral("Pacient : graphed.ptn  -  Graph")),
                 qPrintable(graph->windowTitle()));
    }

    // Running, with both graph windows drawing: the close returns and takes them along.
    QPointer<CGrafFrame> first = graphs[0];
    QPointer<CGrafFrame> second = graphs[1];
    QElapsedTimer clock;
    clock.start();
    QVERIFY(Docs().Close(*doc));
    QVERIFY(clock.elapsed() < 5000); // a hang, not a speed, is what this looks for
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull() && second.isNull(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(Docs().ClosingCount(), size_t(0), kWait);
    QCOMPARE(Frame().Area()->subWindowList().size(), 0);
}

#else

// The slot is declared in either build, so it needs a body here too. Skipping shows up in the
// results, where an empty body would count as a pass.
void QuorvanAppTest::graphCommandOpensATimePlotThatFillsWhileRunning() {
    QSKIP("the graph windows are not part of this build");
}

void QuorvanAppTest::graphWindowsFollowSaveAsAndGoWithTheirPatient() {
    QSKIP("the graph windows are not part of this build");
}

#endif

void QuorvanAppTest::droppedLocalFilesAreOpened() {
    const QString path = m_files->filePath(QStringLiteral("dropped.ptn"));
    {
        // The document lives in this block alone. It is gone before the drop, so the patient found
        // afterwards must have been read from the file.
        auto doc = CPacientDoc::CreateNew();
        doc->Personal().LastName = "Dropped";
        std::string error;
        QVERIFY(doc->OnSaveDocument(path.toStdString(), error));
    }
    QMimeData data;
    // One drop carries both kinds of address. The local file must make the drag acceptable, and
    // the remote address beside it must neither spoil that nor add a document of its own.
    data.setUrls(
        {QUrl::fromLocalFile(path), QUrl(QStringLiteral("https://example.invalid/x.ptn"))});
    const QPoint centre = Frame().rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &drop);
    QCOMPARE(Docs().Documents().size(), size_t(1)); // the remote one is never fetched
    QCOMPARE(Docs().Documents().front()->Personal().LastName, std::string("Dropped"));
    QCOMPARE(Page(Docs().Documents().front())->LastNameEdit()->text(), QStringLiteral("Dropped"));
}

void QuorvanAppTest::newFromScenarioMakesThePatientItDescribes() {
    QTemporaryDir library;
    QVERIFY(library.isValid());
    // The text goes out byte for byte, without any conversion, so that the test decides the
    // encoding. The file is closed when the lambda returns, before the dialog looks for it.
    const auto write = [&](const char* file, const char* text) {
        QFile out(library.filePath(QString::fromLatin1(file)));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
    };
    write("a.scenario", "name: a\ntitle: A healthy heart\ntext: Nothing changed.\n");
    // Scenario files are UTF-8; the patient's comments keep the text in Latin-1.
    write("b.scenario", "name: b\ntitle: A weak heart\ntext: The left ventricle is weak "
                        "\xE2\x80\x94 f\xC3\xA9"
                        "brile.\n"
                        "set: LV.kChem=1.2e8\nset: Frequency=90\ntarget: EF.LV <= 35\n");
    write("c.scenario", "name: c\ntitle: F\xE9"
                        "brile\n"); // Latin-1: left out, and named
    // Points the program at this test's own scenarios. It is set before the dialog opens and
    // removed right after, so that later tests do not look in a folder that is deleted when this
    // test ends.
    qputenv("QUORVAN_SCENARIOS", library.path().toLocal8Bit());
    QString shown;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<ScenarioDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Three files were written, but the one that is not UTF-8 does not become an entry. It is
        // reported below the list instead, by name and line, and does not keep the other two from
        // being offered.
        QCOMPARE(dialog->List()->count(), 2);
        QVERIFY(dialog->Problems()->isVisibleTo(dialog));
        QVERIFY2(
            dialog->Problems()->text().contains(QStringLiteral("c.scenario\": line 2: not UTF-8")),
            qPrintable(dialog->Problems()->text()));
        QCOMPARE(dialog->List()->item(0)->text(), QStringLiteral("A healthy heart"));
        QListWidget* list = dialog->List();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(1)).center());
        shown = dialog->Description()->toPlainText();
        SaveScreenshot(*dialog, QStringLiteral("app-scenario-dialog"));
        Click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    });
    const size_t before = Docs().Documents().size();
    Frame().NewFromScenarioAction()->trigger();
    qunsetenv("QUORVAN_SCENARIOS");
    QVERIFY2(shown.contains(QString::fromUtf8("The left ventricle is weak \u2014 f\u00E9"
                                              "brile.")),
             qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("Ejection fraction at most 35 %")));
    QVERIFY2(shown.contains(QStringLiteral("Left Ventricle: kChem [Pa/(mol/l)] = 1.2e+08")),
             qPrintable(shown));
    QCOMPARE(Docs().Documents().size(), before + 1);
    CPacientDoc* doc = Docs().Documents().back();
    // The scenario sets LV.kChem, and index 3 is the left ventricle. Edited and Active must both
    // hold it: with Edited alone, the patient would start with the old value and show a change
    // that still waits for a refresh.
    QCOMPARE(doc->Chambers()[3]->Edited.kChem, 1.2e8);
    QCOMPARE(doc->Chambers()[3]->Active.kChem, 1.2e8);
    QCOMPARE(doc->Model().Active.Frequency, 90.0);
    // The two characters beyond ASCII fare differently: the long dash has no Latin-1 byte and
    // becomes a plain hyphen, while the accented e has one and is kept as \xE9.
    QCOMPARE(doc->Personal().Comments, std::string("The left ventricle is weak - f\xE9"
                                                   "brile."));
    QCOMPARE(Page(doc)->CommentsEdit()->toPlainText(),
             QString::fromUtf8("The left ventricle is weak - f\u00E9"
                               "brile."));
}

void QuorvanAppTest::aboutTellsTheVersion() {
    QString caption;
    QString text;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        caption = dialog->windowTitle();
        // The texts of all the labels are joined, so the check does not depend on which label
        // holds the version or on how many there are.
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            text += label->text();
        }
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    Frame().AboutAction()->trigger();
    QCOMPARE(caption, QStringLiteral("About Quorvan"));
    QVERIFY(text.contains(QStringLiteral("Cardiovascular system simulator Version 3.0")));
}

void QuorvanAppTest::screenshotOfARunningPatient() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    TypeInto(Page(doc)->FirstNameEdit(), QStringLiteral("Anna"));
    TypeInto(Page(doc)->LastNameEdit(), QStringLiteral("Novak"));
    TypeInto(Page(doc)->AgeEdit(), QStringLiteral("64"));
    Click(Page(doc)->StartStopButton());
    // Brings the second tab to the front, the one with the computed values, so that the picture
    // shows results and not the parameters.
    Frame().InfoBar()->Tabs()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(Frame().TimeField()->text().contains(QStringLiteral("real time")),
                             kWait);
    SaveScreenshot(Frame(), QStringLiteral("app-running"));
    doc->SetModifiedFlag(false);
}

QUORVAN_APP_TEST_MAIN(QuorvanAppTest)

#include "QuorvanAppTest.moc"
