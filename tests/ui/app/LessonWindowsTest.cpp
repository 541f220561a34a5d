// Lessons keep the windows a teacher prepared: a saved lesson opens again with the same
// windows at the same places, the same axes to the bit, the same reference and text; a
// bad lesson file is refused naming its line with nothing opened; the start page opens a
// lesson in one click; Exit asks before arranged windows are lost, and Cancel keeps them.

#include "AppTestSupport.h"
#include "QtTestMain.h"

#include "app/AppSettings.h"
#include "app/CDataFrame.h"
#include "app/CMainFrame.h"
#include "app/CPersonalDataPage.h"
#include "app/CQuorvanApp.h"
#include "app/DocManager.h"
#include "app/LessonCommands.h"
#include "app/StartPage.h"
#include "document/CPacientDoc.h"
#include "graph/CGrafFrame.h"
#include "graph/CGrafView.h"
#include "lesson/LessonPanel.h"
#include "plot/GraphPlot.h"
#include "plot/PlotQuantity.h"
#include "plot/SweepRecord.h"
#include "run/CQuorvanThread.h"
#include "study/Lesson.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <bit>
#include <memory>

namespace {

// In milliseconds. It is an upper bound: the QTRY checks return as soon as their condition holds,
// so a large value costs time only when a test is about to fail.
constexpr int kWait = 30000;

using Answer = DialogAnswers::Answer;

// Opens the menu bar's menu of this title with a click and clicks the command in it (in
// its submenu, where one is given).
void ClickMenuCommand(QMenuBar& bar, const QString& title, QAction* command,
                      QMenu* submenu = nullptr) {
    // The title is compared with the action's raw text, so callers pass the mnemonic mark too, as
    // in "&View". A failed QVERIFY returns from this helper alone, so the calling test goes on and
    // must check the result it expected.
    QAction* menuAction = nullptr;
    for (QAction* action : bar.actions()) {
        if (action->text() == title) {
            menuAction = action;
        }
    }
    QVERIFY(menuAction && menuAction->menu());
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier,
                      bar.actionGeometry(menuAction).center());
    QMenu* menu = menuAction->menu();
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), kWait);
    // The first click opens the submenu. From then on menu stands for it, because the command's
    // geometry is measured in the menu that holds the command.
    if (submenu != nullptr) {
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(submenu->menuAction()).center());
        QTRY_VERIFY_WITH_TIMEOUT(submenu->isVisible(), kWait);
        menu = submenu;
    }
    // A click on a disabled action triggers nothing, and the test would then fail later, at a
    // place that says little about the cause.
    QVERIFY(command->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(command).center());
    // Waits until no popup is left, so that the next click on the menu bar is not taken by a menu
    // still open.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == nullptr, kWait);
}

// Stricter than ==: 0.0 and -0.0 count as different, and a NaN equals itself when its bits agree.
// Used for numbers that go through a lesson file as text, where a tolerance would hide lost
// digits.
bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Order counts: trace i is compared with trace i, point p with point p. The sizes are compared
// before the elements, which keeps the indexing into b within range.
bool SameTraces(const std::vector<CurveTrace>& a, const std::vector<CurveTrace>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].xIndex != b[i].xIndex || a[i].yIndex != b[i].yIndex || a[i].color != b[i].color ||
            a[i].points.size() != b[i].points.size()) {
            return false;
        }
        for (size_t p = 0; p < a[i].points.size(); ++p) {
            if (!SameBits(a[i].points[p].x, b[i].points[p].x) ||
                !SameBits(a[i].points[p].y, b[i].points[p].y)) {
                return false;
            }
        }
    }
    return true;
}

// What a graph window shows, as a lesson keeps it.
struct Shown {
    // The members are copies, not references into the window, so a Shown taken before the windows
    // close can still be compared with the windows opened later.
    uint32_t xType = 0;
    uint32_t yType = 0;
    std::vector<std::pair<int32_t, int32_t>> curves;
    AxisRanges axes;
    QRect place;
    std::vector<CurveTrace> reference;
    QString referenceName;
};

// The plot is read by reference while the patient may be running, so the lock is held until the
// function returns. That way the types, curves and four axis limits belong to one moment.
Shown ShownBy(CGrafFrame& frame) {
    Shown shown;
    const auto lock = frame.LockPlot();
    const GraphPlot& plot = frame.Plot();
    shown.xType = plot.xType;
    shown.yType = plot.yType;
    for (const GraphCurve& curve : plot.curves) {
        shown.curves.emplace_back(curve.xIndex, curve.yIndex);
    }
    shown.axes = AxisRanges{plot.xMin, plot.xMax, plot.yMin, plot.yMax};
    shown.place = frame.geometry();
    shown.reference = frame.View()->Reference();
    shown.referenceName = frame.View()->ReferenceName();
    return shown;
}

bool SameAxes(const AxisRanges& a, const AxisRanges& b) {
    return SameBits(a.xMin, b.xMin) && SameBits(a.xMax, b.xMax) && SameBits(a.yMin, b.yMin) &&
           SameBits(a.yMax, b.yMax);
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and again for each row of a
// _data function, so no test sees the patients, windows or files of another. A _data function is
// tied to its test by name; renaming one means renaming both.
class LessonWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aSavedLessonReopensWithTheSameWindowsAxesReferenceAndText();
    void aPatientOfNoScenarioIsSavedBesideTheLessonWholeOrNotAtAll();
    void aBadLessonIsRefusedNamingItsLineWithNothingOpened_data();
    void aBadLessonIsRefusedNamingItsLineWithNothingOpened();
    void theStartPageOpensALessonInOneClick();
    void theStartPageWrapsLongTitlesInsteadOfCuttingThem();
    void theShippedContractilityLessonOpensInOneClick();
    void exitAsksBeforeArrangedWindowsAreLostAndCancelKeepsThem();

private:
    // Reaches through m_app, so it needs a running program. References got from it end with
    // Restart() or a reset of m_app and have to be fetched again.
    CMainFrame& Frame() { return m_app->Frame(); }
    DocManager& Docs() { return Frame().Documents(); }
    // The path is relative to the test's temporary folder. Its directory must exist already, since
    // QFile creates none, and a file of the same name is overwritten.
    void Write(const QString& path, const QByteArray& text);
    // The program started anew, so that it reads the libraries.
    void Restart();
    // The file dialogs of the lesson commands answer with this file.
    void AnswerLessonFile(const QString& path);
    // The index is a position among the actions of the preset menu; the tests rely on 0 being the
    // Wiggers diagram, 1 the left ventricle's loop and 3 the valve flows. Returns nullptr unless
    // exactly one window was added and it is a graph window.
    CGrafFrame* OpenPreset(int index);
    // Clicks the start page's lesson of this title: refused by nothing, it opens one patient
    // of this title, running at real speed, and doc is that patient.
    void ClickStartPageLesson(const QString& lesson, const std::string& patient, CPacientDoc*& doc);

    // Reset before m_folder in cleanup(), so the folder outlives the program that reads and writes
    // in it.
    std::unique_ptr<CQuorvanApp> m_app;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// The order matters: settings cleared, folders made, scenarios written, environment set, and the
// program started last, because it reads its libraries at the start.
void LessonWindowsTest::init() {
    QSettings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kAppTitle)).clear();
    m_folder = std::make_unique<QTemporaryDir>();
    QDir(m_folder->path()).mkpath(QStringLiteral("scenarios"));
    QDir(m_folder->path()).mkpath(QStringLiteral("lessons"));
    // Quick to settle, so that the tests wait seconds, not minutes.
    Write(QStringLiteral("scenarios/weak-heart.scenario"),
          "name: weak-heart\ntitle: A weak heart\ntext: Weak.\n"
          "set: LV.kChem=1.35e8\nsettle: 1e-4 2000\n");
    // Sets no value of its own, unlike the weak heart. It serves as the reference scenario of the
    // lesson in theStartPageOpensALessonInOneClick().
    Write(QStringLiteral("scenarios/strong.scenario"),
          "name: strong\ntitle: A strong heart\ntext: Strong.\nsettle: 1e-4 2000\n");
    qputenv("QUORVAN_SCENARIOS", m_folder->filePath(QStringLiteral("scenarios")).toLocal8Bit());
    qputenv("QUORVAN_LESSONS", m_folder->filePath(QStringLiteral("lessons")).toLocal8Bit());
    Restart();
}

// On the call from init() there is no program yet, hence the check. The tests that call it again
// do so before opening a patient, so CloseAll() has nothing to ask about.
void LessonWindowsTest::Restart() {
    if (m_app) {
        Docs().CloseAll();
    }
    // Without this reset the new program would be constructed while the old one still exists, as
    // the assignment below destroys the old one last.
    m_app.reset();
    m_app = std::make_unique<CQuorvanApp>();
    m_app->Start({QStringLiteral("quorvan")});
    // A fixed size gives the window area the same room in each test, whatever size was used
    // before. The wait after it is needed because the clicks that follow go to places on the shown
    // window.
    m_app->Frame().resize(1100, 760);
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
}

// Runs after a failed test too, when patients may still be open and changed. Their modified flags
// are cleared first so that closing them raises no question with nobody to answer it.
void LessonWindowsTest::cleanup() {
    if (m_app) {
        for (CPacientDoc* doc : Docs().Documents()) {
            doc->SetModifiedFlag(false);
        }
        Docs().CloseAll();
    }
    m_app.reset();
    qunsetenv("QUORVAN_SCENARIOS");
    qunsetenv("QUORVAN_LESSONS");
    m_folder.reset();
}

// Opening for writing empties an existing file. The QFile closes when the function returns, so the
// text is fully on disk before the program is asked to read it.
void LessonWindowsTest::Write(const QString& path, const QByteArray& text) {
    QFile out(m_folder->filePath(path));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
}

// The chooser ignores what it is asked, so the same answer serves both saving and opening, and it
// stays in force until the next call. The path is captured by copy and may outlive the caller's
// string.
void LessonWindowsTest::AnswerLessonFile(const QString& path) {
    Frame().Lessons().SetFileChooser([path](QWidget*, bool, const QString&) { return path; });
}

CGrafFrame* LessonWindowsTest::OpenPreset(int index) {
    const size_t before = Frame().Area()->subWindowList().size();
    ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&View"),
                     Frame().GraphPresetMenu()->actions()[index], Frame().GraphPresetMenu());
    // In creation order the last window is the new one, whatever is stacked on top. The count
    // guards against taking an older window for it when the menu command opened nothing.
    const QList<QMdiSubWindow*> windows = Frame().Area()->subWindowList(QMdiArea::CreationOrder);
    if (static_cast<size_t>(windows.size()) != before + 1) {
        return nullptr;
    }
    return qobject_cast<CGrafFrame*>(windows.last());
}

// Compares three states: the windows as they stood at the save, the lesson read back from its
// file, and the windows opened from that file. A difference between the first two points to
// writing or reading the file, one between the last two to opening it.
void LessonWindowsTest::aSavedLessonReopensWithTheSameWindowsAxesReferenceAndText() {
    // A scenario from the start page, then two presets from the menu.
    QPushButton* scenario = Frame().Start()->Button(QStringLiteral("A weak heart"));
    QVERIFY(scenario);
    QTest::mouseClick(scenario, Qt::LeftButton);
    QCOMPARE(Docs().Documents().size(), size_t(1));
    CPacientDoc* doc = Docs().Documents().front();
    CGrafFrame* wiggers = OpenPreset(0);
    CGrafFrame* loop = OpenPreset(1);
    QVERIFY(wiggers && loop);
    // Both graphs need whole sweeps before the next steps: the loop so that there is a beat to
    // keep as its reference, the Wiggers diagram so that its axes have been fitted before the
    // zoom.
    QTRY_VERIFY_WITH_TIMEOUT(loop->View()->Record().WholeSweeps() >= 2, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(wiggers->View()->Record().WholeSweeps() >= 2, kWait);
    // The loop kept as its reference; the Wiggers diagram zoomed by a drag.
    ChooseFromContextMenu(*loop->View(), QStringLiteral("Keep as Reference"));
    QVERIFY(!loop->View()->Reference().empty());
    CGrafView* view = wiggers->View();
    // The drag spans half the width and two fifths of the height: in a view of 400 by 300 it runs
    // from (100, 60) to (300, 180). A move to the middle is sent first, so the view sees the mouse
    // travelling with the button held.
    const QPoint from(view->width() / 4, view->height() / 5);
    const QPoint to(view->width() * 3 / 4, view->height() * 3 / 5);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    // After a zoom the view no longer fits its axes to the curves. The exact comparisons of the
    // zoomed axes below rest on this.
    QVERIFY(!view->FollowsCurves());
    // Where they are when saved.
    const QSize area = Frame().Area()->viewport()->size();
    // Sevenths and ninths have no exact decimal form, so the place tests the rounding of stored
    // fractions. An area of 1050 by 630 gives a window at (150, 70), 525 wide and 420 high.
    loop->setGeometry(area.width() / 7, area.height() / 9, area.width() / 2, area.height() * 2 / 3);

    const QString file = m_folder->filePath(QStringLiteral("mine.qlesson"));
    AnswerLessonFile(file);
    ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&File"), Frame().SaveLessonAction());
    QVERIFY(QFile::exists(file));
    // The new lesson is in the panel: its text edited there with the keys, then saved again.
    LessonPanel& panel = *Frame().Lesson();
    QVERIFY(panel.HasLesson());
    QVERIFY(panel.isVisible());
    QTest::mouseClick(panel.EditButton(), Qt::LeftButton);
    QVERIFY(panel.Editor()->isVisible());
    // The cursor goes to the end of the text and Return starts a new line, so that "step:" and
    // "question:" each begin a line of their own instead of running on from what stands there.
    QTest::keyClick(panel.Editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(panel.Editor(), Qt::Key_Return);
    TypeText(panel.Editor(), QStringLiteral("step: Compare the loop with the one kept."));
    QTest::keyClick(panel.Editor(), Qt::Key_Return);
    TypeText(panel.Editor(), QStringLiteral("question: Where has it moved?"));
    // The second click on the same button ends the editing and takes the text over; had the text
    // been refused, the error label would show.
    QTest::mouseClick(panel.EditButton(), Qt::LeftButton);
    QVERIFY2(!panel.EditError()->isVisible(), qPrintable(panel.EditError()->text()));
    QVERIFY(panel.IsEdited());
    // Taken from the panel before the save and compared at the end with the panel's text after
    // reopening, so the steps and text are checked through the file and back.
    const Lesson edited = panel.LessonText();
    QCOMPARE(edited.steps.size(), size_t(1));
    ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&File"), Frame().SaveLessonAction());
    QVERIFY(!panel.IsEdited());
    std::string error;
    const std::optional<Lesson> saved = ReadLessonFile(file.toStdString(), error);
    QVERIFY2(saved, error.c_str());
    // An unchanged scenario patient is kept as its scenario, no patient file beside.
    QCOMPARE(saved->scenario, std::string("weak-heart"));
    QVERIFY(saved->patientFile.empty());
    // No title was given, so the lesson bears the patient's: a scenario called "A weak heart"
    // opens a patient called "Weak heart 1".
    QCOMPARE(saved->title, std::string("Weak heart 1"));
    QCOMPARE(saved->windows.size(), size_t(2));
    // The windows stand in the file in the order they were opened. The comparisons by index below
    // depend on it: 0 is the Wiggers diagram, 1 the loop.
    QCOMPARE(saved->windows[0].preset, std::string("Pressures (Wiggers Diagram)"));
    QCOMPARE(saved->windows[1].preset, std::string("Left Ventricle PV Loop"));
    // Taken after the save, while the patient runs on. Of the axes, just the zoomed ones are
    // compared with the file here, because they no longer follow the curves; the loop's are
    // compared with the file once it is opened again.
    const Shown zoomed = ShownBy(*wiggers);
    const Shown kept = ShownBy(*loop);
    QVERIFY(SameAxes(*saved->windows[0].axes, zoomed.axes));
    QVERIFY(SameTraces(saved->windows[1].reference->traces, kept.reference));
    QCOMPARE(QString::fromStdString(saved->windows[1].reference->name), kept.referenceName);

    // Everything closed, the lesson opened again from the File menu.
    QVERIFY(Docs().CloseAll());
    QVERIFY(Frame().Start()->isVisible());
    ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&File"), Frame().OpenLessonAction());
    QCOMPARE(Docs().Documents().size(), size_t(1));
    doc = Docs().Documents().front();
    // A lesson opens already running: at real speed, and with the Start/Stop button of its data
    // window pressed to match.
    QVERIFY(doc->Thread()->RealSpeed());
    QVERIFY(Docs().DataWindowOf(*doc)->Page()->StartStopButton()->isChecked());
    const std::vector<CGrafFrame*> frames = GraphFramesOf(*doc);
    QCOMPARE(frames.size(), size_t(2));
    const Shown before[] = {zoomed, kept};
    for (size_t i = 0; i < frames.size(); ++i) {
        const Shown now = ShownBy(*frames[i]);
        QCOMPARE(now.xType, before[i].xType);
        QCOMPARE(now.yType, before[i].yType);
        QVERIFY(now.curves == before[i].curves);
        QVERIFY(SameAxes(now.axes, *saved->windows[i].axes));
        // The axes must agree to the bit, but a place is kept as fractions of the window area and
        // rounded back to pixels. The corner may therefore be off by two pixels in x and y
        // together, the width and height by one.
        QVERIFY2((now.place.topLeft() - before[i].place.topLeft()).manhattanLength() <= 2 &&
                     std::abs(now.place.width() - before[i].place.width()) <= 1 &&
                     std::abs(now.place.height() - before[i].place.height()) <= 1,
                 qPrintable(QStringLiteral("window %1 at %2 %3 %4 %5, was %6 %7 %8 %9")
                                .arg(i)
                                .arg(now.place.x())
                                .arg(now.place.y())
                                .arg(now.place.width())
                                .arg(now.place.height())
                                .arg(before[i].place.x())
                                .arg(before[i].place.y())
                                .arg(before[i].place.width())
                                .arg(before[i].place.height())));
        QVERIFY(SameTraces(now.reference, before[i].reference));
        QCOMPARE(now.referenceName, before[i].referenceName);
    }
    QVERIFY(SameAxes(ShownBy(*frames[0]).axes, zoomed.axes));
    // The axes are the lesson's: sweeps later nothing has refitted or widened them.
    const uint64_t sweeps = frames[1]->View()->Record().WholeSweeps();
    QTRY_VERIFY_WITH_TIMEOUT(frames[1]->View()->Record().WholeSweeps() >= sweeps + 2, kWait);
    for (size_t i = 0; i < frames.size(); ++i) {
        QVERIFY(SameAxes(ShownBy(*frames[i]).axes, *saved->windows[i].axes));
    }
    // The lesson's text is the one saved, in the panel, for this patient.
    QVERIFY(Frame().Lessons().OpenLesson());
    QCOMPARE(Frame().Lessons().LessonPatient(), doc);
    QVERIFY(panel.HasLesson());
    QCOMPARE(panel.Document(), doc);
    const Lesson shown = panel.LessonText();
    QCOMPARE(shown.title, edited.title);
    QCOMPARE(shown.text, edited.text);
    QVERIFY(shown.steps == edited.steps);
    QCOMPARE(saved->steps.size(), size_t(1));
    QCOMPARE(saved->steps[0].questions.size(), size_t(1));
    SaveScreenshot(Frame(), QStringLiteral("lesson-reopened"));
}

// One patient goes through several saves in turn: to a folder that does not exist, onto a foreign
// file with No and then Yes, under a name with blanks, and with an overlong reference. The later
// steps use the patient and window left by the earlier ones.
void LessonWindowsTest::aPatientOfNoScenarioIsSavedBesideTheLessonWholeOrNotAtAll() {
    QTest::keyClick(&Frame(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(Docs().Documents().size(), size_t(1));
    QVERIFY(OpenPreset(3));
    // Where the patient cannot be written, neither is the lesson.
    const QString nowhere = m_folder->filePath(QStringLiteral("no-folder/lost.qlesson"));
    AnswerLessonFile(nowhere);
    {
        // The answer is prepared before the click, because a message box holds up the click until
        // it is answered. AllGiven() then shows that the box did come up.
        DialogAnswers refusal{DialogAnswers::Button(QMessageBox::Ok)};
        ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&File"), Frame().SaveLessonAction());
        QVERIFY(refusal.AllGiven());
        QVERIFY2(refusal.texts.front().contains(QStringLiteral("lost.ptn")),
                 qPrintable(refusal.texts.front()));
    }
    QVERIFY(!QFile::exists(nowhere));
    QVERIFY(Frame().Lessons().OpenLesson() == nullptr);

    // Another patient's file of the name the lesson gives its patient is replaced only
    // when the user says so: No saves nothing.
    const QString file = m_folder->filePath(QStringLiteral("valves.qlesson"));
    const QString patient = m_folder->filePath(QStringLiteral("valves.ptn"));
    // The content is no patient but a marker: reading it back unchanged after No proves that the
    // file was not touched.
    Write(QStringLiteral("valves.ptn"), "another patient");
    AnswerLessonFile(file);
    {
        DialogAnswers keep{DialogAnswers::Button(QMessageBox::No)};
        ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&File"), Frame().SaveLessonAction());
        QVERIFY(keep.AllGiven());
        QVERIFY2(keep.texts.front().contains(QStringLiteral("valves.ptn")),
                 qPrintable(keep.texts.front()));
    }
    QVERIFY(!QFile::exists(file));
    QFile other(patient);
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("another patient"));
    // Closed before the next save replaces this file, which some systems refuse while it is open.
    other.close();
    {
        DialogAnswers replace{DialogAnswers::Button(QMessageBox::Yes)};
        ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&File"), Frame().SaveLessonAction());
        QVERIFY(replace.AllGiven());
    }
    QVERIFY(QFile::exists(patient));
    std::string error;
    const std::optional<Lesson> saved = ReadLessonFile(file.toStdString(), error);
    QVERIFY2(saved, error.c_str());
    // The lesson names its patient by file name alone, with no folder, and the patient is found
    // beside the lesson when it is opened.
    QCOMPARE(saved->patientFile, std::string("valves.ptn"));
    QVERIFY(saved->scenario.empty());
    QCOMPARE(saved->title, std::string("Data1"));
    QVERIFY(saved->steps.empty());
    QCOMPARE(saved->windows.size(), size_t(1));
    QCOMPARE(saved->windows[0].preset, std::string("Valve Flows"));
    // The patient is that file's now, and opens from it with the lesson, which the recent
    // files hold in its place.
    QCOMPARE(QString::fromStdString(Docs().Documents().front()->PathName().string()), patient);
    QCOMPARE(Docs().RecentFiles(), QStringList{QFileInfo(file).absoluteFilePath()});
    QVERIFY(Docs().CloseAll());
    Frame().OpenFile(file.toStdString());
    QCOMPARE(Docs().Documents().size(), size_t(1));
    QCOMPARE(QString::fromStdString(Docs().Documents().front()->PathName().string()), patient);
    QCOMPARE(GraphFramesOf(*Docs().Documents().front()).size(), size_t(1));

    // A lesson's name with blanks around it: its patient is named as the line reads back.
    const QString spaced = m_folder->filePath(QStringLiteral(" spaced .qlesson"));
    AnswerLessonFile(spaced);
    ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&File"), Frame().SaveLessonAction());
    QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("spaced.ptn"))));
    QVERIFY(Docs().CloseAll());
    Frame().OpenFile(spaced.toStdString());
    QCOMPARE(Docs().Documents().size(), size_t(1));

    // A kept curve longer than a lesson's trace may be is saved thinned, its ends kept, so
    // that the lesson reads back.
    CurveTrace longTrace{0, 1, 0x0000ff, {}};
    // Three times the number of points a trace may have. x grows with each point, so no two points
    // share it, and comparing x is enough below to tell that the first and last points were kept.
    for (size_t i = 0; i < 3 * kLessonTracePoints; ++i) {
        longTrace.points.push_back({static_cast<double>(i) * 1e-4, static_cast<double>(i % 97)});
    }
    CGrafFrame* flows = GraphFramesOf(*Docs().Documents().front()).front();
    flows->View()->SetReference({longTrace}, QStringLiteral("Long"));
    const QString longFile = m_folder->filePath(QStringLiteral("long.qlesson"));
    AnswerLessonFile(longFile);
    ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&File"), Frame().SaveLessonAction());
    const std::optional<Lesson> thinned = ReadLessonFile(longFile.toStdString(), error);
    QVERIFY2(thinned, error.c_str());
    const std::vector<TracePoint>& points = thinned->windows[0].reference->traces[0].points;
    // Thinning goes down to exactly the limit, no further, so a long curve keeps as many points as
    // a lesson can hold.
    QCOMPARE(points.size(), kLessonTracePoints);
    QVERIFY(SameBits(points.front().x, longTrace.points.front().x));
    QVERIFY(SameBits(points.back().x, longTrace.points.back().x));
}

void LessonWindowsTest::aBadLessonIsRefusedNamingItsLineWithNothingOpened_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("said");
    QTest::newRow("unknown preset") << QByteArray("title: A\nscenario: weak-heart\n"
                                                  "window: No Such Graph\n")
                                    << QStringLiteral("line 3");
    QTest::newRow("short axes") << QByteArray("title: A\nscenario: weak-heart\nwindow: V P\n"
                                              "curve: LV LV\naxes: 1 2 3\n")
                                << QStringLiteral("line 5");
    QTest::newRow("not a lesson") << QByteArray("\x89PNG\r\n\x1a\n") << QStringLiteral("line 1");
    // This row and the two after it have well-formed lines whose name leads nowhere, so the
    // message is searched for that name instead of a line number.
    QTest::newRow("unknown scenario") << QByteArray("title: A\nscenario: no-such-scenario\n")
                                      << QStringLiteral("no-such-scenario");
    QTest::newRow("unknown reference")
        << QByteArray("title: A\nscenario: weak-heart\nwindow: Left Ventricle PV Loop\n"
                      "reference-scenario: nowhere\n")
        << QStringLiteral("nowhere");
    QTest::newRow("missing patient")
        << QByteArray("title: A\npatient: missing.ptn\n") << QStringLiteral("missing.ptn");
}

void LessonWindowsTest::aBadLessonIsRefusedNamingItsLineWithNothingOpened() {
    QFETCH(QByteArray, text);
    QFETCH(QString, said);
    Write(QStringLiteral("bad.qlesson"), text);
    const QString file = m_folder->filePath(QStringLiteral("bad.qlesson"));
    AnswerLessonFile(file);
    DialogAnswers answers{DialogAnswers::Button(QMessageBox::Ok)};
    ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&File"), Frame().OpenLessonAction());
    QVERIFY(answers.AllGiven());
    // One message and no second one. The checks after it matter most for the unknown reference:
    // there the patient's own scenario is good, and still neither patient nor window may be left
    // open.
    QCOMPARE(answers.texts.size(), 1);
    QVERIFY2(answers.texts.front().contains(said), qPrintable(answers.texts.front()));
    QVERIFY(Docs().Documents().empty());
    QVERIFY(Frame().Area()->subWindowList().isEmpty());
    QVERIFY(Frame().Lessons().OpenLesson() == nullptr);
    QVERIFY(Frame().Start()->isVisible());
    QVERIFY(!Docs().RecentFiles().contains(file));
}

// The patient comes back through doc because QVERIFY and QCOMPARE leave with a plain return, which
// needs a void function. doc is set last, so after a failed check it is still the nullptr the
// callers put in, and they test it.
void LessonWindowsTest::ClickStartPageLesson(const QString& lesson, const std::string& patient,
                                             CPacientDoc*& doc) {
    QPushButton* button = Frame().Start()->Button(lesson);
    QVERIFY(button);
    {
        // A refusal would be a fault: it is answered, and told.
        DialogAnswers refusal{DialogAnswers::Button(QMessageBox::Ok)};
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY2(refusal.texts.isEmpty(), qPrintable(refusal.texts.join(QLatin1Char('\n'))));
    }
    QCOMPARE(Docs().Documents().size(), size_t(1));
    QCOMPARE(Docs().Documents().front()->Title(), patient);
    QVERIFY(Docs().Documents().front()->Thread()->RealSpeed());
    doc = Docs().Documents().front();
}

void LessonWindowsTest::theStartPageOpensALessonInOneClick() {
    Write(QStringLiteral("lessons/weak.qlesson"),
          "title: A weak heart beside a strong one\n"
          "text: The weak loop lies to the right. Look at its width.\n"
          "scenario: weak-heart\n"
          "window: Left Ventricle PV Loop\n"
          "place: 0 0 0.5 1\n"
          "reference-scenario: strong\n"
          "step: Look at the loops.\n"
          "question: Which one ejects more?\n");
    // The program started by init() read the lessons folder before this file was written, so it
    // has to start again to list it.
    Restart();
    CPacientDoc* doc = nullptr;
    ClickStartPageLesson(QStringLiteral("A weak heart beside a strong one"), "Weak heart 1", doc);
    QVERIFY(doc);
    QVERIFY(!Frame().Start()->isVisible());
    const std::vector<CGrafFrame*> frames = GraphFramesOf(*doc);
    QCOMPARE(frames.size(), size_t(1));
    CGrafView& view = *frames[0]->View();
    // The strong heart's settled loop, named after it, beside the weak one's, both in view
    // once the first sweep has fitted the axes.
    QVERIFY(!view.Reference().empty());
    QCOMPARE(view.ReferenceName(), QStringLiteral("A strong heart"));
    const QSize area = Frame().Area()->viewport()->size();
    // The lesson's place gives fractions of the window area: left 0, top 0, half the width, the
    // full height. Half an odd width is rounded up, so 1001 gives 501 and 1000 gives 500.
    QCOMPARE(frames[0]->geometry(), QRect(0, 0, (area.width() + 1) / 2, area.height()));
    QTRY_VERIFY_WITH_TIMEOUT(view.Record().WholeSweeps() >= 2, kWait);
    // Uses the last whole sweep, since the one being drawn may cover just a part of the loop.
    const std::optional<TraceExtremes> live = ExtremesOf(view.Record().LastWhole());
    const std::optional<TraceExtremes> kept = ExtremesOf(view.Reference());
    QVERIFY(live && kept);
    // The weak loop's smallest x lies to the right of the strong one's, which shows that the
    // reference comes from the other scenario and is no copy of the live loop.
    QVERIFY(live->x.min > kept->x.min);
    const GraphPlot& plot = frames[0]->Plot();
    for (const TraceExtremes& e : {*live, *kept}) {
        QVERIFY(e.x.min >= plot.xMin && e.x.max <= plot.xMax && e.y.min >= plot.yMin &&
                e.y.max <= plot.yMax);
    }
    QVERIFY(Frame().Lessons().OpenLesson());
    QCOMPARE(Frame().Lessons().OpenLesson()->steps.size(), size_t(1));
}

void LessonWindowsTest::theStartPageWrapsLongTitlesInsteadOfCuttingThem() {
    Write(QStringLiteral("scenarios/long.scenario"),
          "name: long\ntitle: A scenario whose title is far longer than any column of the "
          "start page is wide\ntext: Long.\n");
    Restart();
    // Narrow, and at twice the font: what a scale of two gives a small screen.
    QFont font = Frame().Start()->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    Frame().Start()->setFont(font);
    Frame().resize(700, 600);
    QPushButton* link = Frame().Start()->Button(
        QStringLiteral("A scenario whose title is far longer than any column of the start page "
                       "is wide"));
    QVERIFY(link);
    // The new font and size reach the button through layout events, so its width is waited for
    // instead of read at once.
    QTRY_VERIFY_WITH_TIMEOUT(link->width() < 400, kWait);
    // Every line of the title inside the button: wrapped, as tall as its lines.
    bool title = false;
    for (QLabel* label : link->findChildren<QLabel*>()) {
        QVERIFY2(link->rect().contains(label->geometry()), qPrintable(label->text()));
        // heightForWidth() is the height the text needs at the label's present width; a lower
        // label would cut off its last lines.
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(label->text()));
        // The button carries its title as a property too, which tells the title's label from its
        // others. A height of two lines or more proves that the title did wrap.
        if (label->text() == link->property("title").toString()) {
            title = true;
            QVERIFY(label->height() >= 2 * label->fontMetrics().lineSpacing());
        }
    }
    // Without this the test would pass even if no label showed the title, as the check for two
    // lines would then not run.
    QVERIFY(title);
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(Docs().Documents().size(), size_t(1));
}

void LessonWindowsTest::theShippedContractilityLessonOpensInOneClick() {
    // The program's own lessons and scenarios, as a teacher finds them at a cold start.
    qunsetenv("QUORVAN_SCENARIOS");
    qunsetenv("QUORVAN_LESSONS");
    Restart();
    CPacientDoc* doc = nullptr;
    ClickStartPageLesson(QStringLiteral("Contractility and heart failure"), "Healthy 1", doc);
    QVERIFY(doc);
    const std::vector<CGrafFrame*> frames = GraphFramesOf(*doc);
    QCOMPARE(frames.size(), size_t(2));
    for (CGrafFrame* frame : frames) {
        CGrafView& view = *frame->View();
        QCOMPARE(view.ReferenceName(), QStringLiteral("Healthy"));
        QTRY_VERIFY_WITH_TIMEOUT(view.Record().WholeSweeps() >= 2, kWait);
        // The live beat and the healthy reference both inside the axes fitted to them.
        const GraphPlot& plot = frame->Plot();
        for (const std::vector<CurveTrace>* traces :
             {&view.Record().LastWhole(), &view.Reference()}) {
            const std::optional<TraceExtremes> e = ExtremesOf(*traces);
            QVERIFY(e);
            QVERIFY(e->y.min >= plot.yMin && e->y.max <= plot.yMax);
            // With time across, x is left out and only the heights are checked; for other graphs
            // both directions must fit.
            QVERIFY(plot.xType == plot_type::Time ||
                    (e->x.min >= plot.xMin && e->x.max <= plot.xMax));
        }
    }
    QVERIFY(Frame().Lessons().OpenLesson());
    QVERIFY(!Frame().Lessons().OpenLesson()->steps.empty());
    SaveScreenshot(Frame(), QStringLiteral("lesson-contractility"));
}

void LessonWindowsTest::exitAsksBeforeArrangedWindowsAreLostAndCancelKeepsThem() {
    QTest::mouseClick(Frame().Start()->Button(QStringLiteral("A weak heart")), Qt::LeftButton);
    QCOMPARE(Docs().Documents().size(), size_t(1));
    // A scenario as it opened is nothing to keep: no question.
    {
        // Cancel is prepared though no question is expected. If one came, it would be answered
        // instead of stopping the test, and AllGiven() would be true.
        DialogAnswers answers{DialogAnswers::Button(QMessageBox::Cancel)};
        QVERIFY(Frame().Lessons().AskBeforeClosing());
        QVERIFY(!answers.AllGiven());
    }
    // Opening one more graph changes the arrangement the scenario opened with, and that is enough
    // for Exit to ask.
    QVERIFY(OpenPreset(1));
    const int windows = static_cast<int>(Frame().Area()->subWindowList().size());
    {
        DialogAnswers answers{DialogAnswers::Button(QMessageBox::Cancel)};
        ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&File"), Frame().ExitAction());
        QVERIFY(answers.AllGiven());
        // Comparing the whole list also proves that a single question was asked, not one for the
        // lesson and another for the patient.
        QCOMPARE(answers.texts,
                 QStringList{QStringLiteral("Save the lesson \"Weak heart 1\" before closing?")});
        QCOMPARE(answers.defaults.front(), QMessageBox::Save);
    }
    // Cancel keeps everything.
    QVERIFY(Frame().isVisible());
    QCOMPARE(Docs().Documents().size(), size_t(1));
    QCOMPARE(static_cast<int>(Frame().Area()->subWindowList().size()), windows);
    // Save writes the lesson, then the program closes.
    const QString file = m_folder->filePath(QStringLiteral("exit.qlesson"));
    // This lesson has no file yet, so Save goes on to ask for one, and the chooser must be ready
    // before Exit is clicked.
    AnswerLessonFile(file);
    {
        DialogAnswers answers{DialogAnswers::Button(QMessageBox::Save)};
        ClickMenuCommand(*Frame().menuBar(), QStringLiteral("&File"), Frame().ExitAction());
        QVERIFY(answers.AllGiven());
    }
    QVERIFY(QFile::exists(file));
    QTRY_VERIFY_WITH_TIMEOUT(!Frame().isVisible(), kWait);
    // The window is closed but m_app still exists, so the documents can still be asked for.
    QVERIFY(Docs().Documents().empty());
    // Named on the command line (as the desktop entry does on a double click), the lesson
    // opens with its window; the recent files hold it.
    m_app.reset();
    m_app = std::make_unique<CQuorvanApp>();
    m_app->Start({QStringLiteral("quorvan"), file});
    QCOMPARE(Docs().Documents().size(), size_t(1));
    QCOMPARE(GraphFramesOf(*Docs().Documents().front()).size(), size_t(1));
    QVERIFY(Frame().Lessons().OpenLesson());
    QCOMPARE(Docs().RecentFiles().front(), QFileInfo(file).absoluteFilePath());
    // Opened again, it is the one open: nothing doubles.
    Frame().OpenFile(file.toStdString());
    QCOMPARE(Docs().Documents().size(), size_t(1));
    QCOMPARE(GraphFramesOf(*Docs().Documents().front()).size(), size_t(1));
}

QUORVAN_APP_TEST_MAIN(LessonWindowsTest)

#include "LessonWindowsTest.moc"
