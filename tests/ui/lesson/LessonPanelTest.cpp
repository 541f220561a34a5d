// The Lesson panel on a patient whose worker runs: a lesson of a scenario opened, predictions
// clicked, "Apply and Settle" pressed, the settling's progress seen and each prediction's
// measured change marked right or wrong; a prediction made with the keyboard alone; the
// teacher's edit of the steps, refused naming its line, then taken in.

#include "QtTestMain.h"
#include "app/AppTestSupport.h"

#include "app/AppSettings.h"
#include "app/CMainFrame.h"
#include "app/CQuorvanApp.h"
#include "app/DocManager.h"
#include "app/LessonCommands.h"
#include "document/CPacientDoc.h"
#include "lesson/LessonPanel.h"
#include "lesson/PredictionRow.h"
#include "model/ParameterNames.h"
#include "panels/SettingInWords.h"
#include "run/CQuorvanThread.h"
#include "study/Lesson.h"
#include "study/Scenario.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

namespace {

constexpr int kWait = 60000;

LessonStep Step(std::string text, std::vector<std::string> predict,
                std::vector<ScenarioSetting> changes = {},
                std::vector<std::string> questions = {}) {
    LessonStep step;
    step.text = std::move(text);
    step.predict = std::move(predict);
    step.changes = std::move(changes);
    step.questions = std::move(questions);
    return step;
}

// Each line typed, then Return.
void TypeLines(QWidget* widget, const QStringList& lines) {
    for (const QString& line : lines) {
        TypeText(widget, line);
        QTest::keyClick(widget, Qt::Key_Return);
    }
}

// Watches for the settling dialog while the panel's button runs it.
class ProgressWatch {
public:
    ProgressWatch() {
        QObject::connect(&m_look, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QProgressDialog*>(widget);
                    dialog != nullptr && dialog->isVisible() &&
                    dialog->objectName() == QStringLiteral("settlingProgress")) {
                    seen = true;
                    label = dialog->labelText();
                }
            }
        });
        m_look.start(5);
    }
    bool seen = false;
    QString label;

private:
    QTimer m_look;
};

} // namespace

class LessonPanelTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void predictionsClickedThenAppliedAndSettledAreMarkedByTheMeasuredChange();
    void aStepIsPredictedAndComparedWithTheKeyboardAlone();
    void anEditWithAFaultNamesItsLineAndStaysThenIsTakenIn();
    void aStepsChangeIsNamedAsTheInfoBarNamesTheParameter();

private:
    CMainFrame& Frame() { return m_app->Frame(); }
    LessonPanel& Panel() { return *Frame().Lesson(); }
    // The healthy scenario's patient, settled and running.
    CPacientDoc* OpenHealthy();

    std::unique_ptr<CQuorvanApp> m_app;
};

void LessonPanelTest::init() {
    QSettings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kAppTitle)).clear();
    m_app = std::make_unique<CQuorvanApp>();
    m_app->Start({QStringLiteral("quorvan")});
    m_app->Frame().resize(1200, 800);
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
}

void LessonPanelTest::cleanup() {
    if (m_app) {
        for (CPacientDoc* doc : Frame().Documents().Documents()) {
            doc->SetModifiedFlag(false);
        }
        Frame().Documents().CloseAll();
    }
    m_app.reset();
}

CPacientDoc* LessonPanelTest::OpenHealthy() {
    std::string error;
    const std::optional<Scenario> healthy = FindScenario(
        ScenarioFolder(QCoreApplication::applicationDirPath().toStdString()), "healthy", error);
    if (!healthy) {
        qWarning("%s", error.c_str());
        return nullptr;
    }
    CPacientDoc* doc = Frame().OpenScenario(*healthy);
    if (doc != nullptr) {
        // Whole cycles quickly: the test waits on beats, not on the wall clock.
        doc->Thread()->SetRealSpeed(false);
    }
    return doc;
}

void LessonPanelTest::predictionsClickedThenAppliedAndSettledAreMarkedByTheMeasuredChange() {
    QVERIFY(!Panel().isVisible());
    Lesson lesson;
    lesson.title = "Contractility and heart failure";
    lesson.text = "A weaker left ventricle.";
    lesson.scenario = "healthy";
    lesson.steps = {
        Step("Lower the LV contractility.", {"EF.LV", "ForwardCO", "EDV.LV"},
             {{"LV.kChem", "1.0e8"}}, {"Why does the loop move to the right?"}),
        Step("2. Look at the loop.", {}),
        Step("3. Give the contractility back by hand, then Refresh Parameters.", {"EF.LV"})};
    // Opened as File > Open Lesson opens it: the scenario settled, running, the panel shown.
    CPacientDoc* doc = Frame().Lessons().Open(lesson);
    QVERIFY(doc);
    QCOMPARE(Panel().Document(), doc);
    // Whole cycles quickly: the test waits on beats, not on the wall clock.
    doc->Thread()->SetRealSpeed(false);
    QVERIFY(Panel().isVisible());
    QCOMPARE(Panel().findChild<QLabel*>(QStringLiteral("lessonTitle"))->text(),
             QStringLiteral("Contractility and heart failure"));
    // Numbered steps, the first one current, its question shown.
    QStringList numbers;
    for (QLabel* number : Panel().findChildren<QLabel*>(QStringLiteral("stepNumber"))) {
        numbers << number->text();
    }
    QCOMPARE(numbers,
             QStringList({QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("3.")}));
    // A step that numbers itself is not numbered twice.
    QCOMPARE(Panel().findChildren<QLabel*>(QStringLiteral("stepText")).at(1)->text(),
             QStringLiteral("Look at the loop."));
    QWidget* current = Panel().findChild<QWidget*>(QStringLiteral("currentStep"));
    QVERIFY(current);
    QCOMPARE(current->findChild<QLabel*>(QStringLiteral("stepQuestion"))->text(),
             QStringLiteral("Why does the loop move to the right?"));
    // The change as the info bar names the parameter.
    const QString change = current->findChild<QLabel*>(QStringLiteral("stepChange"))->text();
    QVERIFY2(change.startsWith(QStringLiteral("Change: Left Ventricle: kChem")),
             qPrintable(change));
    QCOMPARE(Panel().Predictions().size(), size_t(3));
    QCOMPARE(Panel().Predictions()[0]->Words()->text(), QStringLiteral("Ejection fraction [%]"));
    QPushButton* action = Panel().ActionButton();
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Apply and Settle"));
    QVERIFY(!action->isEnabled()); // nothing predicted yet

    // The student predicts with the mouse: EF and forward output down (right), the
    // end-diastolic volume down (wrong: the weaker ventricle fills more).
    const LessonDirection chosen[] = {LessonDirection::Down, LessonDirection::Down,
                                      LessonDirection::Down};
    for (size_t i = 0; i < 3; ++i) {
        QRadioButton* choice = Panel().Predictions()[i]->Choice(chosen[i]);
        QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2));
        QCOMPARE(Panel().Predictions()[i]->Prediction(), std::optional(chosen[i]));
    }
    QVERIFY(action->isEnabled());
    const double timeBefore = doc->Thread()->SimulatedTime();
    const double healthyKChem = doc->Patient().LV.Active.kChem;

    ProgressWatch watch;
    QTest::mouseClick(action, Qt::LeftButton);
    QVERIFY(watch.seen);
    QVERIFY2(watch.label.contains(QStringLiteral("Healthy 1")), qPrintable(watch.label));
    // The worker was paused for the settling and runs on from the settled beat.
    QVERIFY(doc->Thread()->IsRunning());
    QTRY_VERIFY_WITH_TIMEOUT(doc->Thread()->SimulatedTime() > timeBefore + 5, kWait);
    // The change was made as an edit applied by Refresh Parameters.
    QCOMPARE(doc->Patient().LV.Active.kChem, 1.0e8);
    QCOMPARE(doc->Patient().LV.Edited.kChem, 1.0e8);
    QVERIFY(doc->IsModified());

    const std::vector<PredictionRow*>& rows = Panel().Predictions();
    QCOMPARE(rows.size(), size_t(3));
    const char* moved[] = {": down", ": down", ": up"};
    const bool right[] = {true, true, false};
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString result = rows[i]->Result()->text();
        QVERIFY2(rows[i]->Result()->isVisible(), qPrintable(result));
        QVERIFY2(result.contains(QStringLiteral(" -> ")) &&
                     result.contains(QLatin1String(moved[i])),
                 qPrintable(result));
        QCOMPARE(rows[i]->Right(), std::optional(right[i]));
        QVERIFY2(result.contains(right[i] ? QStringLiteral("right") : QStringLiteral("wrong")),
                 qPrintable(result));
        // Locked once measured.
        QVERIFY(!rows[i]->Choice(LessonDirection::Up)->isEnabled());
    }
    QVERIFY2(rows[0]->Result()->text().contains(QStringLiteral(" %")),
             qPrintable(rows[0]->Result()->text()));
    // What step 1 measured after its change: "43.5 %" of "60.3 % -> 43.5 %: down ...".
    const QString rows0Before = rows[0]
                                    ->Result()
                                    ->text()
                                    .section(QStringLiteral(" -> "), 1)
                                    .section(QLatin1Char(':'), 0, 0);
    QVERIFY2(Panel().StepStatus()->text().contains(QStringLiteral("2 of 3 predictions right")),
             qPrintable(Panel().StepStatus()->text()));
    QVERIFY(!Panel().ActionButton()->isEnabled());
    SaveScreenshot(Frame(), QStringLiteral("lessonpanel-measured"));

    // Next and Back keep what the step found.
    QTest::mouseClick(Panel().NextButton(), Qt::LeftButton);
    QCOMPARE(Panel().CurrentStep(), 1);
    QVERIFY(Panel().ActionButton() == nullptr);
    QTest::mouseClick(Panel().BackButton(), Qt::LeftButton);
    QCOMPARE(Panel().CurrentStep(), 0);
    QCOMPARE(Panel().Predictions()[2]->Right(), std::optional(false));

    // A step the student changes by hand takes as its "before" the patient settled when it
    // began (here: as step 1 left it, nothing applied since), not as it is when pressed.
    ProgressWatch quiet;
    QTest::mouseClick(Panel().NextButton(), Qt::LeftButton);
    QTest::mouseClick(Panel().NextButton(), Qt::LeftButton);
    QCOMPARE(Panel().CurrentStep(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(Panel().MeasuredBefore(), kWait);
    QVERIFY(!quiet.seen);
    QCOMPARE(Panel().ActionButton()->text(), QStringLiteral("Settle and Compare"));
    // The edit and Refresh Parameters, as the info bar makes them.
    const int32_t applied = doc->Model().AppliedCount();
    doc->Patient().LV.EditParameters(
        [&](ChamberParameters& edited) { edited.kChem = healthyKChem; });
    doc->Patient().RequestApplyEdits(false);
    QTRY_VERIFY_WITH_TIMEOUT(doc->Model().AppliedCount() != applied, kWait);
    QRadioButton* up = Panel().Predictions()[0]->Choice(LessonDirection::Up);
    QTest::mouseClick(up, Qt::LeftButton, {}, QPoint(8, up->height() / 2));
    QTest::mouseClick(Panel().ActionButton(), Qt::LeftButton);
    const QString back = Panel().Predictions()[0]->Result()->text();
    QVERIFY2(back.startsWith(rows0Before) && back.contains(QStringLiteral(": up")),
             qPrintable(back));
    QCOMPARE(Panel().Predictions()[0]->Right(), std::optional(true));
    QTest::mouseClick(Panel().BackButton(), Qt::LeftButton);
    QTest::mouseClick(Panel().BackButton(), Qt::LeftButton);

    // View > Lesson hides and shows the panel.
    QAction* toggle = nullptr;
    for (QAction* menu : Frame().menuBar()->actions()) {
        if (menu->menu() != nullptr && menu->text() == QStringLiteral("&View")) {
            for (QAction* entry : menu->menu()->actions()) {
                if (entry->text() == QStringLiteral("&Lesson")) {
                    toggle = entry;
                }
            }
        }
    }
    QVERIFY(toggle);
    QVERIFY(toggle->isChecked());
    toggle->trigger();
    QVERIFY(!Panel().isVisible());
    toggle->trigger();
    QVERIFY(Panel().isVisible());

    // Its patient closed, the panel empties.
    doc->SetModifiedFlag(false);
    QVERIFY(Frame().Documents().Close(*doc));
    QVERIFY(!Panel().HasLesson());
    QVERIFY(Panel().Document() == nullptr);
}

void LessonPanelTest::aStepIsPredictedAndComparedWithTheKeyboardAlone() {
    CPacientDoc* doc = OpenHealthy();
    QVERIFY(doc);
    Lesson lesson;
    lesson.title = "Nothing changes";
    lesson.scenario = "healthy";
    lesson.steps = {Step("Change nothing and compare.", {"EF.LV", "HR"})};
    Panel().SetLesson(lesson, doc);
    // The patient as the step begins is measured first (no change of its own).
    QTRY_VERIFY_WITH_TIMEOUT(Panel().MeasuredBefore(), kWait);
    QPushButton* action = Panel().ActionButton();
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Settle and Compare"));

    // From the Edit button, Tab reaches the first quantity's choices; the arrow keys choose.
    QApplication::setActiveWindow(&Frame());
    QVERIFY(QTest::qWaitForWindowActive(&Frame()));
    Panel().EditButton()->setFocus(Qt::TabFocusReason);
    const auto tabTo = [&](QWidget* parent) {
        for (int i = 0; i < 20 && !parent->isAncestorOf(QApplication::focusWidget()); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return parent->isAncestorOf(QApplication::focusWidget());
    };
    for (PredictionRow* row : Panel().Predictions()) {
        QVERIFY(tabTo(row));
        QVERIFY(qobject_cast<QRadioButton*>(QApplication::focusWidget()));
        // Up is first: Right moves to down, Right again to unchanged.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(row->Prediction(), std::optional(LessonDirection::Unchanged));
    }
    for (int i = 0; i < 10 && QApplication::focusWidget() != action; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(action));
    QVERIFY(action->isEnabled());
    ProgressWatch watch;
    QTest::keyClick(action, Qt::Key_Space);
    QVERIFY(watch.seen);
    for (PredictionRow* row : Panel().Predictions()) {
        QVERIFY2(row->Result()->text().contains(QStringLiteral(": unchanged")),
                 qPrintable(row->Result()->text()));
        QCOMPARE(row->Right(), std::optional(true));
    }
    QVERIFY(doc->Thread()->IsRunning());
}

void LessonPanelTest::anEditWithAFaultNamesItsLineAndStaysThenIsTakenIn() {
    CPacientDoc* doc = OpenHealthy();
    QVERIFY(doc);
    Lesson lesson;
    lesson.title = "Preload";
    lesson.scenario = "healthy";
    lesson.steps = {Step("Raise the volume.", {"EDV.LV"}, {{"LV.kChem", "1.5e8"}})};
    Panel().SetLesson(lesson, doc);
    QSignalSpy edited(&Panel(), &LessonPanel::Edited);

    QTest::mouseClick(Panel().EditButton(), Qt::LeftButton);
    QPlainTextEdit* editor = Panel().Editor();
    QVERIFY(editor->isVisible());
    QCOMPARE(Panel().EditButton()->text(), QStringLiteral("&Done"));
    QVERIFY2(editor->toPlainText().startsWith(QStringLiteral("title: Preload\n")),
             qPrintable(editor->toPlainText()));
    QVERIFY(editor->toPlainText().contains(QStringLiteral("step: Raise the volume.\n")));
    QVERIFY(!editor->toPlainText().contains(QStringLiteral("scenario:")));
    // A second step that asks for a quantity there is none of, typed at the end.
    editor->moveCursor(QTextCursor::End);
    const int lines =
        editor->document()->blockCount() - (editor->toPlainText().endsWith('\n') ? 1 : 0);
    TypeLines(editor, {QStringLiteral("step: Look again."), QStringLiteral("predict: Wobble")});
    QTest::mouseClick(Panel().EditButton(), Qt::LeftButton);
    QVERIFY(Panel().EditButton()->isChecked());
    QVERIFY(editor->isVisible());
    QVERIFY(Panel().EditError()->isVisible());
    const QString error = Panel().EditError()->text();
    QVERIFY2(error.contains(QStringLiteral("line %1").arg(lines + 2)), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("Wobble")), qPrintable(error));
    QCOMPARE(editor->textCursor().blockNumber(), lines + 1);
    QCOMPARE(edited.count(), 0);
    QVERIFY(!Panel().IsEdited());
    SaveScreenshot(Frame(), QStringLiteral("lessonpanel-edit-error"));

    // Mended at the end ("Wobble" and the line break after it), the text is taken in.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(editor, Qt::Key_Backspace);
    }
    TypeLines(editor, {QStringLiteral("SV.LV")});
    QTest::mouseClick(Panel().EditButton(), Qt::LeftButton);
    QVERIFY(!Panel().EditButton()->isChecked());
    QVERIFY(!editor->isVisible());
    QCOMPARE(edited.count(), 1);
    QVERIFY(Panel().IsEdited());
    const Lesson taken = Panel().LessonText();
    QCOMPARE(taken.steps.size(), size_t(2));
    QCOMPARE(taken.steps[1].text, std::string("Look again."));
    QCOMPARE(taken.steps[1].predict, std::vector<std::string>{"SV.LV"});
    QCOMPARE(taken.scenario, std::string("healthy"));
    QCOMPARE(Panel().findChildren<QLabel*>(QStringLiteral("stepNumber")).size(), 2);
    Panel().MarkSaved();
    QVERIFY(!Panel().IsEdited());
}

void LessonPanelTest::aStepsChangeIsNamedAsTheInfoBarNamesTheParameter() {
    const struct {
        ScenarioSetting change;
        const char* words;
    } cases[] = {
        {{"LV.kChem", "1.0e8"}, "Left Ventricle: kChem [Pa/(mol/l)] = 1e+08"},
        {{"R[7]", "2.2e7"}, "LV->Aorta: R [Pa*s/m3] = 2.2e+07"},
        {{"C[9]", "1e-8"}, "Head Veins: C [m3/Pa] = 1e-08"},
        {{"Frequency", "90"}, "frequency [1/min] = 90"},
        {{"NoSuch", "1"}, "NoSuch = 1"},
    };
    for (const auto& c : cases) {
        QCOMPARE(ScenarioSettingInWords(c.change), QString::fromLatin1(c.words));
    }
}

QUORVAN_APP_TEST_MAIN(LessonPanelTest)

#include "LessonPanelTest.moc"
