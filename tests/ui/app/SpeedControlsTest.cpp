// The toolbar's run controls driven with the mouse and the keys on patients whose workers
// run: five times as fast reads about 5 in the status bar, One Beat runs one whole heart
// cycle and pauses at its end, and the controls follow the active patient.

#include "AppTestSupport.h"
#include "QtTestMain.h"

#include "app/AppSettings.h"
#include "app/CDataFrame.h"
#include "app/CMainFrame.h"
#include "app/CPersonalDataPage.h"
#include "app/CQuorvanApp.h"
#include "app/DocManager.h"
#include "app/SpeedControls.h"
#include "app/StatusTimeField.h"
#include "document/CPacientDoc.h"
#include "run/CQuorvanThread.h"
#include "run/RealSpeedPacer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QToolBar>

#include <memory>

namespace {

constexpr int kWait = 30000;

// "t = 12.8 s, 4.98× real time" gives 4.98; 0 without a rate.
double ShownRate(const QString& text) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(", ([0-9.]+)× real time")).match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

} // namespace

class SpeedControlsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aChosenSpeedReadsAboutThatInTheStatusBar();
    void oneBeatRunsOneWholeCycleAndPausesAtItsEnd();
    void theControlsFollowTheActivePatient();

private:
    CMainFrame& Frame() { return m_app->Frame(); }
    DocManager& Docs() { return Frame().Documents(); }
    SpeedControls& Speed() { return *Frame().Speed(); }
    QWidget* Button(QAction* action) { return Frame().Toolbar()->widgetForAction(action); }
    CPacientDoc* NewPatient();
    void ChooseSpeedWithTheMouse(int index);
    // Clicks into the patient's data window, which makes it the active patient.
    void ClickInto(CPacientDoc& doc);

    std::unique_ptr<CQuorvanApp> m_app;
};

void SpeedControlsTest::init() {
    QSettings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kAppTitle)).clear();
    m_app = std::make_unique<CQuorvanApp>();
    m_app->Start({QStringLiteral("quorvan")});
    m_app->Frame().resize(1100, 760);
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
}

void SpeedControlsTest::cleanup() {
    if (m_app) {
        for (CPacientDoc* doc : Docs().Documents()) {
            doc->SetModifiedFlag(false);
        }
        Docs().CloseAll();
    }
    m_app.reset();
}

CPacientDoc* SpeedControlsTest::NewPatient() {
    const size_t before = Docs().Documents().size();
    QTest::keyClick(&Frame(), Qt::Key_N, Qt::ControlModifier);
    return Docs().Documents().size() == before + 1 ? Docs().Documents().back() : nullptr;
}

void SpeedControlsTest::ChooseSpeedWithTheMouse(int index) {
    QComboBox* box = Speed().SpeedBox();
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* list = box->view();
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), kWait);
    // In the open list, to the entry with the arrow keys and Return.
    const int from = list->currentIndex().row();
    for (int row = from; row != index; row += index > from ? 1 : -1) {
        QTest::keyClick(list, index > from ? Qt::Key_Down : Qt::Key_Up);
    }
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), kWait);
    // The offscreen platform gives no window the activation back when the list hides, as
    // a desktop's window manager does.
    if (QApplication::activeWindow() == nullptr) {
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
    }
}

void SpeedControlsTest::ClickInto(CPacientDoc& doc) {
    QLineEdit* field = Docs().DataWindowOf(doc)->Page()->FirstNameEdit();
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(Frame().TimeField()->Document(), &doc, kWait);
}

void SpeedControlsTest::aChosenSpeedReadsAboutThatInTheStatusBar() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    // A new patient runs as the program's settings say: flat out unless real speed is set.
    QCOMPARE(Speed().SpeedBox()->currentText(), QStringLiteral("Fastest"));
    QCOMPARE(Speed().StartPauseAction()->iconText(), QStringLiteral("Start"));
    QTest::mouseClick(Button(Speed().StartPauseAction()), Qt::LeftButton);
    QVERIFY(doc->Thread()->IsRunning());
    QCOMPARE(Speed().StartPauseAction()->iconText(), QStringLiteral("Pause"));
    // The data window says so too.
    QVERIFY(Docs().DataWindowOf(*doc)->Page()->StartStopButton()->isChecked());

    struct Case {
        int index;        // in the box, or -1 for the key
        QKeySequence key; // when not chosen in the box
        double speed;
    };
    const Case cases[] = {
        {2, {}, 5},                                  // "x5" with the mouse
        {-1, QKeySequence(Qt::CTRL | Qt::Key_2), 2}, // "x2" by its key
    };
    for (const Case& c : cases) {
        if (c.index >= 0) {
            ChooseSpeedWithTheMouse(c.index);
        } else {
            QTest::keySequence(&Frame(), c.key);
        }
        QCOMPARE(doc->Thread()->Speed(), c.speed);
        // The field measures over its last two seconds; within 10 % once they are all at the
        // new speed (the pacer itself holds it far closer: RunSpeedTest).
        QTRY_VERIFY2_WITH_TIMEOUT(std::abs(ShownRate(Frame().TimeField()->text()) / c.speed - 1) <
                                      0.1,
                                  qPrintable(Frame().TimeField()->text()), kWait);
    }
    QCOMPARE(Speed().SpeedBox()->currentText(), QStringLiteral("x2"));
}

void SpeedControlsTest::oneBeatRunsOneWholeCycleAndPausesAtItsEnd() {
    CPacientDoc* doc = NewPatient();
    QVERIFY(doc);
    CQuorvanThread& worker = *doc->Thread();
    QPushButton* startStop = Docs().DataWindowOf(*doc)->Page()->StartStopButton();
    QTest::mouseClick(Button(Speed().StartPauseAction()), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(worker.SimulatedTime() > 1.0, kWait);
    const double period = doc->Model().State.CycleLength;

    // Running: One Beat pauses it at the end of the beat in hand.
    QTest::mouseClick(Button(Speed().OneBeatAction()), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(Speed().StartPauseAction()->iconText(), QStringLiteral("Start"),
                              kWait);
    QVERIFY(!worker.IsRunning());
    QVERIFY(!startStop->isChecked());
    worker.WaitUntilHeld();
    const ModelState& state = doc->Model().State;
    QCOMPARE(state.StepInCycle, 0);
    const double start = state.CycleStartTime;
    QCOMPARE(worker.SimulatedTime(), start);

    // Standing at a cycle start: one whole cycle, by its key this time, and no more.
    QTest::keyClick(&Frame(), Qt::Key_F8, Qt::ShiftModifier);
    QVERIFY(startStop->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(Speed().StartPauseAction()->iconText(), QStringLiteral("Start"),
                              kWait);
    worker.WaitUntilHeld();
    QCOMPARE(state.StepInCycle, 0);
    QCOMPARE(state.CycleStartTime, start + period);
    QTest::qWait(200);
    QCOMPARE(worker.SimulatedTime(), start + period);
    QVERIFY(!startStop->isChecked());
    QVERIFY(Frame().TimeField()->text().endsWith(QStringLiteral(", stopped")));
}

void SpeedControlsTest::theControlsFollowTheActivePatient() {
    CPacientDoc* first = NewPatient();
    CPacientDoc* second = NewPatient();
    QVERIFY(first && second);
    ClickInto(*first);
    QCOMPARE(Speed().Document(), first);
    QTest::mouseClick(Button(Speed().StartPauseAction()), Qt::LeftButton);
    ChooseSpeedWithTheMouse(2); // x5
    QCOMPARE(first->Thread()->Speed(), 5.0);

    ClickInto(*second);
    QCOMPARE(Speed().Document(), second);
    // The second has its own speed and state.
    QCOMPARE(Speed().SpeedBox()->currentText(), QStringLiteral("Fastest"));
    QCOMPARE(Speed().StartPauseAction()->iconText(), QStringLiteral("Start"));
    QTest::keySequence(&Frame(), QKeySequence(Qt::CTRL | Qt::Key_1));
    QCOMPARE(second->Thread()->Speed(), kRealSpeed);
    QCOMPARE(first->Thread()->Speed(), 5.0);
    QVERIFY(first->Thread()->IsRunning());
    QVERIFY(!second->Thread()->IsRunning());

    ClickInto(*first);
    QCOMPARE(Speed().SpeedBox()->currentText(), QStringLiteral("x5"));
    QCOMPARE(Speed().StartPauseAction()->iconText(), QStringLiteral("Pause"));
    QVERIFY(Speed().SpeedAction(2)->isChecked());
    // Pause acts on the active one alone.
    QTest::keyClick(&Frame(), Qt::Key_F8);
    QVERIFY(!first->Thread()->IsRunning());
    QCOMPARE(Speed().StartPauseAction()->iconText(), QStringLiteral("Start"));

    // Without a patient the controls have nothing to act on.
    for (CPacientDoc* doc : Docs().Documents()) {
        doc->SetModifiedFlag(false);
    }
    Docs().CloseAll();
    QVERIFY(!Speed().StartPauseAction()->isEnabled());
    QVERIFY(!Speed().SpeedBox()->isEnabled());
    QCOMPARE(Speed().SpeedBox()->currentText(), QString());
}

QUORVAN_APP_TEST_MAIN(SpeedControlsTest)

#include "SpeedControlsTest.moc"
