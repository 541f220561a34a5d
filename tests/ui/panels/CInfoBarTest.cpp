// The info bar on real patients whose workers run: the parameter tree and the information
// list as they show and take values, the bar's controls, switching patients, and the
// cycle messages of the worker.

#include "InfoBarTestSupport.h"
#include "QtTestMain.h"

#include "document/CPacientDoc.h"
#include "model/CHeartChamber.h"
#include "model/ParameterTable.h"
#include "panels/CInfoBar.h"
#include "panels/CInfoListCtrl.h"
#include "panels/CParamListCtrl.h"
#include "panels/ParameterFields.h"
#include "panels/ParameterTreeCodes.h"
#include "panels/ShortenText.h"
#include "run/CQuorvanThread.h"
#include "study/BatchRun.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolTip>

#include <QDir>
#include <QFile>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

constexpr int kWait = 30000; // ms: generous for a loaded machine, never reached when sound

// A patient as CreateNew makes it, not yet tied to a bar. The tests take their expected defaults
// from it, for example a heart rate of 75 and 6.29 liters of blood.
std::unique_ptr<CPacientDoc> NewPatient() {
    auto doc = CPacientDoc::CreateNew();
    return doc;
}

CTreeListNode* FrequencyRow(const CParamListCtrl& list) {
    return FindByLabels(list, {"Personal", "frequency [1/min]"});
}

// The callback only copies the value out, so this gives the edited rate, the one a typed text
// changes. The rate the model runs with is Active.Frequency, which follows once the edits have
// been applied.
double Frequency(CPacientDoc& doc) {
    double value = 0;
    doc.Model().EditParameters([&](const ModelParameters& p) { value = p.Frequency; });
    return value;
}

void ClickButton(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

void ClickTab(QTabBar* tabs, int tab) {
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
}

} // namespace

// Qt Test runs init before and cleanup after each test function and each data row, so every case
// starts with its own window, bar and stopped patient. A test works the widgets with mouse and
// keys, then checks the patient's model and the row's text side by side. Where it calls Resume,
// the patient's worker thread posts to the bar, so results are waited for with QTRY macros and the
// patient is paused before values the worker writes are read.
class CInfoBarTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void attachingFillsEveryValueWithTheDefaults();
    void parameterTreeIsTheFixedTree();
    void typedParameterTexts_data();
    void typedParameterTexts();
    void valuesTheParameterCannotHoldAreRefusedAndSaidWhy_data();
    void valuesTheParameterCannotHoldAreRefusedAndSaidWhy();
    void editsReachTheirChamberAndChoiceRows();
    void volumesAreEditedOnlyWhileStopped();
    void switchingPatientsShowsTheOtherAtOnceAndKeepsAnOpenEdit();
    void refreshParametersSetsTheFlagsTheModelApplies();
    void rowsSayWhatTheyAreAndEditsStayBoldUntilApplied();
    void measuredFlowsFillAndAVolumeBelowZeroIsMarkedAndTold();
    void aPumpThatDrawsItsInletEmptyOrRunsBackwardsIsTold();
    void aRunThatStopsBeingFiniteIsToldOnceWithItsCause();
    void tabSwitchesKeepExpansionAndScrolling();
    void closingTheShownPatientLeavesOtherMessagesHarmless();
    void heartRateEditedInTheBarChangesLaterIndices();
    void cycleMessagesDoNotFloodTheQueue();
    void screenshotsOfBothTabsWhileRunning();
    void aNarrowBarShowsTheValuesWhole();
    void aNameCutShortIsReadWholeInItsToolTip();
    void aListTallerThanTheBarScrollsOnlyDownwards();

private:
    CParamListCtrl& Params() { return *m_pBar->ParameterList(); }
    CInfoListCtrl& Info() { return *m_pBar->InformationList(); }
    // A new patient that gives its worker the bar.
    std::unique_ptr<CPacientDoc> Patient() {
        // SetInfoBar tells the patient where its worker's messages go. Which patient the bar shows
        // is a separate matter, settled by SetDocument, so a second patient can run and post to
        // the bar without being shown.
        auto doc = NewPatient();
        doc->SetInfoBar(m_pBar);
        return doc;
    }

    // Declared before m_pDoc, so that even without cleanup the patient would be destroyed first:
    // members go in reverse order, and the patient's worker holds the bar that this window owns.
    std::unique_ptr<QMainWindow> m_pWindow;
    // Owned by m_pWindow, its parent, and deleted with it; the pointer is good only between init
    // and cleanup.
    CInfoBar* m_pBar = nullptr;
    std::unique_ptr<CPacientDoc> m_pDoc;
};

// The window is shown and active before the patient is attached, because the tests send keys and
// rely on focus. The patient is left stopped: a test that needs cycles calls Resume itself.
void CInfoBarTest::init() {
    m_pWindow = std::make_unique<QMainWindow>();
    m_pWindow->setCentralWidget(new QWidget);
    m_pBar = new CInfoBar(m_pWindow.get());
    m_pWindow->addDockWidget(Qt::LeftDockWidgetArea, m_pBar);
    m_pWindow->resize(900, 760);
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    m_pDoc = Patient();
    m_pBar->SetDocument(m_pDoc.get());
}

void CInfoBarTest::cleanup() {
    // Patients go before the bar, as at the program's exit.
    m_pDoc.reset();
    // No SetDocument(nullptr) came before, so this also checks that a patient taken away while
    // shown makes the bar let go of it.
    QVERIFY(m_pBar->ShownDocument() == nullptr);
    m_pWindow.reset();
}

// Every row of the parameter tree, depth first: depth, label, code, image, the value
// cell's kind and choices, and the built-in patient's value as shown.
QString DumpTree(const CTreeListCtrl& list) {
    QString dump;
    // A std::function rather than a plain lambda, because the walk calls itself for the children
    // and must be able to name itself.
    std::function<void(const CTreeListNode&, int)> walk = [&](const CTreeListNode& node,
                                                              int depth) {
        const CTreeListItem& item = node.GetItem();
        // Each level indents by two blanks. The heart rate's row lies under Personal at depth 1,
        // so its line starts with two blanks and its label, goes on with code, image, cell kind
        // and choices, and ends with |75. Choices and value are filled in by one call, so nothing
        // in the choices can be taken for the value's place marker.
        dump += QStringLiteral("%1%2|%3|%4|%5|%6|%7\n")
                    .arg(QString(depth * 2, QLatin1Char(' ')), item.GetLabel())
                    .arg(item.GetCode())
                    .arg(item.GetImage())
                    .arg(item.GetCellKind(1))
                    .arg(item.GetChoices(1).join(QLatin1Char('/')), item.GetText(1));
        for (const auto& child : node.GetChildren()) {
            walk(*child, depth + 1);
        }
    };
    for (const auto& root : list.GetRoots()) {
        walk(*root, 0);
    }
    return dump;
}

// Two checks that complete each other: the dump is compared with a stored text, which pins order,
// codes and default values, and then the rows are counted against ParameterTable. A parameter
// added to the table needs both a row in the tree and a new line in the stored text.
void CInfoBarTest::parameterTreeIsTheFixedTree() {
    const QString dump = DumpTree(Params());
    QFile expected(QStringLiteral(QUORVAN_TEST_DATA_DIR "/parameter_tree.txt"));
    // Opened without QIODevice::Text, so line ends are compared as they are stored: the file needs
    // bare \n ends, as DumpTree writes them.
    QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(expected.fileName()));
    const QString want = QString::fromUtf8(expected.readAll());
    // Written out before the QCOMPARE below, because that macro leaves the test function at the
    // first difference.
    if (dump != want) {
        // What the tree shows now, to compare by eye or to take as the new expectation.
        QDir().mkpath(QStringLiteral(QUORVAN_SCREENSHOT_DIR));
        QFile actual(QStringLiteral(QUORVAN_SCREENSHOT_DIR "/parameter_tree.actual.txt"));
        if (actual.open(QIODevice::WriteOnly)) {
            actual.write(dump.toUtf8());
        }
    }
    QCOMPARE(dump, want);

    // Every entry of the table has exactly one row, and that row carries it.
    std::map<const ParameterEntry*, int> rows;
    for (const auto& root : Params().GetRoots()) {
        // Collapsed rows are visited too: the walk goes over the nodes of the tree, not over the
        // rows on screen.
        for (CTreeListNode* node = root.get(); node != nullptr;) {
            // Group rows such as Heart carry no table entry and are passed over; only rows that
            // stand for a parameter are counted.
            if (const ParameterEntry* entry = Params().EntryOf(*node)) {
                ++rows[entry];
                QCOMPARE(node->GetItem().GetLabel(),
                         QString::fromStdString(ShownParameterLabel(*entry)));
            }
            CTreeListNode* next = Params().NextInSubtree(root.get(), node);
            // The end of a subtree may show as a null or as the same node handed back. The second
            // is turned into a null here, or the loop would stay on the last node for good.
            node = next == node ? nullptr : next;
        }
    }
    // With as many different entries found as the table holds, and each found once below, no entry
    // is left out and none is shown twice.
    QCOMPARE(rows.size(), ParameterTable().size());
    for (const auto& [entry, count] : rows) {
        QVERIFY2(count == 1, entry->name.c_str());
    }
}

// Checks the texts right after init, with the patient stopped and before any cycle, so everything
// shown comes from the attaching itself.
void CInfoBarTest::attachingFillsEveryValueWithTheDefaults() {
    QCOMPARE(m_pBar->objectName(), QStringLiteral("InfoBar"));
    QCOMPARE(m_pBar->Tabs()->tabText(0), QStringLiteral("Parameters"));
    QCOMPARE(m_pBar->Tabs()->tabText(1), QStringLiteral("Quorvan Info"));
    // Collapsed rows hold their texts already and show them when expanded.
    CTreeListNode* frequency = FrequencyRow(Params());
    QVERIFY(frequency);
    // A row inside a collapsed group has no place on screen, which RowOf reports as -1; its node
    // holds the text all the same.
    QCOMPARE(Params().RowOf(frequency), -1);
    QCOMPARE(frequency->GetItem().GetText(1), QStringLiteral("75"));
    CTreeListNode* r0 =
        FindByLabels(Params(), {"Heart", "Right Ventricle", "IF: Right Atrium", "R [Pa*s/m3]"});
    QVERIFY(r0);
    QCOMPARE(r0->GetItem().GetCode(), parameter_tree::ValueCode(parameter_kind::R, 0));
    QCOMPARE(r0->GetItem().GetText(1), QStringLiteral("1.5e+06"));
    // Reveal opens the groups above the node and gives its row on screen. The same text is then
    // read by row, which shows that node and displayed row agree.
    const int row = Reveal(Params(), r0);
    QCOMPARE(Params().GetItemText(row, 1), QStringLiteral("1.5e+06"));
    CTreeListNode* pump = FindByLabels(Params(), {"Rotation Pump", "Activate"});
    QCOMPARE(pump->GetItem().GetText(1), QStringLiteral("Off"));
    QCOMPARE(pump->GetItem().GetCode(), parameter_tree::ValueCode(parameter_kind::Activate, 0));
    QVERIFY(FindByLabels(Params(),
                         {"System", "Systemic Veins", "IF: Dialysis pump", "Flow area [m2]"}));
    QVERIFY(FindByLabels(Params(), {"Rotation Pump", "Output RP", "IF: Output RP"}));

    CTreeListNode* volumes = Info().Root(CInfoListCtrl::kVolumesRoot);
    QCOMPARE(volumes->GetItem().GetText(1), QStringLiteral("6.29 liters"));
    QCOMPARE(Info().VolumeRow(0)->GetItem().GetText(1), QStringLiteral("0.0180 ... [0.28%]"));
    QCOMPARE(Info().VolumeRow(13)->GetItem().GetLabel(), QStringLiteral("Head Veins"));
    QCOMPARE(Info().VolumeRow(13)->GetItem().GetText(1), QStringLiteral("0.7494 ... [11.89%]"));
    // Index rows and volume rows share codes; each is found under its own root.
    CTreeListNode* bsa = FindByLabels(Info(), {"Hemodynamical Parameters", "BSA [m2]"});
    QCOMPARE(bsa->GetItem().GetCode(), 1010);
    QCOMPARE(Info().VolumeRow(10)->GetItem().GetCode(), 1010);
    QCOMPARE(bsa->GetItem().GetText(1), QStringLiteral("0")); // no cycle has run yet
}

// Qt Test calls this first and then runs typedParameterTexts once for each row, with init and
// cleanup around each, so one row's edit cannot reach the next.
void CInfoBarTest::typedParameterTexts_data() {
    // The word picks the branch in typedParameterTexts that finds the tree node and the model
    // value belonging to it. A new word needs a branch there; one that is not known falls through
    // to the switch.
    QTest::addColumn<QString>(
        "row"); // "frequency", "compliance", "incompetence", "speed", "switch"
    QTest::addColumn<QString>("typed");
    // The value in the model's own unit after the typing, and next the cell's text after it. For a
    // refused text both are the old ones.
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("refused");

    QTest::newRow("abc") << "frequency"
                         << "abc" << 75.0 << "75" << false << true;
    QTest::newRow("empty") << "frequency"
                           << "" << 75.0 << "75" << false << true;
    // inf and nan can be read as floating-point numbers, yet they are refused like letters: a
    // parameter has to be finite.
    QTest::newRow("inf") << "frequency"
                         << "inf" << 75.0 << "75" << false << true;
    QTest::newRow("nan") << "frequency"
                         << "nan" << 75.0 << "75" << false << true;
    // 1e400 is written as a number but lies beyond the largest double, about 1.8e308, so it is
    // refused rather than stored as infinity.
    QTest::newRow("1e400") << "frequency"
                           << "1e400" << 75.0 << "75" << false << true;
    // An accepted text stays in the cell as it was typed: 5e5 is not rewritten as 500000, and the
    // blank before 12 in the next row is kept too.
    QTest::newRow("5e5") << "frequency"
                         << "5e5" << 5e5 << "5e5" << true << false;
    QTest::newRow("blank 12") << "frequency"
                              << " 12" << 12.0 << " 12" << true << false;
    // Neither modified nor refused: 75.0 is the value already held, so nothing is stored, no
    // message comes and the cell goes back to its old text 75.
    QTest::newRow("same 75.0") << "frequency"
                               << "75.0" << 75.0 << "75" << false << false;
    // The typed number differs from 9.9e-08 by about one part in a billion, which counts as no
    // change. The check can tell the two apart, as QCOMPARE allows doubles only about one part in
    // 10^12.
    QTest::newRow("tiny step") << "compliance"
                               << "9.90000001e-08" << 9.9e-08 << "9.9e-08" << false << false;
    // The row shows percent while the model holds a fraction: 3 typed is stored as 3 / 100 = 0.03.
    QTest::newRow("percent") << "incompetence"
                             << "3" << 0.03 << "3" << true << false;
    QTest::newRow("speed 3000") << "speed"
                                << "3000" << 3000.0 << "3000" << true << false;
    // The speed is a whole number of rotations, so 1.5 is refused and not cut to 1.
    QTest::newRow("speed 1.5") << "speed"
                               << "1.5" << 1000.0 << "1000" << false << true;
    // 4294967296 is 2^32, one more than 32 bits can hold; cut to 32 bits it would become 0. It is
    // refused and the 1000 stays.
    QTest::newRow("speed 2^32") << "speed"
                                << "4294967296" << 1000.0 << "1000" << false << true;
    // The words of a switch are taken without regard to case. Here on stores 1 and stays in the
    // cell as typed, while OFF in the next row matches the 0 already held, so the cell keeps Off.
    QTest::newRow("on") << "switch"
                        << "on" << 1.0 << "on" << true << false;
    QTest::newRow("OFF") << "switch"
                         << "OFF" << 0.0 << "Off" << false << false;
    QTest::newRow("maybe") << "switch"
                           << "maybe" << 0.0 << "Off" << false << true;
}

void CInfoBarTest::typedParameterTexts() {
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, cell);
    QFETCH(bool, modified);
    QFETCH(bool, refused);

    CCirculationModel& model = m_pDoc->Model();
    // Gives the compliance row a known start value. The edit goes straight to the model and leaves
    // the patient's modified flag alone, which the IsModified check below depends on; the list has
    // to be told to read the values again.
    model.EditParameters([](ModelParameters& p) { p.C[3] = 9.9e-08; });
    Params().RefreshValues();
    CTreeListNode* node = nullptr;
    // A function rather than a number, so the model is read after the typing and not when the row
    // is looked up.
    std::function<double()> value;
    if (row == "frequency") {
        node = FrequencyRow(Params());
        value = [&] { return model.Edited.Frequency; };
    } else if (row == "compliance") {
        node = FindByLabels(Params(), {"Pulmonary", "Pulmonary Veins", "C [m3/Pa]"});
        value = [&] { return model.Edited.C[3]; };
    } else if (row == "incompetence") {
        // The label path and the array index must name the same parameter: index 2 of Incompetence
        // is the left ventricle's inlet from the left atrium. With a wrong pair the test would
        // watch a value the typing does not touch.
        node = FindByLabels(Params(),
                            {"Heart", "Left Ventricle", "IF: Left Atrium", "Incompetence [%]"});
        value = [&] { return model.Edited.Incompetence[2]; };
    } else if (row == "speed") {
        node = FindByLabels(Params(), {"Rotation Pump", "Speed [rot/min]"});
        value = [&] { return static_cast<double>(model.Edited.Speed); };
    } else {
        node = FindByLabels(Params(), {"Dialysis", "Saa-Sv Shunt", "Activate"});
        value = [&] { return static_cast<double>(model.Edited.Activate[1]); };
    }
    QVERIFY(node);
    const QString textBefore = node->GetItem().GetText(1);

    // In place before anything is typed, so that it is there when a refusal brings up its message
    // box.
    MessageBoxCatcher boxes;
    if (row == "switch") {
        // Enter on a choice cell opens a text editor: what a user can type there.
        const int r = Reveal(Params(), node);
        // The click on the name column selects the row without opening an editor; Right then moves
        // to the value cell and Return opens it. A click on the value cell itself would open the
        // choice list instead.
        ClickCell(Params(), r, 0);
        QTest::keyClick(&Params(), Qt::Key_Right);
        QTest::keyClick(&Params(), Qt::Key_Return);
        auto* edit = qobject_cast<CInPlaceEdit*>(Params().GetEditor());
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // The editor goes away through the event loop, a little after Return, so its end is waited
        // for and not checked at once.
        QTRY_VERIFY(Params().GetEditor() == nullptr);
    } else {
        QVERIFY(TypeIntoValue(Params(), node, typed));
    }

    QCOMPARE(value(), stored);
    QCOMPARE(node->GetItem().GetText(1), cell);
    QCOMPARE(Params().GetItemText(Params().RowOf(node), 1), cell);
    QCOMPARE(m_pDoc->IsModified(), modified);
    // The message box comes after the typing has returned, so it is waited for. Old value and old
    // text must both be back, whatever was typed.
    if (refused) {
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
        QCOMPARE(boxes.texts.front(), QStringLiteral("Please enter a number."));
        QCOMPARE(boxes.captions.front(), QStringLiteral("Quorvan"));
        QCOMPARE(node->GetItem().GetText(1), textBefore);
    } else {
        // Gives a late message box time to appear before it is said that none came.
        QTest::qWait(20);
        QVERIFY(boxes.texts.isEmpty());
    }
}

// These texts are finite numbers, so they pass the check for a number and fail on the parameter's
// own limits. Each row holds the whole message expected, built from the row's label, the typed
// number and the limit.
void CInfoBarTest::valuesTheParameterCannotHoldAreRefusedAndSaidWhy_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("says");

    const QStringList frequency{"Personal", "frequency [1/min]"};
    const QStringList compliance{"Pulmonary", "Pulmonary Veins", "C [m3/Pa]"};
    const QStringList resistance{"System", "Systemic Capillaries", "IF: Systemic Arteries",
                                 "R [Pa*s/m3]"};
    const QStringList incompetence{"System", "Aorta", "IF: Left Ventricle", "Incompetence [%]"};
    const QStringList radius{"Heart", "Left Ventricle", "r [m]"};
    const QStringList period{"Dialysis", "Dialysis pump", "T [s]"};
    // The lower limit is 0.001 and not just above 0, unlike the rows below whose message says
    // above 0.
    QTest::newRow("heart rate 0")
        << frequency << "0"
        << "frequency [1/min] = 0 is not allowed: it must be at least 0.001 1/min";
    QTest::newRow("compliance -1e-9") << compliance << "-1e-9"
                                      << "C [m3/Pa] = -1e-9 is not allowed: it must be above 0";
    // Typed with a blank in front, which the message leaves out: it says = 0.
    QTest::newRow("resistance 0") << resistance << " 0"
                                  << "R [Pa*s/m3] = 0 is not allowed: it must be above 0";
    // In the row's own unit: percent.
    QTest::newRow("incompetence 150 %")
        << incompetence << "150"
        << "Incompetence [%] = 150 is not allowed: it must be 0 to 100";
    QTest::newRow("LV radius 0") << radius << "0"
                                 << "r [m] = 0 is not allowed: it must be above 0";
    QTest::newRow("dialysis period -1") << period << "-1"
                                        << "T [s] = -1 is not allowed: it must be above 0";
}

// Out-of-range numbers are reported by the bar's EditRefused signal and not by a message box, so
// the test expects exactly one signal and no box.
void CInfoBarTest::valuesTheParameterCannotHoldAreRefusedAndSaidWhy() {
    QFETCH(QStringList, path);
    QFETCH(QString, typed);
    QFETCH(QString, says);

    // The tree's path, label by label.
    CTreeListNode* node = nullptr;
    const std::vector<std::unique_ptr<CTreeListNode>>* level = &Params().GetRoots();
    for (const QString& label : path) {
        // Cleared at each level, so a label that is missing fails the check below under its own
        // name instead of going on from the parent.
        node = nullptr;
        for (const auto& child : *level) {
            if (child->GetItem().GetLabel() == label) {
                node = child.get();
            }
        }
        QVERIFY2(node, qPrintable(label));
        level = &node->GetChildren();
    }
    const ParameterEntry* entry = Params().EntryOf(*node);
    QVERIFY(entry);
    // Points at the edited value inside the patient, so reading it again after the typing shows
    // what is stored then. The field is read as real, so the rows of the data function must be
    // parameters held as doubles, not switches or the pump's speed.
    const ParameterField field = entry->EditedField(m_pDoc->Patient());
    const double valueBefore = *field.real;
    const QString before = node->GetItem().GetText(1);

    QSignalSpy refused(m_pBar, &CInfoBar::EditRefused);
    MessageBoxCatcher boxes;
    QVERIFY(TypeIntoValue(Params(), node, typed));
    // Checked at once, without waiting: the signal is sent while the typed text is being taken in.
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.front().at(1).toString(), says);
    // The old value stays, in the patient and in the row; nothing to save.
    QCOMPARE(*field.real, valueBefore);
    QCOMPARE(node->GetItem().GetText(1), before);
    QCOMPARE(Params().GetItemText(Params().RowOf(node), 1), before);
    QVERIFY(!m_pDoc->IsModified());
    QTest::qWait(20);
    QVERIFY(boxes.texts.isEmpty());
}

void CInfoBarTest::editsReachTheirChamberAndChoiceRows() {
    // The four chamber groups carry the same codes and edit four different chambers.
    CTreeListNode* raE = FindByLabels(Params(), {"Heart", "Right Atrium", "E [J/m3]"});
    CTreeListNode* lvE = FindByLabels(Params(), {"Heart", "Left Ventricle", "E [J/m3]"});
    // The same code in both groups means a code alone does not say which chamber is edited; the
    // group the row stands in has to decide, or 600 typed for the left ventricle could land in the
    // right atrium.
    QCOMPARE(raE->GetItem().GetCode(), lvE->GetItem().GetCode());
    const double raBefore = m_pDoc->Patient().RA.Edited.E;
    QVERIFY(TypeIntoValue(Params(), lvE, QStringLiteral("600")));
    QCOMPARE(m_pDoc->Patient().LV.Edited.E, 600.0);
    QCOMPARE(m_pDoc->Patient().RA.Edited.E, raBefore);
    QVERIFY(m_pDoc->IsModified());

    // A stored NaN can be edited away.
    m_pDoc->Model().EditParameters([](ModelParameters& p) { p.Weight = std::nan(""); });
    Params().RefreshValues();
    CTreeListNode* weight = FindByLabels(Params(), {"Personal", "Weight [kg]"});
    QCOMPARE(weight->GetItem().GetText(1), QStringLiteral("nan"));
    // NaN equals nothing, not even itself. The check that passes over an unchanged value, as for
    // 75.0 typed over 75, must therefore not hold this edit back.
    QVERIFY(TypeIntoValue(Params(), weight, QStringLiteral("80")));
    QCOMPARE(m_pDoc->Model().Edited.Weight, 80.0);

    // The choice list: "On" stores 1, "Off" 0.
    CTreeListNode* pump = FindByLabels(Params(), {"Rotation Pump", "Activate"});
    const int row = Reveal(Params(), pump);
    ClickCell(Params(), row, 1);
    auto* combo = qobject_cast<QComboBox*>(Params().GetEditor());
    QVERIFY(combo);
    // The list opens on the current choice, Off. On stands above it, so one Up reaches it and
    // Return takes it.
    QTest::keyClick(combo->view(), Qt::Key_Up);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QTRY_VERIFY(Params().GetEditor() == nullptr);
    QCOMPARE(m_pDoc->Model().Edited.Activate[0], 1);
    QCOMPARE(pump->GetItem().GetText(1), QStringLiteral("On"));

    // Delete removes no row.
    const int rows = Params().GetRowCount();
    Params().SelectRow(row);
    QTest::keyClick(&Params(), Qt::Key_Delete);
    QCOMPARE(Params().GetRowCount(), rows);
}

// Takes the volume row through three states: edited while stopped, closed to editing while
// running, and an editor opened while stopped whose text arrives when the patient already runs.
// The last must store nothing, since the worker is then using the volumes.
void CInfoBarTest::volumesAreEditedOnlyWhileStopped() {
    ClickTab(m_pBar->Tabs(), 1);
    QVERIFY(Info().isVisible());
    CTreeListNode* ra = Info().VolumeRow(0);
    const int row = Reveal(Info(), ra);
    ClickCell(Info(), row, 1);
    auto* edit = qobject_cast<CInPlaceEdit*>(Info().GetEditor());
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("0.0180")); // the bare number
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("0.5"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(Info().GetEditor() == nullptr);
    // The row is in liters and the model in cubic meters, hence the factor 0.001: 0.5 liters are
    // stored as 0.0005.
    QCOMPARE(m_pDoc->Model().CycleStart.V[0], 0.5 * 0.001);
    // The share is worked out from the new total, which has taken in the added blood: 0.5 of 6.78
    // liters is 7.37 %.
    QCOMPARE(ra->GetItem().GetText(1), QStringLiteral("0.5000 ... [7.37%]"));
    QCOMPARE(Info().Root(CInfoListCtrl::kVolumesRoot)->GetItem().GetText(1),
             QStringLiteral("6.78 liters"));
    QVERIFY(m_pDoc->IsModified());
    QVERIFY(m_pBar->RefreshVolumesButton()->isEnabled());

    // Refused text keeps the volume and gives the row its full text back.
    {
        MessageBoxCatcher boxes;
        QVERIFY(TypeIntoValue(Info(), ra, QStringLiteral("abc")));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
        QCOMPARE(m_pDoc->Model().CycleStart.V[0], 0.5 * 0.001);
        QCOMPARE(ra->GetItem().GetText(1), QStringLiteral("0.5000 ... [7.37%]"));
    }
    // The box took the activation along when it went.
    m_pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));

    // Running: neither a click nor Enter opens an editor, and the button is off.
    m_pDoc->Resume();
    // Tells the bar to look at the patient's running state again, which switches the Refresh
    // Volumes button; Resume was called on the patient and not through the program's window.
    m_pBar->RunningStateChanged(m_pDoc.get());
    QVERIFY(!m_pBar->RefreshVolumesButton()->isEnabled());
    ClickCell(Info(), Info().RowOf(ra), 1);
    QVERIFY(Info().GetEditor() == nullptr);
    QTest::keyClick(&Info(), Qt::Key_Return);
    QVERIFY(Info().GetEditor() == nullptr);

    // An editor opened while stopped stores nothing once the simulation runs.
    m_pDoc->Pause();
    m_pBar->RunningStateChanged(m_pDoc.get());
    ClickCell(Info(), Info().RowOf(ra), 1);
    edit = qobject_cast<CInPlaceEdit*>(Info().GetEditor());
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("0.9"));
    // The 0.5 stored earlier has set the flag. It is cleared so that the check after Return speaks
    // for the 0.9 alone.
    m_pDoc->SetModifiedFlag(false);
    // The test sends no RunningStateChanged this time: the editor stays open with 0.9 in it while
    // the worker starts, and the state has to be looked at when the text is taken in.
    m_pDoc->Resume();
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(Info().GetEditor() == nullptr);
    QVERIFY(!m_pDoc->IsModified()); // nothing stored
    // The row must return to its full form of liters and share, not keep the refused 0.9. The
    // number itself is not compared, since the running model may change it.
    QVERIFY(ra->GetItem().GetText(1).contains(QLatin1String(" ... [")));
    m_pDoc->Pause();
}

// An edit belongs to the patient it was begun on. The bar must store an open editor's text there
// before it shows the other patient, or the 99 would be lost or written to the wrong one.
void CInfoBarTest::switchingPatientsShowsTheOtherAtOnceAndKeepsAnOpenEdit() {
    auto other = Patient();
    other->Model().EditParameters([](ModelParameters& p) { p.Frequency = 60; });
    CTreeListNode* frequency = FrequencyRow(Params());
    m_pBar->SetDocument(other.get());
    QCOMPARE(frequency->GetItem().GetText(1), QStringLiteral("60"));
    m_pBar->SetDocument(m_pDoc.get());
    QCOMPARE(frequency->GetItem().GetText(1), QStringLiteral("75"));

    // An editor open on the first patient when the bar moves to the other.
    const int row = Reveal(Params(), frequency);
    ClickCell(Params(), row, 1);
    auto* edit = qobject_cast<CInPlaceEdit*>(Params().GetEditor());
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("99"));
    // No Return was pressed: the switch itself takes the 99 in, at once, for the patient that is
    // being left.
    m_pBar->SetDocument(other.get());
    QCOMPARE(Frequency(*m_pDoc), 99.0);
    QVERIFY(m_pDoc->IsModified());
    QCOMPARE(Frequency(*other), 60.0);
    QVERIFY(!other->IsModified());
    QCOMPARE(frequency->GetItem().GetText(1), QStringLiteral("60"));
    QTRY_VERIFY(Params().GetEditor() == nullptr);

    // The running state of the shown patient decides the button.
    other->Resume();
    m_pBar->RunningStateChanged(m_pDoc.get()); // not the shown one: no change
    QVERIFY(m_pBar->RefreshVolumesButton()->isEnabled());
    // Switching away and back makes SetDocument read the other patient's running state afresh,
    // which finds it running and turns the button off.
    m_pBar->SetDocument(m_pDoc.get());
    m_pBar->SetDocument(other.get());
    QVERIFY(!m_pBar->RefreshVolumesButton()->isEnabled());
    // Destroyed while shown and running: the bar ends with no patient, and without one the button
    // is off.
    other.reset();
    QVERIFY(m_pBar->ShownDocument() == nullptr);
    QVERIFY(!m_pBar->RefreshVolumesButton()->isEnabled());
}

// The bold mark stands for an edited value that differs from the one the model runs with. The test
// sets it, takes it back by typing the old value, sets it again and follows it until the model has
// applied the edit.
void CInfoBarTest::rowsSayWhatTheyAreAndEditsStayBoldUntilApplied() {
    CTreeListNode* kChem =
        FindByLabels(Params(), {"Heart", "Left Ventricle", "kChem [Pa/(mol/l)]"});
    CTreeListNode* raKChem =
        FindByLabels(Params(), {"Heart", "Right Atrium", "kChem [Pa/(mol/l)]"});
    QVERIFY(kChem != nullptr && raKChem != nullptr);
    const int row = Reveal(Params(), kChem);
    // Read through the list's Qt model, as the view asks for it; the second tip below is read from
    // the node directly.
    const QString tip = Params().model()->index(row, 1).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.startsWith(QStringLiteral("Left ventricle contractility: active wall stress")),
             qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("Built-in patient: 1.64e+08")), qPrintable(tip));
    const QString incompetenceTip =
        FindByLabels(Params(), {"System", "Aorta", "IF: Left Ventricle", "Incompetence [%]"})
            ->GetItem()
            .GetToolTip();
    QVERIFY2(incompetenceTip.contains(
                 QStringLiteral("Unit: %\nBuilt-in patient: 0\nWorks from 0 to 100")),
             qPrintable(incompetenceTip));

    QVERIFY(!kChem->GetItem().IsEmphasized());
    QVERIFY(TypeIntoValue(Params(), kChem, QStringLiteral("1.2e8")));
    QVERIFY(kChem->GetItem().IsEmphasized());
    QVERIFY(!raKChem->GetItem().IsEmphasized()); // the same code in another chamber
    // Typing the applied value back leaves nothing to apply.
    QVERIFY(TypeIntoValue(Params(), kChem, QStringLiteral("1.64e8")));
    QVERIFY(!kChem->GetItem().IsEmphasized());
    QVERIFY(TypeIntoValue(Params(), kChem, QStringLiteral("1.2e8")));

    // Running, the mark stays until the model has applied the edit at a cycle start.
    m_pDoc->Resume();
    // Running alone must not take the edit in: without Refresh Parameters the mark is still there
    // after this wait.
    QTest::qWait(300);
    QVERIFY(kChem->GetItem().IsEmphasized());
    // Made before the button is pressed, so that an edit applied quickly cannot send its signal
    // unseen.
    QSignalSpy applied(m_pBar, &CInfoBar::ParametersApplied);
    ClickButton(m_pBar->RefreshParametersButton());
    QTRY_VERIFY_WITH_TIMEOUT(!kChem->GetItem().IsEmphasized(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, kWait);
    m_pDoc->Pause();
    // Index 3 of Chambers is the left ventricle. The worker writes Active, so it is read only
    // after Pause.
    QCOMPARE(m_pDoc->Chambers()[3]->Active.kChem, 1.2e8);
    // The simulated time of the cycle start that applied them.
    const double t = applied.first().at(1).toDouble();
    QCOMPARE(t, m_pDoc->Model().LastAppliedAt());
    QVERIFY(t > 0);
}

void CInfoBarTest::measuredFlowsFillAndAVolumeBelowZeroIsMarkedAndTold() {
    CTreeListNode* forward =
        FindByLabels(Info(), {"Measured Flows", "Forward Cardiac Output [l/min]"});
    CTreeListNode* index =
        FindByLabels(Info(), {"Measured Flows", "Cardiac Output (stroke volume x rate) [l/min]"});
    QVERIFY(forward != nullptr && index != nullptr);
    // Each says what it measures.
    QVERIFY(forward->GetItem().GetToolTip().contains(QStringLiteral("reached the body")));
    QVERIFY(index->GetItem().GetToolTip().contains(QStringLiteral("volume swing")));
    QVERIFY(forward->GetItem().GetText(1).isEmpty()); // nothing measured before a cycle
    // Listening from before the first cycle, so the count of 0 further down covers the whole run
    // at the built-in heart rate.
    QSignalSpy warnings(m_pBar, &CInfoBar::ModelWarning);
    m_pDoc->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(!forward->GetItem().GetText(1).isEmpty(), kWait);
    const double flow = forward->GetItem().GetText(1).toDouble();
    // A text that is no number reads as 0 and would fail the range as well.
    QVERIFY2(flow > 3 && flow < 6, qPrintable(forward->GetItem().GetText(1)));
    for (const char* label : {"Forward SV LV [ml]", "RF Aortic [%]", "Forward SVR [dyn s/cm5]"}) {
        CTreeListNode* row = FindByLabels(Info(), {"Measured Flows", label});
        QVERIFY2(row != nullptr && !row->GetItem().GetText(1).isEmpty(), label);
    }
    ClickTab(m_pBar->Tabs(), 1);
    Reveal(Info(), FindByLabels(Info(), {"Measured Flows", "Dialysis Flow [l/min]"}));
    SaveScreenshot(*m_pBar, QStringLiteral("infobar-measured"));
    QCOMPARE(warnings.count(), 0);

    // At 180 beats a minute the ventricles are emptied below zero.
    m_pDoc->Model().EditParameters([](ModelParameters& p) { p.Frequency = 180; });
    ClickButton(m_pBar->RefreshParametersButton());
    QTRY_VERIFY_WITH_TIMEOUT(warnings.count() > 0, kWait);
    m_pDoc->Pause();
    const QString text = warnings.last().at(1).toString();
    QVERIFY2(text.contains(QStringLiteral("went below zero")), qPrintable(text));
    int marked = -1;
    // Stops at the first marked row among the 14 volumes; marked stays -1 if there is none. Which
    // volume falls below zero is left open.
    for (int c = 0; c < 14 && marked < 0; ++c) {
        marked = Info().VolumeRow(c)->GetItem().IsEmphasized() ? c : -1;
    }
    QVERIFY(marked >= 0);
    Reveal(Info(), Info().VolumeRow(marked));
    SaveScreenshot(*m_pBar, QStringLiteral("infobar-warning"));
}

// Two speeds, two faults: at 2500 rotations the pump takes more than reaches its inlet, at 1500 it
// cannot hold against the pressure and blood flows back. Both expected texts end in a minus sign,
// so the number told must be negative.
void CInfoBarTest::aPumpThatDrawsItsInletEmptyOrRunsBackwardsIsTold() {
    const struct {
        int speed;
        const char* says;
    } cases[] = {
        {2500, "Warning: the volume of the Input RP went below zero (-"},
        {1500, "the rotary pump ran backwards over the cycle: its mean flow was -"},
    };
    for (const auto& c : cases) {
        auto doc = Patient();
        doc->Model().EditParameters([&](ModelParameters& p) {
            p.Activate[0] = 1;
            p.Speed = c.speed;
        });
        // Makes the edits active at once while the patient is stopped, so the first cycle already
        // runs with the pump on, without Refresh Parameters.
        doc->Patient().TakeEditedParameters();
        m_pBar->SetDocument(doc.get());
        // Made anew for each speed, so first() below is this patient's warning and not one from
        // the case before.
        QSignalSpy warnings(m_pBar, &CInfoBar::ModelWarning);
        doc->Resume();
        QTRY_VERIFY_WITH_TIMEOUT(warnings.count() > 0, kWait);
        doc->Pause();
        const QString text = warnings.first().at(1).toString();
        QVERIFY2(text.contains(QLatin1String(c.says)), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(" in the last cycle")), qPrintable(text));
        // The bar goes back to the test's own patient before doc is destroyed at the end of the
        // loop body.
        m_pBar->SetDocument(m_pDoc.get());
    }
}

void CInfoBarTest::aRunThatStopsBeingFiniteIsToldOnceWithItsCause() {
    // An aorta this stiff is not finite within a few cycles at the default step; the
    // batch runner's run of the same patient says from which.
    const auto stiff = [](ModelParameters& p) { p.C[4] = 5e-10; };
    PatientModel alone;
    alone.Model.EditParameters(stiff);
    alone.TakeEditedParameters();
    int firstNotFinite = 0;
    RunCycles(alone, 5, [&](const CycleRecord& record) {
        // The cycles after the first bad one are not finite either, so only the first is kept.
        // Returning true lets the run go on; five cycles are enough, and the check below fails if
        // all of them were finite.
        if (!record.finite && firstNotFinite == 0) {
            firstNotFinite = record.cycle;
        }
        return true;
    });
    QVERIFY(firstNotFinite > 0);

    auto doc = Patient();
    doc->Model().EditParameters(stiff);
    doc->Patient().TakeEditedParameters();
    m_pBar->SetDocument(doc.get());
    QSignalSpy warnings(m_pBar, &CInfoBar::ModelWarning);
    doc->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(warnings.count() > 0, kWait);
    // Told once: three more cycles bring nothing more.
    const double told = doc->Thread()->SimulatedTime();
    QTRY_VERIFY_WITH_TIMEOUT(
        doc->Thread()->SimulatedTime() > told + 3 * doc->Thread()->CyclePeriod(), kWait);
    QTest::qWait(50); // the last cycle's message handled
    doc->Pause();
    QCOMPARE(warnings.count(), 1);
    const QString text = warnings.first().at(1).toString();
    // The cycle number comes from the batch run above and is not written down here, so bar and
    // batch runner must agree on where the run breaks down.
    const QString opening =
        QStringLiteral("Warning: the model is no longer finite from cycle %1 on: ")
            .arg(firstNotFinite);
    QVERIFY2(text.startsWith(opening), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("the step of 3e-05 s is too long")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("C[4] = 5e-10")), qPrintable(text));
    m_pBar->SetDocument(m_pDoc.get());
}

// The patient is stopped for the first half, so the requests made by the button stay pending and
// can be read. Model and chambers each hold their own requests, which is why both are checked at
// every step.
void CInfoBarTest::refreshParametersSetsTheFlagsTheModelApplies() {
    CCirculationModel& model = m_pDoc->Model();
    // True only if the test holds for every chamber; the first one that fails ends it.
    auto chambersAll = [&](auto&& test) {
        for (CHeartChamber* chamber : m_pDoc->Chambers()) {
            if (!test(*chamber)) {
                return false;
            }
        }
        return true;
    };
    ClickButton(m_pBar->RestoreInitValuesBox());
    QVERIFY(m_pBar->RestoreInitValuesBox()->isChecked());
    ClickButton(m_pBar->RefreshParametersButton());
    QVERIFY(model.RestoreRequested());
    QVERIFY(model.ApplyEditsRequested());
    QVERIFY(chambersAll(
        [](CHeartChamber& c) { return c.RestoreRequested() && c.ApplyEditsRequested(); }));
    // Asking for the edits to be applied changes nothing that is saved with the patient.
    QVERIFY(!m_pDoc->IsModified());

    // Unchecked and pressed again before the next cycle start: applied without a restore.
    ClickButton(m_pBar->RestoreInitValuesBox());
    // The second press replaces the first request: with the box unchecked, the restore still
    // pending from before must be withdrawn from the model and from each chamber.
    ClickButton(m_pBar->RefreshParametersButton());
    QVERIFY(!model.RestoreRequested());
    QVERIFY(chambersAll([](CHeartChamber& c) { return !c.RestoreRequested(); }));

    QVERIFY(TypeIntoValue(Params(), FrequencyRow(Params()), QStringLiteral("90")));
    ClickButton(m_pBar->RefreshParametersButton());
    m_pDoc->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(!model.ApplyEditsRequested(), kWait);
    // The chambers clear their requests apart from the model, so both are waited for before the
    // patient is paused.
    QTRY_VERIFY_WITH_TIMEOUT(chambersAll([](CHeartChamber& c) { return !c.ApplyEditsRequested(); }),
                             kWait);
    m_pDoc->Pause();
    QCOMPARE(model.Active.Frequency, 90.0);

    // "Refresh Volumes" asks for the cycle-start volumes; only while stopped.
    m_pBar->RunningStateChanged(m_pDoc.get());
    // The two buttons belong to different tabs: on the information tab Refresh Volumes is there
    // and Refresh Parameters is hidden.
    ClickTab(m_pBar->Tabs(), 1);
    QVERIFY(m_pBar->RefreshVolumesButton()->isVisible());
    QVERIFY(!m_pBar->RefreshParametersButton()->isVisible());
    ClickButton(m_pBar->RefreshVolumesButton());
    QVERIFY(model.RefreshVolumesRequested());
}

void CInfoBarTest::tabSwitchesKeepExpansionAndScrolling() {
    CTreeListNode* lv = FindByLabels(Params(), {"Heart", "Left Ventricle"});
    // Opening two groups far apart makes the list taller than the bar, so there is something to
    // scroll.
    Reveal(Params(), FindByLabels(Params(), {"Heart", "Left Ventricle", "V0 [m3]"}));
    Reveal(Params(),
           FindByLabels(Params(), {"System", "Aorta", "IF: Left Ventricle", "L [Pa*s2/m3]"}));
    QScrollBar* bar = Params().verticalScrollBar();
    // Without this the middle would be 0, and a position lost by the tab switch would look the
    // same as one that was kept.
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    ClickTab(m_pBar->Tabs(), 1);
    QVERIFY(!Params().isVisible());
    QVERIFY(Info().isVisible());
    CTreeListNode* volumes = Info().Root(CInfoListCtrl::kVolumesRoot);
    Info().Expand(volumes, 0);
    ClickTab(m_pBar->Tabs(), 0);
    QVERIFY(Params().isVisible());
    QVERIFY(!lv->IsCollapsed());
    QCOMPARE(bar->value(), scrolled);
    ClickTab(m_pBar->Tabs(), 1);
    QVERIFY(!volumes->IsCollapsed());
}

// A running patient that is not shown still posts to the bar. With no patient shown, the bar must
// take such messages without touching its rows.
void CInfoBarTest::closingTheShownPatientLeavesOtherMessagesHarmless() {
    auto other = Patient();
    other->Resume();
    m_pDoc->Resume();
    QTest::qWait(50);
    m_pDoc.reset(); // stops its worker; the bar lets go of it
    QVERIFY(m_pBar->ShownDocument() == nullptr);
    const QString before = Info().Root(CInfoListCtrl::kVolumesRoot)->GetItem().GetText(1);
    // The other patient's cycle messages keep coming.
    QCoreApplication::postEvent(m_pBar, new WindowMessageEvent(WM_CYCLE_INDICES));
    QCoreApplication::postEvent(m_pBar, new WindowMessageEvent(WM_CYCLE_VOLUMES));
    QTest::qWait(200);
    QCOMPARE(Info().Root(CInfoListCtrl::kVolumesRoot)->GetItem().GetText(1), before);
    // With no patient, clicks open nothing.
    CTreeListNode* frequency = FrequencyRow(Params());
    ClickCell(Params(), Reveal(Params(), frequency), 1);
    QVERIFY(Params().GetEditor() == nullptr);
    // Ends this patient's worker while the bar it posts to still exists; cleanup deletes the bar
    // later.
    other.reset();
}

void CInfoBarTest::heartRateEditedInTheBarChangesLaterIndices() {
    m_pDoc->Resume();
    CTreeListNode* co = FindByLabels(
        Info(), {"Hemodynamical Parameters", "Left Ventricle", "Cardiac Output [l/min]"});
    QVERIFY(co);
    // The default patient repeats from its first cycle: its cardiac output settles at once.
    QTRY_VERIFY_WITH_TIMEOUT(std::isfinite(co->GetItem().GetText(1).toDouble()) &&
                                 co->GetItem().GetText(1).toDouble() > 0,
                             kWait);
    const QString at75 = co->GetItem().GetText(1);
    QVERIFY(TypeIntoValue(Params(), FrequencyRow(Params()), QStringLiteral("100")));
    ClickButton(m_pBar->RefreshParametersButton());
    // The text stood still at 75 beats, so a different one shows the new rate at work. How large
    // the change is depends on the model and is left open.
    QTRY_VERIFY_WITH_TIMEOUT(co->GetItem().GetText(1) != at75, kWait);
    const QString at100 = co->GetItem().GetText(1);
    QVERIFY(at100.toDouble() > 0);
    m_pDoc->Pause();
}

void CInfoBarTest::cycleMessagesDoNotFloodTheQueue() {
    // A receiver that counts what arrives, as the bar does.
    class Counter : public QObject {
    public:
        // The target posts to this object and keeps at most one message of a kind waiting. Listed
        // here is the message it is to handle that way; redraw requests go through Invalidate.
        QtWindowTarget target{*this, {WM_CYCLE_INDICES}};
        int received = 0;
        int invalidates = 0;
        bool event(QEvent* e) override {
            if (QtWindowTarget::IsWindowMessage(*e, WM_CYCLE_INDICES)) {
                // Received has to be called for each message that arrives: it clears the waiting
                // mark, and until then further posts of the kind are dropped.
                target.Received(WM_CYCLE_INDICES);
                ++received;
                return true;
            }
            if (e->type() == QtWindowTarget::InvalidateEventType()) {
                target.Received(static_cast<uint32_t>(QtWindowTarget::InvalidateEventType()));
                ++invalidates;
                return true;
            }
            return QObject::event(e);
        }
    } counter;
    // The worker is joined before the main thread handles any event, so all 100000 posts of each
    // kind meet a message still waiting. Exactly one of each may then arrive.
    std::thread worker([&] {
        for (int i = 0; i < 100000; ++i) {
            counter.target.Post(WM_CYCLE_INDICES);
            counter.target.Invalidate(true);
        }
    });
    worker.join();
    QCoreApplication::processEvents();
    QCOMPARE(counter.received, 1);
    QCOMPARE(counter.invalidates, 1);
    counter.target.Post(WM_CYCLE_INDICES); // cleared before the refresh: goes out again
    QCoreApplication::processEvents();
    QCOMPARE(counter.received, 2);
}

void CInfoBarTest::screenshotsOfBothTabsWhileRunning() {
    m_pDoc->Resume();
    Reveal(Params(), FindByLabels(Params(), {"Heart", "Left Ventricle", "V0 [m3]"}));
    Reveal(Params(), FindByLabels(Params(), {"Heart", "Left Ventricle", "IF: Left Atrium",
                                             "Incompetence [%]"}));
    // The two Reveal calls have scrolled down to the opened rows; the picture is to start at the
    // top of the list.
    Params().scrollTo(Params().model()->index(0, 0));
    ClickCell(Params(), 3, 0);
    SaveScreenshot(*m_pWindow, QStringLiteral("infobar-parameters"));
    ClickTab(m_pBar->Tabs(), 1);
    Info().Expand(Info().Root(CInfoListCtrl::kVolumesRoot), 0);
    CTreeListNode* indices = Info().Root(CInfoListCtrl::kIndicesRoot);
    // Expanding the volumes has pushed this root down, so its row is asked for only now.
    Info().Expand(indices, Info().RowOf(indices));
    Reveal(Info(), FindByLabels(Info(), {"Hemodynamical Parameters", "Left Ventricle",
                                         "Stroke Work Index [g m/m2]"}));
    CTreeListNode* co = FindByLabels(
        Info(), {"Hemodynamical Parameters", "Left Ventricle", "Cardiac Output [l/min]"});
    // Waits for a measured cycle, so that the picture shows numbers and not the zeros of a patient
    // that has not run.
    QTRY_VERIFY_WITH_TIMEOUT(co->GetItem().GetText(1).toDouble() > 0, kWait);
    SaveScreenshot(*m_pWindow, QStringLiteral("infobar-info"));
    m_pDoc->Pause();
}

void CInfoBarTest::aNarrowBarShowsTheValuesWhole() {
    // The bar of a 1024-pixel screen, beside the patient's windows.
    m_pWindow->resizeDocks({m_pBar}, {300}, Qt::Horizontal);
    // Docks settle through the event loop and need not meet the asked width exactly, hence the
    // wait and the 10 pixels allowed.
    QTRY_VERIFY(m_pBar->width() <= 310);
    m_pDoc->Resume();
    ClickTab(m_pBar->Tabs(), 1);
    CTreeListNode* indices = Info().Root(CInfoListCtrl::kIndicesRoot);
    Info().Expand(indices, Info().RowOf(indices));
    CTreeListNode* co = FindByLabels(
        Info(), {"Hemodynamical Parameters", "Left Ventricle", "Cardiac Output [l/min]"});
    Reveal(Info(), co);
    QTRY_VERIFY_WITH_TIMEOUT(co->GetItem().GetText(1).toDouble() > 0, kWait);
    // Stopped before the cells are measured, so the worker adds no new values meanwhile.
    m_pDoc->Pause();
    // Both lists are cast to their common base, because a braced list in a range-for needs
    // elements of one type.
    for (CTreeListCtrl* list :
         {static_cast<CTreeListCtrl*>(&Info()), static_cast<CTreeListCtrl*>(&Params())}) {
        const int cell = list->header()->sectionSize(1);
        const QFontMetrics metrics = list->fontMetrics();
        // Every value of the list, and the widest six digits can get, whole in its cell.
        QStringList values{QStringLiteral("-0.000123457"), QStringLiteral("-1.23457e-05")};
        for (const auto& root : list->GetRoots()) {
            for (CTreeListNode* node = root.get(); node != nullptr;) {
                // Takes in the rows of collapsed groups too, since their values must fit once the
                // group is opened.
                values << node->GetItem().GetText(1);
                CTreeListNode* next = list->NextInSubtree(root.get(), node);
                node = next == node ? nullptr : next;
            }
        }
        for (const QString& value : values) {
            // ShortenText gives back the text unchanged if it fits the width less the margin, so
            // equality means that nothing was cut off.
            QCOMPARE(ShortenText(metrics, value, cell, kCellTextMargin), value);
        }
        // The values may not take their room wholly from the names: the name column keeps at least
        // 120 pixels.
        QVERIFY(list->header()->sectionSize(0) >= 120);
    }
    SaveScreenshot(*m_pWindow, QStringLiteral("infobar-narrow"));
}

void CInfoBarTest::aNameCutShortIsReadWholeInItsToolTip() {
    // The bar of a 1024-pixel screen, where the longest names do not fit their column.
    m_pWindow->resizeDocks({m_pBar}, {300}, Qt::Horizontal);
    QTRY_VERIFY(m_pBar->width() <= 310);
    ClickTab(m_pBar->Tabs(), 1);
    const struct {
        CTreeListCtrl* list;
        std::initializer_list<const char*> path;
        const char* says; // what the tip goes on with
    } cases[] = {
        {&Info(),
         {"Measured Flows", "Cardiac Output (stroke volume x rate) [l/min]"},
         "The index: the left ventricle's volume swing"},
        {&Params(),
         {"Heart", "Left Ventricle", "Length-dependent activation (Frank-Starling)"},
         "Left ventricle Frank-Starling law"},
    };
    for (const auto& c : cases) {
        // A list has to be on the shown tab to be laid out and pointed at. The cases start on the
        // information tab and change to the parameters for the second one.
        if (c.list == &Params()) {
            ClickTab(m_pBar->Tabs(), 0);
        }
        CTreeListNode* node = FindByLabels(*c.list, c.path);
        QVERIFY(node != nullptr);
        const QString name = node->GetItem().GetLabel();
        const int row = Reveal(*c.list, node);
        const QRect label = c.list->visualRect(c.list->model()->index(row, 0));
        // Makes sure that the name really is cut at this width; otherwise the tool tip below would
        // prove nothing.
        QVERIFY2(c.list->fontMetrics().horizontalAdvance(name) > label.width(), qPrintable(name));
        // The pointer resting on the name.
        const QPoint at(label.right() - 10, label.center().y());
        // Sent straight to the viewport, which is where an item view receives its tool tip events,
        // so the test does not depend on the pointer's real place or on the delay before a tip.
        QHelpEvent help(QEvent::ToolTip, at, c.list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(c.list->viewport(), &help);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kWait);
        QVERIFY2(QToolTip::text().startsWith(name + QLatin1Char('\n') + QLatin1String(c.says)),
                 qPrintable(QToolTip::text()));
        QToolTip::hideText();
    }
}

// Run at a narrow and at a wide bar, because the columns are shared out anew for each width. All
// groups are opened so that the list needs its vertical scroll bar.
void CInfoBarTest::aListTallerThanTheBarScrollsOnlyDownwards() {
    for (const int width : {300, 500}) {
        m_pWindow->resizeDocks({m_pBar}, {width}, Qt::Horizontal);
        QTRY_VERIFY(std::abs(m_pBar->width() - width) <= 10);
        ClickTab(m_pBar->Tabs(), 1);
        for (const auto& root : Info().GetRoots()) {
            Info().ExpandAll(root.get());
        }
        // The vertical scroll bar takes its room from the values, not the whole list's.
        QTRY_VERIFY(Info().verticalScrollBar()->isVisible());
        // A maximum of 0 means there is nothing to scroll sideways. It is waited for, as the
        // columns are fitted again after the vertical bar has appeared.
        QTRY_COMPARE(Info().horizontalScrollBar()->maximum(), 0);
        // The viewport's width already leaves out the vertical scroll bar, so the two columns must
        // fill exactly what remains, with neither a gap nor an overhang.
        QCOMPARE(Info().header()->sectionSize(0) + Info().header()->sectionSize(1),
                 Info().viewport()->width());
    }
}

QUORVAN_QT_TEST_MAIN(CInfoBarTest)
#include "CInfoBarTest.moc"
