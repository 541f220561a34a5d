// Graph windows of real patients whose workers really run, driven by real mouse and key
// events on the offscreen platform: opening, the axes, zoom, the settings form, the curve
// list, live drawing, and closing windows and patients while the worker runs.

#include "QtTestMain.h"
#include "panels/InfoBarTestSupport.h"

#include "common/ColorRef.h"
#include "common/GraphMailbox.h"
#include "document/CPacientDoc.h"
#include "graph/CColorGridPopup.h"
#include "graph/CGrafFrame.h"
#include "graph/CGrafView.h"
#include "graph/CGraphAxesDlg.h"
#include "graph/CGraphListCtrl.h"
#include "graph/CInputView.h"
#include "graph/ColorTable.h"
#include "graph/GraphPresets.h"
#include "graph/ImageExportDialog.h"
#include "graph/OpenGraphWindow.h"
#include "model/PatientModel.h"
#include "model/RunPass.h"
#include "model/Topology.h"
#include "panels/CInPlaceCombo.h"
#include "plot/AxisLayout.h"
#include "plot/CurveColor.h"
#include "plot/NumberText.h"
#include "plot/PlotFit.h"
#include "plot/PlotGeometry.h"
#include "plot/PlotQuantity.h"
#include "run/CQuorvanThread.h"
#include "run/graph/GraphLink.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <sys/resource.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr int kLV = 7;
constexpr int kAorta = 8;

class NullTarget : public WindowTarget {
public:
    void Post(uint32_t) override {}
    void Invalidate(bool) override {}
};

// The info bar as a graph window sees it: which patient it was told to show.
class RecordingInfoBar : public DocumentInfoBar {
public:
    WindowTarget& CycleTarget() override { return m_target; }
    const CPacientDoc* ShownDocument() const override { return shown; }
    void SetDocument(CPacientDoc* doc) override {
        shown = doc;
        ++calls;
    }
    CPacientDoc* shown = nullptr;
    int calls = 0;

private:
    NullTarget m_target;
};

// Deletes the patient on another thread and waits for it a bounded time: its worker must
// stop promptly once every graph window has let go of its link.
bool DeletePromptly(std::unique_ptr<CPacientDoc>& doc, std::chrono::seconds bound = 20s) {
    std::promise<void> done;
    std::future<void> deleted = done.get_future();
    std::thread([patient = doc.release(), &done]() mutable {
        delete patient;
        done.set_value();
    }).detach();
    return deleted.wait_for(bound) == std::future_status::ready;
}

int CountColor(const QImage& image, QRgb color, const PixelRect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom && y < image.height(); ++y) {
        for (int x = r.left; x < r.right && x < image.width(); ++x) {
            n += image.pixel(x, y) == color;
        }
    }
    return n;
}

void ReactivateWindow(QWidget& widget) {
    if (QApplication::activeWindow() == nullptr) {
        widget.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(widget.window()));
    }
}

// Picks a name from the drop-down of a cell with a real Return in its list.
void ChooseName(CGraphListCtrl& list, int row, int column, const QString& name) {
    ClickCell(list, row, column);
    auto* combo = qobject_cast<CInPlaceCombo*>(list.GetEditor());
    QVERIFY(combo);
    QTRY_VERIFY(combo->view()->isVisible());
    const int entry = combo->findText(name);
    QVERIFY(entry >= 0);
    combo->view()->setCurrentIndex(combo->model()->index(entry, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    // The offscreen platform activated the drop-down's window and gives no window the
    // activation back when it hides, as a desktop's window manager does.
    QTRY_VERIFY(!combo->view()->isVisible());
    ReactivateWindow(list);
    if (list.GetEditor() != nullptr) {
        // The list took the focus while no window was active, so the editor never lost it.
        combo->setFocus(Qt::OtherFocusReason);
        list.setFocus(Qt::OtherFocusReason);
    }
    QTRY_VERIFY(!list.GetEditor());
}

// Picks an entry of the view's context menu with a right click and a real Return.
void ChooseFromContextMenu(CGrafView& view, const QString& text) {
    // Through the window, as the platform delivers it, so that the press makes the context
    // menu event.
    QWidget* top = view.window();
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, {},
                      view.mapTo(top, QPoint(view.width() / 2, view.height() / 2)));
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text().remove(QLatin1Char('&')) == text) {
            chosen = action;
        }
    }
    QVERIFY2(chosen != nullptr, qPrintable(text));
    QVERIFY2(chosen->isEnabled(), qPrintable(text));
    menu->setActiveAction(chosen);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    ReactivateWindow(view);
}

// Two fifths of the colour, three fifths of a middle grey.
QRgb MutedOf(QRgb color) {
    const auto mix = [](int a) { return (a * 2 + 128 * 3) / 5; };
    return qRgb(mix(qRed(color)), mix(qGreen(color)), mix(qBlue(color)));
}

// Pixels of the colour that are the middle of a 3 x 3 square of it.
int CountThick(const QImage& image, QRgb color, const PixelRect& r) {
    int n = 0;
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        for (int x = r.left + 1; x < r.right - 1; ++x) {
            bool all = true;
            for (int dy = -1; dy <= 1 && all; ++dy) {
                for (int dx = -1; dx <= 1 && all; ++dx) {
                    all = image.pixel(x + dx, y + dy) == color;
                }
            }
            n += all;
        }
    }
    return n;
}

void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

} // namespace

class GraphWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void axesDialogOffersEveryTypeSortedWithTimeAndPressureChosen();
    void openingSetsTitleRangesFieldsAndRegisters();
    void phasePlotHasTwoColumnsAndNoSpin();
    void viewSizeSetsThePlotAreaAndTheAxes();
    void pointerValuesFollowTheMouse();
    void dragZoomsEitherWay_data();
    void dragZoomsEitherWay();
    void heartBeatSpinSetsTheTimeAxis();
    void refreshTakesAllFourRangesOrNone_data();
    void refreshTakesAllFourRangesOrNone();
    void timeCurveListAddsRefusesDuplicatesAndDeletes();
    void curveRowEditedToNameNothingKeepsItsCurve();
    void phaseCurveNeedsBothColumns();
    void swatchDoubleClickRecoloursTheCurve();
    void focusShowsThePatientInTheInfoBar();
    void runningPatientFillsTimePlotAndPressureVolumeLoop();
    void batchHandedOverBeforeAClearIsAcknowledgedNotDrawn();
    void clearScreenWipesTheCurvesAndKeepsTheAxes();
    void whiteTimePlotAndItsSavedImage();
    void closingAGraphWindowWhileItRuns();
    void closingThePatientWithFourGraphWindowsOpen();

    void presetOpensItsCurvesAndFitsToTheCycle_data();
    void presetOpensItsCurvesAndFitsToTheCycle();
    void fitButtonAndResetZoomFromTheMenu();
    void roundTicksFollowTheSizeTillTheUserSetsRanges();
    void timeAxisTicksAtRoundTimesWhateverItsEnd_data();
    void tiledWindowsKeepTheirLegendsAndTicks_data();
    void everyWholeSweepSpansTheTimeAxis_data();
    void everyWholeSweepSpansTheTimeAxis();
    void tiledWindowsKeepTheirLegendsAndTicks();
    void timeAxisTicksAtRoundTimesWhateverItsEnd();
    void referenceCurvesAreKeptAsDataAcrossNewRanges();
    void legendNamesTheCurvesInTheirColours();
    void legendTakesTheCornerTheCurvesLeaveFree();
    void classroomDisplayDrawsThickCurvesRoundTicksAndItsOwnCursor();
    void theFormFoldsAndFitsAWindowOf640Pixels();
    void saveDataHoldsTheModelsValuesOfTheLastSweep_data();
    void saveDataHoldsTheModelsValuesOfTheLastSweep();
    void savedImagesAreTheFigureAtTheirScaleOnBlackOrWhite();
    void aFailedSaveSaysSoAndLeavesTheOldFile_data();
    void aFailedSaveSaysSoAndLeavesTheOldFile();
    void backingImageIsAtTheScreensPixelRatio();

private:
    CGrafFrame* Open(uint32_t xType, uint32_t yType, bool black = true);
    // Makes the graph view exactly width x height.
    void SizeView(CGrafFrame* frame, int width, int height);
    void AddCurve(CGrafFrame* frame, int xIndex, int yIndex);

    CGrafFrame* OpenPreset(const QString& name, bool classroom = false);
    // A left ventricle's pressure-volume loop at 790 x 400, run for a whole sweep and fitted
    // with the Fit button: the spans the fit takes before they go onto the axes' divisions,
    // in display units, and the quantities' factors.
    struct FittedLoop {
        CGrafFrame* frame = nullptr;
        ValueSpan x;
        ValueSpan y;
        double vFactor = 1;
        double pFactor = 1;
    };
    void OpenFittedLoop(FittedLoop& loop);
    // Runs the patient until the view has recorded a whole sweep, then pauses it.
    void RunOneWholeSweep(CGrafFrame* frame);

    std::unique_ptr<CPacientDoc> m_pDoc;
    std::unique_ptr<QMdiArea> m_pArea;
    RecordingInfoBar m_infoBar;
};

void GraphWindowTest::init() {
    m_pDoc = CPacientDoc::CreateNew();
    QVERIFY(m_pDoc);
    m_pDoc->SetTitle("Data1");
    m_pArea = std::make_unique<QMdiArea>();
    m_pArea->resize(1100, 900);
    m_pArea->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pArea.get()));
    // Keyboard focus, and so the end of an in-place edit, needs the active window.
    m_pArea->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pArea.get()));
}

void GraphWindowTest::cleanup() {
    // As the shell closes a patient: release its graph windows, delete it, then them.
    const std::vector<CGrafFrame*> frames =
        m_pDoc ? GraphFramesOf(*m_pDoc) : std::vector<CGrafFrame*>{};
    if (m_pDoc) {
        ReleaseGraphWindows(*m_pDoc);
        QVERIFY(DeletePromptly(m_pDoc));
    }
    m_pArea.reset();
}

CGrafFrame* GraphWindowTest::Open(uint32_t xType, uint32_t yType, bool black) {
    CGrafFrame* frame = OpenGraphWindow(*m_pDoc, static_cast<int>(xType), static_cast<int>(yType),
                                        black, *m_pArea, &m_infoBar);
    if (frame != nullptr) {
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(frame);
    }
    return frame;
}

void GraphWindowTest::SizeView(CGrafFrame* frame, int width, int height) {
    CGrafView* view = frame->View();
    // Grow the window by what the view lacks, then split it as a drag of the splitter
    // would: a small window gives the plot a share of its own.
    frame->resize(frame->size() + QSize(width - view->width(), height - view->height()));
    QSplitter* split = frame->Splitter();
    QTRY_COMPARE(split->width(), view->width());
    const QList<int> sizes = split->sizes();
    QCOMPARE(sizes.size(), 2);
    split->setSizes({sizes[0] + sizes[1] - height, height});
    QTRY_COMPARE(view->size(), QSize(width, height));
}

void GraphWindowTest::AddCurve(CGrafFrame* frame, int xIndex, int yIndex) {
    CGraphListCtrl& list = *frame->Form()->List();
    const int row = list.GetRowCount() - 1;
    const GraphPlot& plot = frame->Plot();
    if (plot.xType == plot_type::Time) {
        ChooseName(list, row, 0,
                   QString::fromLatin1(CompartmentNames[static_cast<size_t>(yIndex)]));
    } else {
        ChooseName(list, row, 0,
                   QString::fromLatin1(CompartmentNames[static_cast<size_t>(xIndex)]));
        ChooseName(list, row, 1,
                   QString::fromLatin1(CompartmentNames[static_cast<size_t>(yIndex)]));
    }
}

void GraphWindowTest::axesDialogOffersEveryTypeSortedWithTimeAndPressureChosen() {
    CGraphAxesDlg dialog;
    for (QComboBox* combo : {dialog.XCombo(), dialog.YCombo()}) {
        QCOMPARE(combo->count(), 11);
        for (int i = 1; i < combo->count(); ++i) {
            QVERIFY(combo->itemText(i - 1) < combo->itemText(i));
        }
    }
    QCOMPARE(dialog.XCombo()->currentText(), QStringLiteral("t[s]"));
    QCOMPARE(dialog.YCombo()->currentText(), QStringLiteral("P[mmHg]"));
    QCOMPARE(dialog.XType(), plot_type::Time);
    QCOMPARE(dialog.YType(), plot_type::P);
    dialog.YCombo()->setCurrentIndex(dialog.YCombo()->findText(QStringLiteral("V[ml]")));
    QCOMPARE(dialog.YType(), plot_type::V);

    // Cancel opens nothing.
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    int x = -1;
    int y = -1;
    QVERIFY(!ChooseGraphAxes(m_pArea.get(), x, y));
    QCOMPARE(x, -1);
}

void GraphWindowTest::openingSetsTitleRangesFieldsAndRegisters() {
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    QVERIFY(frame);
    QCOMPARE(frame->windowTitle(),
             QStringLiteral("Pacient : Data1  -  Graph x : t[s] , y : P[mmHg]"));
    const GraphPlot& plot = frame->Plot();
    QVERIFY(plot.link != nullptr);
    QCOMPARE(plot.view, &frame->View()->Target());
    QCOMPARE(plot.xMax, 0.8);
    QCOMPARE(plot.yMax, 21333.33251953125);
    QCOMPARE(plot.beats, 0);
    QCOMPARE(frame->width(), 805);
    QCOMPARE(frame->Splitter()->orientation(), Qt::Vertical);
    CInputView& form = *frame->Form();
    QCOMPARE(form.Edit(CInputView::XMinimum)->text(), QStringLiteral("0"));
    QCOMPARE(form.Edit(CInputView::XMaximum)->text(), QStringLiteral("0.8"));
    QCOMPARE(form.Edit(CInputView::YMaximum)->text(), QStringLiteral("160"));
    QVERIFY(form.Edit(CInputView::PointerX)->isReadOnly());
    QCOMPARE(form.Spin()->value(), 1);
    QVERIFY(form.Spin()->isEnabled());
    QCOMPARE(form.List()->GetColumnCount(), 1);
    QCOMPARE(form.List()->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("P[mmHg]"));
    QCOMPARE(form.List()->GetRowCount(), 1);
    QCOMPARE(form.List()->GetItemText(0, 0), QStringLiteral("..."));
    QCOMPARE(GraphFramesOf(*m_pDoc), std::vector<CGrafFrame*>{frame});

    // The title follows the patient's new name.
    m_pDoc->SetTitle("Smith.ptn");
    frame->UpdateTitle();
    QCOMPARE(frame->windowTitle(),
             QStringLiteral("Pacient : Smith.ptn  -  Graph x : t[s] , y : P[mmHg]"));
}

void GraphWindowTest::phasePlotHasTwoColumnsAndNoSpin() {
    CGrafFrame* frame = Open(plot_type::V, plot_type::P);
    QCOMPARE(frame->windowTitle(),
             QStringLiteral("Pacient : Data1  -  Graph x : V[ml] , y : P[mmHg]"));
    CInputView& form = *frame->Form();
    QVERIFY(!form.Spin()->isEnabled());
    QCOMPARE(form.Edit(CInputView::XMinimum)->text(), QStringLiteral("20"));
    QCOMPARE(form.Edit(CInputView::XMaximum)->text(), QStringLiteral("200"));
    QCOMPARE(form.List()->GetColumnCount(), 2);
    QCOMPARE(form.List()->columnWidth(0), 152);
    QCOMPARE(form.List()->columnWidth(1), 120);
    QCOMPARE(form.List()->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("V[ml]"));
}

void GraphWindowTest::viewSizeSetsThePlotAreaAndTheAxes() {
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    SizeView(frame, 790, 400);
    const PixelRect r = frame->Plot().plotRect;
    QCOMPARE(r.left, 50);
    QCOMPARE(r.top, 30);
    QCOMPARE(r.right, 710);
    QCOMPARE(r.bottom, 370);
    const QImage& image = frame->View()->Image();
    const QRgb white = qRgb(255, 255, 255);
    // The x axis along the bottom, the y axis one column left of the area, ticks below.
    QCOMPARE(image.pixel(50, 370), white);
    QCOMPARE(image.pixel(709, 370), white);
    QCOMPARE(image.pixel(49, 30), white);
    QCOMPARE(image.pixel(49, 370), white);
    QCOMPARE(image.pixel(132, 375), white); // 0.1 s of 0.8 across 660 pixels
    QCOMPARE(image.pixel(46, 190), white);  // the ninth tick from the top
    QCOMPARE(CountColor(image, white, PixelRect{50, 30, 710, 370}), 0);
    // A view too small for the margins still opens, with no ticks.
    SizeView(frame, 90, 40);
    QVERIFY(frame->Plot().plotRect.right < frame->Plot().plotRect.left);
}

void GraphWindowTest::pointerValuesFollowTheMouse() {
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    SizeView(frame, 790, 400);
    CInputView& form = *frame->Form();
    TypeInto(form.Edit(CInputView::XMaximum), QStringLiteral("2"));
    QTest::mouseMove(frame->View(), QPoint(380, 200));
    QTRY_COMPARE(form.Edit(CInputView::PointerX)->text(), QStringLiteral("0.4"));
    QCOMPARE(form.Edit(CInputView::PointerY)->text(), QStringLiteral("80"));
    // Every pointer update writes all six fields: the typed maximum is gone.
    QCOMPARE(form.Edit(CInputView::XMaximum)->text(), QStringLiteral("0.8"));
}

void GraphWindowTest::dragZoomsEitherWay_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("down right") << QPoint(110, 50) << QPoint(410, 250);
    QTest::newRow("up left") << QPoint(410, 250) << QPoint(110, 50);
}

void GraphWindowTest::dragZoomsEitherWay() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    SizeView(frame, 790, 400);
    CGrafView* view = frame->View();
    const GraphPlot& plot = frame->Plot();

    // 6 and 8 pixels apart: no zoom.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(view, QPoint(206, 208));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(206, 208));
    QCOMPARE(plot.xMax, 0.8);
    // Releasing without a press there changes nothing either.
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(500, 300));
    QCOMPARE(plot.xMax, 0.8);

    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    CInputView& form = *frame->Form();
    QCOMPARE(form.Edit(CInputView::XMinimum)->text(), QStringLiteral("0.072"));
    QCOMPARE(form.Edit(CInputView::XMaximum)->text(), QStringLiteral("0.436"));
    QCOMPARE(form.Edit(CInputView::YMinimum)->text(), QStringLiteral("56.47"));
    QCOMPARE(form.Edit(CInputView::YMaximum)->text(), QStringLiteral("150.588"));
    // The plot keeps the unrounded values.
    QVERIFY(qAbs(plot.xMin - 0.8 * 60 / 660) < 1e-12);
    QVERIFY(qAbs(plot.xMax - 0.8 * 360 / 660) < 1e-12);
    // The axes were drawn anew for the zoomed ranges; the band is not in the image.
    QCOMPARE(CountColor(view->Image(), qRgb(255, 255, 255), plot.plotRect), 0);
}

void GraphWindowTest::heartBeatSpinSetsTheTimeAxis() {
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    HeartBeatSpin* spin = frame->Form()->Spin();
    GraphPlot& plot = frame->Plot();
    const double period = m_pDoc->Thread()->CyclePeriod();
    {
        const auto lock = frame->LockPlot();
        plot.xMin = 0.1;
    }
    spin->setFocus();
    // Down at 1: the axis keeps its maximum but starts at 0.
    QTest::keyClick(spin, Qt::Key_Down);
    QCOMPARE(spin->value(), 1);
    QCOMPARE(plot.xMax, 0.8);
    QCOMPARE(plot.xMin, 0.0);
    // Up: two beats.
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->value(), 2);
    QCOMPARE(plot.xMax, 2 * period);
    QCOMPARE(frame->Form()->Edit(CInputView::XMaximum)->text(),
             QString::fromStdString(FormatGeneral(2 * period)));
    // A click on the up arrow.
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_SpinBoxUp;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = true;
    const QRect up =
        spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin);
    QTest::mouseClick(spin, Qt::LeftButton, {}, up.center());
    QCOMPARE(spin->value(), 3);
    QCOMPARE(plot.xMax, 3 * period);
    // At 50 a step up changes nothing but the start.
    spin->setValue(50);
    {
        const auto lock = frame->LockPlot();
        plot.xMax = 7;
    }
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->value(), 50);
    QCOMPARE(plot.xMax, 7.0);
    QTest::keyClick(spin, Qt::Key_Down);
    QCOMPARE(spin->value(), 49);
    QCOMPARE(plot.xMax, 49 * period);
}

void GraphWindowTest::refreshTakesAllFourRangesOrNone_data() {
    QTest::addColumn<QString>("yMinimum");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1e3") << QStringLiteral("1e3") << true;
    QTest::newRow("abc") << QStringLiteral("abc") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("-0") << QStringLiteral("-0") << false;
    QTest::newRow("1e400") << QStringLiteral("1e400") << false;
}

void GraphWindowTest::refreshTakesAllFourRangesOrNone() {
    QFETCH(QString, yMinimum);
    QFETCH(bool, accepted);
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    CInputView& form = *frame->Form();
    const GraphPlot& plot = frame->Plot();
    // A good x maximum first, then the y minimum under test.
    TypeInto(form.Edit(CInputView::XMaximum), QStringLiteral("1.5"));
    TypeInto(form.Edit(CInputView::YMinimum), yMinimum);
    MessageBoxCatcher boxes;
    QTest::mouseClick(form.RefreshButton(), Qt::LeftButton);
    if (accepted) {
        QCOMPARE(plot.xMax, 1.5);
        QCOMPARE(plot.yMin, 1000 / 0.007500000286102306);
        QVERIFY(boxes.texts.isEmpty());
    } else {
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Please enter a number.")});
        QCOMPARE(plot.xMax, 0.8);
        QCOMPARE(plot.yMin, 0.0);
        QTRY_COMPARE(form.window()->focusWidget(), form.Edit(CInputView::YMinimum));
    }
    QCOMPARE(form.Edit(CInputView::YMinimum)->maxLength(), 31);
}

void GraphWindowTest::timeCurveListAddsRefusesDuplicatesAndDeletes() {
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    CGraphListCtrl& list = *frame->Form()->List();
    const GraphPlot& plot = frame->Plot();
    ChooseName(list, 0, 0, QStringLiteral("Left Ventricle"));
    QCOMPARE(plot.curves.size(), size_t{1});
    QCOMPARE(plot.curves[0].yIndex, kLV);
    QCOMPARE(plot.curves[0].color, DefaultCurveColor(0));
    QCOMPARE(list.GetRowCount(), 2);
    QCOMPARE(list.GetNodeAt(0)->GetItem().GetSwatchColor(), DefaultCurveColor(0));
    QCOMPARE(list.GetNodeAt(1)->GetItem().GetSwatchColor(), 0xFFFFFFu);

    MessageBoxCatcher boxes;
    ChooseName(list, 1, 0, QStringLiteral("Left Ventricle"));
    QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("The graph already exists in the list")});
    QCOMPARE(boxes.captions, QStringList{QStringLiteral("Error")});
    QCOMPARE(list.GetItemText(1, 0), QStringLiteral("..."));
    QCOMPARE(plot.curves.size(), size_t{1});
    // Its own name again is a duplicate too.
    ChooseName(list, 0, 0, QStringLiteral("Left Ventricle"));
    QTRY_COMPARE(boxes.texts.size(), 2);

    ChooseName(list, 1, 0, QStringLiteral("Aorta"));
    QCOMPARE(plot.curves.size(), size_t{2});
    QCOMPARE(plot.curves[1].color, DefaultCurveColor(1));
    // Moving a curve to another name.
    ChooseName(list, 0, 0, QStringLiteral("Right Ventricle"));
    QCOMPARE(plot.curves[0].yIndex, 1);

    // Delete on the empty row does nothing; on a curve row it removes the curve.
    list.setFocus();
    list.SelectRow(2);
    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(list.GetRowCount(), 3);
    list.SelectRow(0);
    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(list.GetRowCount(), 2);
    QCOMPARE(plot.curves.size(), size_t{1});
    QCOMPARE(plot.curves[0].yIndex, kAorta);
    ChooseName(list, 1, 0, QStringLiteral("Left Ventricle"));
    QCOMPARE(plot.curves[1].color, DefaultCurveColor(1));
    SaveScreenshot(*frame->Form(), QStringLiteral("graph_settings_form"));
}

void GraphWindowTest::curveRowEditedToNameNothingKeepsItsCurve() {
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    CGraphListCtrl& list = *frame->Form()->List();
    ChooseName(list, 0, 0, QStringLiteral("Left Ventricle"));
    // Enter opens a text editor on the choice cell; what is typed names nothing.
    ReactivateWindow(list);
    list.SelectRow(0);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Return);
    auto* edit = qobject_cast<CInPlaceEdit*>(list.GetEditor());
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("nothing"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(!list.GetEditor());
    QCOMPARE(list.GetItemText(0, 0), QStringLiteral("Left Ventricle"));
    // The curve can still be deleted.
    list.SelectRow(0);
    QTest::keyClick(&list, Qt::Key_Delete);
    QVERIFY(frame->Plot().curves.empty());
}

void GraphWindowTest::phaseCurveNeedsBothColumns() {
    CGrafFrame* frame = Open(plot_type::V, plot_type::P);
    CGraphListCtrl& list = *frame->Form()->List();
    const GraphPlot& plot = frame->Plot();
    ChooseName(list, 0, 0, QStringLiteral("Left Ventricle"));
    QVERIFY(plot.curves.empty());
    QCOMPARE(list.GetRowCount(), 1);
    QCOMPARE(list.GetItemText(0, 0), QStringLiteral("Left Ventricle"));
    ChooseName(list, 0, 1, QStringLiteral("Left Ventricle"));
    QCOMPARE(plot.curves.size(), size_t{1});
    QCOMPARE(plot.curves[0].xIndex, kLV);
    QCOMPARE(plot.curves[0].yIndex, kLV);
    QCOMPARE(plot.curves[0].color, DefaultCurveColor(0));
    QCOMPARE(list.GetRowCount(), 2);
}

void GraphWindowTest::swatchDoubleClickRecoloursTheCurve() {
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    CGraphListCtrl& list = *frame->Form()->List();
    ChooseName(list, 0, 0, QStringLiteral("Left Ventricle"));
    const QRect cell = list.visualRect(list.model()->index(0, 0));
    const int unit = list.GetIndentUnit();
    const QPoint swatch(cell.left() + list.GetNodeAt(0)->GetLevel() * unit + unit / 2,
                        cell.center().y());
    // The first click selects the row and opens nothing; the double click opens the picker.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, swatch);
    QCOMPARE(list.GetSelectedRow(), 0);
    QVERIFY(!list.GetEditor());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, swatch);
    QPointer<CColorGridPopup> popup = list.ColorPopup();
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    // Opened below the row, from the swatch's left edge.
    QCOMPARE(popup->geometry().top(), list.viewport()->mapToGlobal(cell.bottomLeft()).y() + 1);
    const int blue = 13;
    QTest::mouseMove(popup, QPoint(-50, -50));
    QTest::mouseMove(popup, popup->GetCellRect(blue).center());
    QTRY_COMPARE(popup->GetHotPosition(), blue);
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->GetCellRect(blue).center());
    QTRY_VERIFY(popup.isNull());
    QCOMPARE(frame->Plot().curves[0].color, ColorTable[blue].color);
    QCOMPARE(list.GetNodeAt(0)->GetItem().GetSwatchColor(), ColorTable[blue].color);
}

void GraphWindowTest::focusShowsThePatientInTheInfoBar() {
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    m_infoBar.shown = nullptr;
    frame->Form()->RefreshButton()->setFocus();
    QTest::mouseClick(frame->View(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_COMPARE(m_infoBar.shown, m_pDoc.get());
}

void GraphWindowTest::runningPatientFillsTimePlotAndPressureVolumeLoop() {
    CGrafFrame* time = Open(plot_type::Time, plot_type::P);
    AddCurve(time, 0, kLV);
    AddCurve(time, 0, kAorta);
    CGrafFrame* loop = Open(plot_type::V, plot_type::P);
    AddCurve(loop, kLV, kLV);
    m_pDoc->Resume();
    const QRgb red = ToQColor(DefaultCurveColor(0)).rgb();
    const QRgb green = ToQColor(DefaultCurveColor(1)).rgb();
    // The sweep half way across, its red cursor ahead of the trace.
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(time->View()->Image(), red, time->Plot().plotRect) > 200 &&
                                 CountColor(time->View()->Image(), green, time->Plot().plotRect) >
                                     60,
                             60000);
    const GraphPlot& plot = time->Plot();
    QTRY_VERIFY_WITH_TIMEOUT(
        plot.curves[0].ready[0].x > (plot.plotRect.left + plot.plotRect.right) / 2, 60000);
    m_pDoc->Pause();
    // What is queued is drawn before the pictures are taken.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    SaveScreenshot(*time, QStringLiteral("graph_time_black"));
    QVERIFY(CountColor(loop->View()->Image(), red, loop->Plot().plotRect) > 100);
    // The marker: a white square somewhere in the loop's area.
    QVERIFY(CountColor(loop->View()->Image(), qRgb(255, 255, 255), loop->Plot().plotRect) >= 9);
    SaveScreenshot(*loop, QStringLiteral("graph_pressure_volume_loop"));
    // Covered and shown again, a window still shows its curves.
    const int before = CountColor(loop->View()->grab().toImage(), red, loop->Plot().plotRect);
    loop->View()->hide();
    loop->View()->show();
    QCOMPARE(CountColor(loop->View()->grab().toImage(), red, loop->Plot().plotRect), before);
}

void GraphWindowTest::batchHandedOverBeforeAClearIsAcknowledgedNotDrawn() {
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    AddCurve(frame, 0, kLV);
    GraphLink* link = frame->LiveLink();
    QVERIFY(link);
    m_pDoc->Resume();
    // Events are not processed meanwhile: the first batch handed over stays queued.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (link->drawn.IsSet()) {
        QVERIFY(std::chrono::steady_clock::now() < deadline);
        std::this_thread::yield();
    }
    frame->Form()->ClearButton()->click();
    GraphMailbox::Instance().DeliverNow();
    // None of its points were drawn; acknowledged, it lets the worker go on.
    const QRgb red = qRgb(240, 0, 0);
    QCOMPARE(CountColor(frame->View()->Image(), red, frame->Plot().plotRect), 0);
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(frame->View()->Image(), red, frame->Plot().plotRect) > 0,
                             60000);
}

void GraphWindowTest::clearScreenWipesTheCurvesAndKeepsTheAxes() {
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    AddCurve(frame, 0, kLV);
    const QImage& image = frame->View()->Image();
    const PixelRect whole{0, 0, image.width(), image.height()};
    const QRgb white = qRgb(255, 255, 255);
    const QRgb red = qRgb(240, 0, 0);
    const int axes = CountColor(image, white, whole);
    QVERIFY(axes > 0);
    m_pDoc->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(image, red, frame->Plot().plotRect) > 100, 60000);
    QTest::mouseClick(frame->Form()->ClearButton(), Qt::LeftButton);
    QCOMPARE(CountColor(image, red, frame->Plot().plotRect), 0);
    QCOMPARE(CountColor(image, white, whole), axes);
    // The sweep goes on from the cleared screen.
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(image, red, frame->Plot().plotRect) > 0, 60000);
}

void GraphWindowTest::whiteTimePlotAndItsSavedImage() {
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P, false);
    AddCurve(frame, 0, kLV);
    m_pDoc->Resume();
    const GraphPlot& plot = frame->Plot();
    QTRY_VERIFY_WITH_TIMEOUT(
        CountColor(frame->View()->Image(), qRgb(240, 0, 0), plot.plotRect) > 400 &&
            plot.curves[0].ready[0].x > (plot.plotRect.left + 2 * plot.plotRect.right) / 3,
        60000);
    m_pDoc->Pause();
    QCoreApplication::processEvents();
    const QImage& image = frame->View()->Image();
    QCOMPARE(image.pixel(5, 5), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(50, frame->Plot().plotRect.bottom), qRgb(0, 0, 0));
    SaveScreenshot(*frame, QStringLiteral("graph_time_white"));

    QMenu* menu = frame->View()->CreateContextMenu();
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // The entry's letter: what the keyboard chooses it by.
    }
    QCOMPARE(texts,
             QStringList({QStringLiteral("&Fit to Curves"), QStringLiteral("&Reset Zoom"),
                          QStringLiteral("-"), QStringLiteral("&Keep as Reference"),
                          QStringLiteral("&Clear Reference"), QStringLiteral("-"),
                          QStringLiteral("Save &Image..."), QStringLiteral("Save &Data...")}));
    delete menu;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("graph.png"));
    QVERIFY(frame->View()->SaveImage(path, ImageExport{1, false}));
    QImage saved(path);
    QCOMPARE(saved.size(), frame->View()->size() * frame->View()->devicePixelRatioF());
    QCOMPARE(saved.pixel(5, 5), qRgb(255, 255, 255));
}

void GraphWindowTest::closingAGraphWindowWhileItRuns() {
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    AddCurve(frame, 0, kLV);
    CGrafFrame* other = Open(plot_type::V, plot_type::P);
    AddCurve(other, kLV, kLV);
    m_pDoc->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(
        CountColor(frame->View()->Image(), qRgb(240, 0, 0), frame->Plot().plotRect) > 100, 60000);
    QPointer<CGrafFrame> closed(frame);
    QVERIFY(frame->close());
    QVERIFY(closed.isNull() || closed->IsReleased());
    QTRY_VERIFY(closed.isNull());
    QCOMPARE(GraphFramesOf(*m_pDoc), std::vector<CGrafFrame*>{other});
    // The other window goes on being served.
    const int before = CountColor(other->View()->Image(), qRgb(240, 0, 0), other->Plot().plotRect);
    QTRY_VERIFY_WITH_TIMEOUT(
        CountColor(other->View()->Image(), qRgb(240, 0, 0), other->Plot().plotRect) != before,
        60000);
}

void GraphWindowTest::closingThePatientWithFourGraphWindowsOpen() {
    std::vector<QPointer<CGrafFrame>> frames;
    for (uint32_t y : {plot_type::P, plot_type::V, plot_type::F, plot_type::Vm}) {
        CGrafFrame* frame = Open(plot_type::Time, y);
        frames.emplace_back(frame);
        CGraphListCtrl& list = *frame->Form()->List();
        ChooseName(list, 0, 0, CGraphListCtrl::NamesFor(y).at(y == plot_type::Vm ? 3 : 7));
    }
    m_pDoc->Resume();
    for (const auto& frame : frames) {
        QTRY_VERIFY_WITH_TIMEOUT(frame->Plot().curves[0].ready[0].x != 0, 60000);
    }
    // As the shell closes a patient: every window released at once (twice does no harm),
    // the patient deleted, then the windows.
    const std::vector<CGrafFrame*> found = GraphFramesOf(*m_pDoc);
    QCOMPARE(found.size(), size_t{4});
    ReleaseGraphWindows(*m_pDoc);
    ReleaseGraphWindows(*m_pDoc);
    QVERIFY(GraphFramesOf(*m_pDoc).empty());
    QVERIFY(DeletePromptly(m_pDoc));
    // Batches still queued for the windows are let go of.
    QCoreApplication::processEvents();
    for (CGrafFrame* frame : found) {
        delete frame;
    }
}

CGrafFrame* GraphWindowTest::OpenPreset(const QString& name, bool classroom) {
    for (const GraphPreset& preset : GraphPresets()) {
        if (preset.name == name) {
            CGrafFrame* frame =
                OpenGraphPreset(*m_pDoc, preset, true, classroom, *m_pArea, &m_infoBar);
            if (frame != nullptr) {
                [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(frame);
            }
            return frame;
        }
    }
    return nullptr;
}

void GraphWindowTest::RunOneWholeSweep(CGrafFrame* frame) {
    m_pDoc->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(frame->View()->Record().HasWholeSweep(), 60000);
    m_pDoc->Pause();
    QCoreApplication::processEvents();
}

void GraphWindowTest::presetOpensItsCurvesAndFitsToTheCycle_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("wiggers") << QStringLiteral("Pressures (Wiggers Diagram)")
                             << QStringLiteral("Pacient : Data1  -  Graph x : t[s] , y : P[mmHg]")
                             << QStringList({QStringLiteral("Aorta"),
                                             QStringLiteral("Left Ventricle"),
                                             QStringLiteral("Left Atrium")});
    QTest::newRow("lv loop") << QStringLiteral("Left Ventricle PV Loop")
                             << QStringLiteral("Pacient : Data1  -  Graph x : V[ml] , y : P[mmHg]")
                             << QStringList({QStringLiteral("Left Ventricle")});
    QTest::newRow("rv loop") << QStringLiteral("Right Ventricle PV Loop")
                             << QStringLiteral("Pacient : Data1  -  Graph x : V[ml] , y : P[mmHg]")
                             << QStringList({QStringLiteral("Right Ventricle")});
    QTest::newRow("valves") << QStringLiteral("Valve Flows")
                            << QStringLiteral("Pacient : Data1  -  Graph x : t[s] , y : F[l/s]")
                            << QStringList({QStringLiteral("RA->RV"),
                                            QStringLiteral("RV->P.Artery"),
                                            QStringLiteral("LA->LV"), QStringLiteral("LV->Aorta")});
}

void GraphWindowTest::presetOpensItsCurvesAndFitsToTheCycle() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);
    CGrafFrame* frame = OpenPreset(name);
    QVERIFY(frame);
    QCOMPARE(frame->windowTitle(), title);
    CGraphListCtrl& list = *frame->Form()->List();
    // The curves, then the empty row for another.
    QCOMPARE(list.GetRowCount(), static_cast<int>(rows.size()) + 1);
    const int nameColumn = list.GetColumnCount() - 1;
    for (int row = 0; row < rows.size(); ++row) {
        QCOMPARE(list.GetItemText(row, nameColumn), rows[row]);
        QCOMPARE(list.GetNodeAt(row)->GetItem().GetSwatchColor(), DefaultCurveColor(row));
    }
    QCOMPARE(list.GetItemText(static_cast<int>(rows.size()), 0), QStringLiteral("..."));
    QCOMPARE(frame->Plot().curves.size(), static_cast<size_t>(rows.size()));
    QVERIFY(frame->LiveLink() != nullptr);

    // Till then its opening ranges, widened to round ticks at the window's size.
    const GraphPlot& plot = frame->Plot();
    {
        PlotQuantity opening{};
        GetPlotQuantity(plot.yType, opening);
        const PixelRect area = PlotRectForClient(frame->View()->width(), frame->View()->height());
        const ValueSpan round = RoundToDivisions(opening.defaultMin * opening.factor,
                                                 opening.defaultMax * opening.factor,
                                                 LayoutYAxis(area, 0, 1).divisions);
        QCOMPARE(frame->Form()->Value(CInputView::YMinimum), round.min);
        QCOMPARE(frame->Form()->Value(CInputView::YMaximum), round.max);
        QCOMPARE(plot.yMax * opening.factor, round.max);
    }
    // Once a whole cycle is drawn, the axes fit it: every value of the sweep inside the
    // ranges, and the ranges no wider than the values' span by more than its margins.
    const double y0 = plot.yMin;
    const double y1 = plot.yMax;
    m_pDoc->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(plot.yMin != y0 || plot.yMax != y1, 60000);
    m_pDoc->Pause();
    QCoreApplication::processEvents();
    const std::optional<TraceExtremes> extremes = ExtremesOf(frame->View()->Record().LastWhole());
    QVERIFY(extremes);
    PlotQuantity y{};
    GetPlotQuantity(plot.yType, y);
    CInputView& form = *frame->Form();
    const double shownMin = form.Value(CInputView::YMinimum);
    const double shownMax = form.Value(CInputView::YMaximum);
    QCOMPARE(shownMin, plot.yMin * y.factor);
    QVERIFY(plot.yMin <= extremes->y.min && extremes->y.max <= plot.yMax);
    // The fit of the values, widened so that every one of the axis's divisions ends on a
    // round number: no more.
    const PixelRect area = PlotRectForClient(frame->View()->width(), frame->View()->height());
    const int divisions = LayoutYAxis(area, 0, 1).divisions;
    const std::optional<ValueSpan> fit =
        FitSpan(extremes->y.min * y.factor, extremes->y.max * y.factor);
    QVERIFY(fit);
    const ValueSpan round = RoundToDivisions(fit->min, fit->max, divisions);
    QCOMPARE(shownMin, round.min);
    QCOMPARE(shownMax, round.max);
    const AxisLayout ticks = LayoutYAxis(area, shownMin, shownMax);
    for (const AxisTick& tick : ticks.ticks) {
        // Two significant digits at most.
        const double step = (shownMax - shownMin) / divisions;
        const double unit = std::pow(10.0, std::floor(std::log10(step))) / 10;
        QVERIFY2(std::fabs(tick.value / unit - std::nearbyint(tick.value / unit)) < 1e-6,
                 tick.label.c_str());
    }
    if (plot.xType != plot_type::Time) {
        QVERIFY(plot.xMin <= extremes->x.min && extremes->x.max <= plot.xMax);
    } else {
        QCOMPARE(plot.xMax, 0.8);
    }
    // Where the window starts, not a zoom to go back from.
    QVERIFY(frame->View()->ZoomHistory().empty());
    SaveScreenshot(*frame, QStringLiteral("graph_preset_") +
                               QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
}

void GraphWindowTest::OpenFittedLoop(FittedLoop& loop) {
    CGrafFrame* frame = Open(plot_type::V, plot_type::P);
    QVERIFY(frame);
    AddCurve(frame, kLV, kLV);
    SizeView(frame, 790, 400);
    RunOneWholeSweep(frame);
    QTest::mouseClick(frame->Form()->FitButton(), Qt::LeftButton);
    const std::optional<TraceExtremes> extremes = ExtremesOf(frame->View()->Record().LastWhole());
    QVERIFY(extremes);
    PlotQuantity v{};
    PlotQuantity p{};
    GetPlotQuantity(plot_type::V, v);
    GetPlotQuantity(plot_type::P, p);
    const std::optional<ValueSpan> x =
        FitSpan(extremes->x.min * v.factor, extremes->x.max * v.factor);
    const std::optional<ValueSpan> y =
        FitSpan(extremes->y.min * p.factor, extremes->y.max * p.factor);
    QVERIFY(x && y);
    loop = FittedLoop{frame, *x, *y, v.factor, p.factor};
}

void GraphWindowTest::fitButtonAndResetZoomFromTheMenu() {
    FittedLoop loop;
    OpenFittedLoop(loop);
    if (QTest::currentTestFailed()) {
        return;
    }
    CGrafFrame* frame = loop.frame;
    const GraphPlot& plot = frame->Plot();
    CInputView& form = *frame->Form();
    // Widened to the axes' divisions, so that their ticks fall on round numbers.
    const PixelRect area = PlotRectForClient(790, 400);
    const int xDivisions = LayoutXAxis(area, 0, 1).divisions;
    const int yDivisions = LayoutYAxis(area, 0, 1).divisions;
    const std::optional<ValueSpan> x = RoundToDivisions(loop.x.min, loop.x.max, xDivisions);
    const std::optional<ValueSpan> y = RoundToDivisions(loop.y.min, loop.y.max, yDivisions);
    QCOMPARE(form.Value(CInputView::XMinimum), x->min);
    QCOMPARE(form.Value(CInputView::XMaximum), x->max);
    QCOMPARE(form.Value(CInputView::YMinimum), y->min);
    QCOMPARE(form.Value(CInputView::YMaximum), y->max);
    QCOMPARE(plot.xMin * loop.vFactor, x->min);
    QCOMPARE(form.Edit(CInputView::XMaximum)->text(),
             QString::fromStdString(FormatGeneral(x->max)));
    // A drag zoom on top of the fit, then Reset Zoom: back to the ranges before both.
    QTest::mousePress(frame->View(), Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseMove(frame->View(), QPoint(400, 300));
    QTest::mouseRelease(frame->View(), Qt::LeftButton, {}, QPoint(400, 300));
    QCOMPARE(frame->View()->ZoomHistory().size(), size_t{2});
    QVERIFY(plot.xMin * loop.vFactor > x->min);
    ChooseFromContextMenu(*frame->View(), QStringLiteral("Reset Zoom"));
    // The ranges before, 20 to 200 ml and 0 to 160 mmHg, on round divisions: 11 of 20 ml
    // and 17 of 10 mmHg.
    QCOMPARE(xDivisions, 11);
    QCOMPARE(yDivisions, 17);
    QCOMPARE(plot.xMin, 0.00002);
    QCOMPARE(plot.xMax * loop.vFactor, 240.0);
    QCOMPARE(plot.yMin, 0.0);
    QCOMPARE(plot.yMax * loop.pFactor, 170.0);
    QCOMPARE(form.Edit(CInputView::XMinimum)->text(), QStringLiteral("20"));
    QCOMPARE(form.Edit(CInputView::XMaximum)->text(), QStringLiteral("240"));
    QCOMPARE(form.Edit(CInputView::YMaximum)->text(), QStringLiteral("170"));
    QVERIFY(frame->View()->ZoomHistory().empty());
    // And Fit to Curves from the menu fits as the button does.
    ChooseFromContextMenu(*frame->View(), QStringLiteral("Fit to Curves"));
    QCOMPARE(form.Value(CInputView::XMinimum), x->min);
    QCOMPARE(form.Value(CInputView::YMaximum), y->max);
}

namespace {

// The labels under the x axis of the view's figure as its SVG drawing has them, left to
// right.
QStringList XTickLabels(const CGrafView& view, const QString& path) {
    if (!view.SaveImage(path)) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString text = QString::fromUtf8(file.readAll());
    const PixelRect area = PlotRectForClient(view.width(), view.height());
    const QRegularExpression label(
        QStringLiteral("<text[^>]* x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"[^>]*>([^<]*)</text>"));
    std::vector<std::pair<double, QString>> found;
    for (auto match = label.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        // Below the axis, where the tick labels stand, not the quantity's name to its right.
        if (m.captured(2).toDouble() > area.bottom + 6 && m.captured(1).toDouble() < area.right) {
            found.emplace_back(m.captured(1).toDouble(), m.captured(3));
        }
    }
    std::sort(found.begin(), found.end());
    QStringList labels;
    for (const auto& [x, name] : found) {
        labels << name;
    }
    return labels;
}

} // namespace

void GraphWindowTest::timeAxisTicksAtRoundTimesWhateverItsEnd_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("end");
    // A beat at 90/min, two at 140/min, two at 90/min, and the default 0.8 s, wide and narrow.
    QTest::newRow("0.667 s, 790") << 790 << QStringLiteral("0.6666666667");
    QTest::newRow("0.667 s, 300") << 300 << QStringLiteral("0.6666666667");
    QTest::newRow("0.857 s, 400") << 400 << QStringLiteral("0.8571428571");
    QTest::newRow("1.333 s, 790") << 790 << QStringLiteral("1.3333333333");
    QTest::newRow("0.8 s, 250") << 250 << QStringLiteral("0.8");
}

void GraphWindowTest::timeAxisTicksAtRoundTimesWhateverItsEnd() {
    QFETCH(int, width);
    QFETCH(QString, end);
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    SizeView(frame, width, 300);
    CInputView& form = *frame->Form();
    TypeInto(form.Edit(CInputView::XMaximum), end);
    QTest::keyClick(form.Edit(CInputView::XMaximum), Qt::Key_Return);
    QCOMPARE(frame->Plot().xMax, end.toDouble());
    QTemporaryDir folder;
    const QStringList labels =
        XTickLabels(*frame->View(), folder.filePath(QStringLiteral("axes.svg")));
    const QString read = labels.join(QLatin1Char(' '));
    QVERIFY2(labels.size() >= 3, qPrintable(read));
    QCOMPARE(labels.front(), QStringLiteral("0.0"));
    // Every label a multiple of one round step (1, 2 or 5 tenths, ...), the last within a
    // step of the axis's end.
    const double step = labels[1].toDouble() - labels[0].toDouble();
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    QVERIFY2(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                 std::fabs(mantissa - 5) < 1e-9,
             qPrintable(read));
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QVERIFY2(std::fabs(labels[i].toDouble() - static_cast<double>(i) * step) < 1e-9,
                 qPrintable(read));
    }
    QVERIFY2(labels.back().toDouble() <= end.toDouble() &&
                 labels.back().toDouble() + step > end.toDouble(),
             qPrintable(read));
}

void GraphWindowTest::tiledWindowsKeepTheirLegendsAndTicks_data() {
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("windows");
    // The main window's area for graph windows beside the info bar, at 1024 x 768 and on a
    // 1600 x 1000 screen at scale 2 (in the view's coordinates, which the layout follows
    // at any ratio).
    QTest::newRow("1024x768, 2") << QSize(668, 666) << 2;
    QTest::newRow("1024x768, 3") << QSize(668, 666) << 3;
    QTest::newRow("1024x768, 4") << QSize(668, 666) << 4;
    QTest::newRow("scale 2, 2") << QSize(445, 391) << 2;
    QTest::newRow("scale 2, 3") << QSize(445, 391) << 3;
}

void GraphWindowTest::tiledWindowsKeepTheirLegendsAndTicks() {
    QFETCH(QSize, area);
    QFETCH(int, windows);
    m_pArea->resize(area);
    const QStringList presets{
        QStringLiteral("Pressures (Wiggers Diagram)"), QStringLiteral("Left Ventricle PV Loop"),
        QStringLiteral("Valve Flows"), QStringLiteral("Right Ventricle PV Loop")};
    std::vector<CGrafFrame*> frames;
    for (int i = 0; i < windows; ++i) {
        frames.push_back(OpenPreset(presets[i]));
        QVERIFY(frames.back());
    }
    m_pArea->tileSubWindows();
    m_pDoc->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(frames.begin(), frames.end(),
                    [](CGrafFrame* frame) { return frame->View()->Record().WholeSweeps() >= 2; }),
        60000);
    m_pDoc->Pause();
    QCoreApplication::processEvents();
    QTemporaryDir folder;
    for (CGrafFrame* frame : frames) {
        const CGrafView& view = *frame->View();
        const QString name = frame->windowTitle() +
                             QStringLiteral(" at %1 x %2").arg(view.width()).arg(view.height());
        QVERIFY2(!view.LegendRect().isEmpty(), qPrintable(name));
        QCOMPARE(view.ShownLegend().size(), frame->Plot().curves.size());
        const QStringList labels = XTickLabels(view, folder.filePath(QStringLiteral("axes.svg")));
        QVERIFY2(labels.size() >= 3,
                 qPrintable(name + QStringLiteral(": ") + labels.join(QLatin1Char(' '))));
    }
}

void GraphWindowTest::everyWholeSweepSpansTheTimeAxis_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("beats");
    QTest::newRow("72/min, 1 beat") << 72.0 << 1;
    QTest::newRow("140/min, 2 beats") << 140.0 << 2;
    QTest::newRow("90/min, 3 beats") << 90.0 << 3;
}

void GraphWindowTest::everyWholeSweepSpansTheTimeAxis() {
    QFETCH(double, rate);
    QFETCH(int, beats);
    CGrafFrame* frame = OpenPreset(QStringLiteral("Valve Flows"));
    QVERIFY(frame);
    const CGrafView& view = *frame->View();
    m_pDoc->Resume();
    // Edited while it runs, as the info bar's Refresh Parameters does.
    QTRY_VERIFY(m_pDoc->Thread()->SimulatedTime() > 0.3);
    m_pDoc->Model().EditParameters([rate](ModelParameters& p) { p.Frequency = rate; });
    m_pDoc->Patient().RequestApplyEdits(false);
    // The new rate's time axis, then the beats asked for.
    QTRY_VERIFY_WITH_TIMEOUT(std::fabs(frame->Plot().xMax - 60 / rate) < 1e-9, 20000);
    HeartBeatSpin* spin = frame->Form()->Spin();
    spin->setFocus();
    for (int more = 1; more < beats; ++more) {
        QTest::keyClick(spin, Qt::Key_Up);
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::fabs(frame->Plot().xMax - beats * 60 / rate) < 1e-9, 5000);
    const double span = frame->Plot().xMax - frame->Plot().xMin;
    // Each whole sweep as it comes: from the left edge to the right.
    uint64_t seen = view.Record().WholeSweeps();
    int checked = 0;
    QElapsedTimer waited;
    waited.start();
    while (checked < 4 && waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (view.Record().WholeSweeps() == seen) {
            continue;
        }
        seen = view.Record().WholeSweeps();
        const std::optional<TraceExtremes> extremes = ExtremesOf(view.Record().LastWhole());
        QVERIFY(extremes);
        QVERIFY2(extremes->x.max - extremes->x.min > 0.95 * span,
                 qPrintable(QStringLiteral("sweep %1 from %2 to %3 s of %4")
                                .arg(seen)
                                .arg(extremes->x.min)
                                .arg(extremes->x.max)
                                .arg(span)));
        ++checked;
    }
    m_pDoc->Pause();
    QCOMPARE(checked, 4);
}

void GraphWindowTest::roundTicksFollowTheSizeTillTheUserSetsRanges() {
    FittedLoop loop;
    OpenFittedLoop(loop);
    if (QTest::currentTestFailed()) {
        return;
    }
    CGrafFrame* frame = loop.frame;
    const GraphPlot& plot = frame->Plot();
    CInputView& form = *frame->Form();
    // Each new size takes the fit's span onto its own divisions: the ticks stay round.
    for (const int height : {400, 260, 330}) {
        SizeView(frame, 790, height);
        const int divisions = LayoutYAxis(PlotRectForClient(790, height), 0, 1).divisions;
        const ValueSpan round = RoundToDivisions(loop.y.min, loop.y.max, divisions);
        QCOMPARE(plot.yMin * loop.pFactor, round.min);
        QCOMPARE(plot.yMax * loop.pFactor, round.max);
        QCOMPARE(form.Value(CInputView::YMaximum), round.max);
    }
    // A drag zoom is the user's own: a new size keeps it.
    QTest::mousePress(frame->View(), Qt::LeftButton, {}, QPoint(200, 80));
    QTest::mouseMove(frame->View(), QPoint(400, 200));
    QTest::mouseRelease(frame->View(), Qt::LeftButton, {}, QPoint(400, 200));
    const double zoomedMax = plot.yMax;
    SizeView(frame, 790, 400);
    QCOMPARE(plot.yMax, zoomedMax);
    // So are typed ranges, after a fit.
    QTest::mouseClick(form.FitButton(), Qt::LeftButton);
    TypeInto(form.Edit(CInputView::YMaximum), QStringLiteral("123"));
    QTest::keyClick(form.Edit(CInputView::YMaximum), Qt::Key_Return);
    SizeView(frame, 790, 300);
    QCOMPARE(form.Value(CInputView::YMaximum), 123.0);
    QCOMPARE(plot.yMax, 123 / loop.pFactor);
}

void GraphWindowTest::referenceCurvesAreKeptAsDataAcrossNewRanges() {
    CGrafFrame* frame = Open(plot_type::V, plot_type::P);
    AddCurve(frame, kLV, kLV);
    SizeView(frame, 790, 400);
    RunOneWholeSweep(frame);
    const QRgb red = qRgb(240, 0, 0);
    const QRgb muted = MutedOf(red);
    const QImage& image = frame->View()->Image();
    QCOMPARE(CountColor(image, muted, frame->Plot().plotRect), 0);
    ChooseFromContextMenu(*frame->View(), QStringLiteral("Keep as Reference"));
    QCOMPARE(frame->View()->Reference().size(), size_t{1});
    const int drawn = CountColor(frame->View()->Image(), muted, frame->Plot().plotRect);
    QVERIFY2(drawn > 50, qPrintable(QString::number(drawn)));
    // New ranges through the form: the reference is drawn again on them, from its values.
    CInputView& form = *frame->Form();
    TypeInto(form.Edit(CInputView::XMinimum), QStringLiteral("0"));
    TypeInto(form.Edit(CInputView::XMaximum), QStringLiteral("400"));
    TypeInto(form.Edit(CInputView::YMinimum), QStringLiteral("0"));
    TypeInto(form.Edit(CInputView::YMaximum), QStringLiteral("300"));
    QTest::mouseClick(form.RefreshButton(), Qt::LeftButton);
    QCOMPARE(form.Value(CInputView::XMaximum), 400.0);
    const int redrawn = CountColor(frame->View()->Image(), muted, frame->Plot().plotRect);
    QVERIFY2(redrawn > 20 && redrawn < drawn, qPrintable(QString::number(redrawn)));
    // The live loop is drawn over it as the patient runs on.
    m_pDoc->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(CountColor(frame->View()->Image(), red, frame->Plot().plotRect) > 50,
                             60000);
    m_pDoc->Pause();
    QCoreApplication::processEvents();
    QVERIFY(CountColor(frame->View()->Image(), muted, frame->Plot().plotRect) > 0);
    // Named after its patient and the time it was kept.
    const QString name = frame->View()->Legend().back().name;
    QVERIFY2(name.startsWith(QString::fromStdString(m_pDoc->Title()) + QStringLiteral(", t = ")) &&
                 name.endsWith(QStringLiteral(" s")),
             qPrintable(name));
    SaveScreenshot(*frame, QStringLiteral("graph_loop_with_reference"));
    ChooseFromContextMenu(*frame->View(), QStringLiteral("Clear Reference"));
    QVERIFY(frame->View()->Reference().empty());
    QCOMPARE(CountColor(frame->View()->Image(), muted, frame->Plot().plotRect), 0);
}

void GraphWindowTest::legendNamesTheCurvesInTheirColours() {
    CGrafFrame* frame = OpenPreset(QStringLiteral("Pressures (Wiggers Diagram)"));
    SizeView(frame, 790, 400);
    const std::vector<CGrafView::LegendEntry> legend = frame->View()->Legend();
    QCOMPARE(legend.size(), size_t{3});
    QCOMPARE(legend[0].name, QStringLiteral("Aorta"));
    QCOMPARE(legend[1].name, QStringLiteral("Left Ventricle"));
    QCOMPARE(legend[2].name, QStringLiteral("Left Atrium"));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(legend[static_cast<size_t>(i)].color, ToQColor(DefaultCurveColor(i)).rgb());
    }
    // Drawn over the image in the top right corner of the plot area, not into the image,
    // while no sweep has crossed any corner.
    const QImage shown = frame->View()->grab().toImage();
    const PixelRect& r = frame->Plot().plotRect;
    const PixelRect corner{r.right - 200, r.top, r.right, r.top + 80};
    for (const auto& entry : legend) {
        QVERIFY(CountColor(shown, entry.color, corner) > 10);
        QCOMPARE(CountColor(frame->View()->Image(), entry.color, corner), 0);
    }
    // A curve added in the list joins the legend.
    AddCurve(frame, 0, 0);
    m_pDoc->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(frame->View()->Legend().size() == 4 &&
                                 CountColor(frame->View()->grab().toImage(),
                                            frame->View()->Legend()[3].color, corner) > 10,
                             60000);
    m_pDoc->Pause();
    QCOMPARE(frame->View()->Legend()[3].name, QStringLiteral("Right Atrium"));
}

void GraphWindowTest::legendTakesTheCornerTheCurvesLeaveFree() {
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    AddCurve(frame, 0, kAorta);
    SizeView(frame, 790, 400);
    const PixelRect& r = frame->Plot().plotRect;
    // The legend's frame: the foreground mixed with grey, a colour nothing else has here.
    const QRgb frameGrey = MutedOf(qRgb(255, 255, 255));
    const auto legendBox = [&] {
        const QImage shown = frame->View()->grab().toImage();
        QRect box;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (shown.pixel(x, y) == frameGrey) {
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box;
    };
    const QRect before = legendBox();
    QVERIFY(before.isValid());
    QVERIFY(before.right() > (r.left + r.right) / 2 && before.bottom() < (r.top + r.bottom) / 2);
    RunOneWholeSweep(frame);
    // The axis topped a little above the aorta's pressure at the end of the sweep: the
    // sweep now runs through the top right corner.
    const std::vector<TracePoint>& sweep = frame->View()->Record().LastWhole().front().points;
    PlotQuantity p{};
    GetPlotQuantity(plot_type::P, p);
    double late = 0;
    for (const TracePoint& point : sweep) {
        if (point.x >= 0.75) {
            late = point.y * p.factor;
            break;
        }
    }
    QVERIFY(late > 0);
    CInputView& form = *frame->Form();
    TypeInto(form.Edit(CInputView::YMinimum), QStringLiteral("0"));
    TypeInto(form.Edit(CInputView::YMaximum), QString::number(late * 1.03));
    QTest::keyClick(form.Edit(CInputView::YMaximum), Qt::Key_Return);
    const GraphPlot& plot = frame->Plot();
    const auto inBox = [&](const QRect& box) {
        int n = 0;
        for (const TracePoint& point : sweep) {
            const double x = r.left + point.x / plot.xMax * (r.right - r.left);
            const double y =
                r.top + (plot.yMax - point.y) / (plot.yMax - plot.yMin) * (r.bottom - r.top);
            n += QRectF(box).contains(QPointF(x, y)) ? 1 : 0;
        }
        return n;
    };
    QVERIFY2(inBox(before) > 0, "the sweep does not cross the top right corner");
    // The legend has moved to a corner the sweep leaves free.
    QTRY_VERIFY_WITH_TIMEOUT(legendBox() != before, 10000);
    const QRect after = legendBox();
    QVERIFY(after.isValid());
    QCOMPARE(inBox(after), 0);
    SaveScreenshot(*frame, QStringLiteral("graph_legend_corner"));
}

void GraphWindowTest::classroomDisplayDrawsThickCurvesRoundTicksAndItsOwnCursor() {
    CGrafFrame* frame = OpenPreset(QStringLiteral("Valve Flows"), true);
    QVERIFY(frame->View()->Classroom());
    SizeView(frame, 790, 400);
    const GraphPlot& plot = frame->Plot();
    m_pDoc->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(frame->View()->Record().HasWholeSweep(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(
        CountThick(frame->View()->Image(), qRgb(240, 0, 0), plot.plotRect) > 20, 60000);
    m_pDoc->Pause();
    QCoreApplication::processEvents();
    const QImage& image = frame->View()->Image();
    // The cursor: orange, which no curve has, not the first curve's red.
    const QRgb orange = qRgb(255, 140, 0);
    int cursorColumn = -1;
    for (int x = plot.plotRect.left; x < plot.plotRect.right && cursorColumn == -1; ++x) {
        if (image.pixel(x, plot.plotRect.top) == orange &&
            image.pixel(x, plot.plotRect.bottom - 1) == orange) {
            cursorColumn = x;
        }
    }
    QVERIFY(cursorColumn != -1);
    // The zero line of the flows, behind the curves.
    const QRgb zero = MutedOf(qRgb(255, 255, 255));
    QVERIFY(plot.yMin < 0 && plot.yMax > 0);
    const int zeroRow =
        plot.plotRect.top + static_cast<int>(plot.yMax / (plot.yMax - plot.yMin) *
                                             (plot.plotRect.bottom - plot.plotRect.top));
    int onZero = 0;
    for (int x = plot.plotRect.left; x < plot.plotRect.right; ++x) {
        onZero += image.pixel(x, zeroRow) == zero;
    }
    QVERIFY2(onZero > 100, qPrintable(QString::number(onZero)));
    SaveScreenshot(*frame, QStringLiteral("graph_classroom_valve_flows"));
}

QUORVAN_QT_TEST_MAIN(GraphWindowTest)
#include "GraphWindowTest.moc"

void GraphWindowTest::theFormFoldsAndFitsAWindowOf640Pixels() {
    CGrafFrame* frame = Open(plot_type::Time, plot_type::P);
    QVERIFY(frame);
    QCOMPARE(frame->size(), QSize(805, 560));
    CInputView& form = *frame->Form();
    auto* scroll = qobject_cast<QScrollArea*>(frame->Splitter()->widget(0));
    QVERIFY(scroll);
    const QList<QWidget*> controls{form.FitButton(),
                                   form.ClearButton(),
                                   form.RefreshButton(),
                                   form.Spin(),
                                   form.Edit(CInputView::PointerY),
                                   form.Edit(CInputView::XMinimum),
                                   form.List(),
                                   form.CollapseButton()};
    // At the default size and at 640 pixels every control of the form is whole, with no
    // scroll bar, and the buttons keep clear of each other.
    for (const int width : {805, 640}) {
        frame->resize(width, 560);
        QTRY_COMPARE(frame->width(), width);
        QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        const QRect shown = scroll->viewport()->rect();
        for (QWidget* control : controls) {
            const QRect at(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
            QVERIFY2(
                shown.contains(at),
                qPrintable(
                    QStringLiteral("%1 at %2").arg(control->metaObject()->className()).arg(width)));
        }
        QVERIFY(form.ClearButton()->geometry().right() < form.FitButton()->geometry().left());
        QVERIFY(form.FitButton()->width() >=
                form.FitButton()->fontMetrics().horizontalAdvance(form.FitButton()->text()));
    }
    // Clicked where it shows, it fits.
    QSignalSpy fit(&form, &CInputView::FitRequested);
    QTest::mouseClick(form.FitButton(), Qt::LeftButton);
    QCOMPARE(fit.count(), 1);

    // Enter in an axis field applies the ranges.
    const GraphPlot& plot = frame->Plot();
    TypeInto(form.Edit(CInputView::XMaximum), QStringLiteral("2.4"));
    TypeInto(form.Edit(CInputView::YMaximum), QStringLiteral("120"));
    QTest::keyClick(form.Edit(CInputView::YMaximum), Qt::Key_Return);
    QCOMPARE(plot.xMax, 2.4);
    PlotQuantity pressure{};
    GetPlotQuantity(plot_type::P, pressure);
    QCOMPARE(plot.yMax, 120 / pressure.factor);
    QCOMPARE(form.Value(CInputView::YMaximum), 120.0);

    // The fold button folds the form to its top row, the plot taking the room, and
    // unfolds it again.
    const int viewHeight = frame->View()->height();
    QTest::mouseClick(form.CollapseButton(), Qt::LeftButton);
    QVERIFY(form.Collapsed());
    QTRY_VERIFY(frame->View()->height() > viewHeight + 50);
    QVERIFY(!form.List()->isVisible());
    QVERIFY(!form.FitButton()->isVisible());
    QCOMPARE(frame->Splitter()->sizes().front(), form.FoldedHeight());
    QTest::mouseClick(form.CollapseButton(), Qt::LeftButton);
    QVERIFY(!form.Collapsed());
    QTRY_COMPARE(frame->View()->height(), viewHeight);
    QVERIFY(form.FitButton()->isVisible());
}

void GraphWindowTest::saveDataHoldsTheModelsValuesOfTheLastSweep_data() {
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("heading");
    QTest::newRow("wiggers") << QStringLiteral("Pressures (Wiggers Diagram)")
                             << QStringLiteral("t[s],Aorta P[mmHg],Left Ventricle P[mmHg],"
                                               "Left Atrium P[mmHg],Reference t[s],"
                                               "Reference Aorta P[mmHg],"
                                               "Reference Left Ventricle P[mmHg],"
                                               "Reference Left Atrium P[mmHg]");
    QTest::newRow("lv loop") << QStringLiteral("Left Ventricle PV Loop")
                             << QStringLiteral("Left Ventricle V[ml],Left Ventricle P[mmHg],"
                                               "Reference Left Ventricle V[ml],"
                                               "Reference Left Ventricle P[mmHg]");
}

namespace {

// The model's own trace of a run of the built-in patient: at every step the time since the
// run began and the values of the plotted quantities, in model units.
struct TraceHooks : NoPassHooks {
    PatientModel* patient = nullptr;
    std::vector<std::pair<uint32_t, int32_t>> quantities;
    std::vector<double> times;
    std::vector<std::vector<double>> values;

    void AfterModelStep(double tInCycle) {
        const ModelState& state = patient->Model.State;
        times.push_back(state.CycleStartTime + tInCycle);
        std::vector<double> row;
        for (const auto& [type, index] : quantities) {
            row.push_back(type == plot_type::V ? state.V[static_cast<size_t>(index)]
                                               : state.P[static_cast<size_t>(index)]);
        }
        values.push_back(std::move(row));
    }
};

bool SameTo1e12(double a, double b) {
    return std::fabs(a - b) <= 1e-12 * std::fmax(1.0, std::fabs(b));
}

} // namespace

void GraphWindowTest::saveDataHoldsTheModelsValuesOfTheLastSweep() {
    QFETCH(QString, preset);
    QFETCH(QString, heading);
    CGrafFrame* frame = OpenPreset(preset);
    QVERIFY(frame);
    CGrafView& view = *frame->View();
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("sweep.csv"));
    // Nothing to write before a whole sweep; the menu says so.
    QVERIFY(!view.SaveData(csv));
    const auto saveDataEnabled = [&view] {
        std::unique_ptr<QMenu> menu(view.CreateContextMenu());
        return menu->actions().last()->text() == QStringLiteral("Save &Data...") &&
               menu->actions().last()->isEnabled();
    };
    QVERIFY(!saveDataEnabled());
    // A sweep kept as the reference, then the next whole one.
    RunOneWholeSweep(frame);
    QVERIFY(saveDataEnabled());
    ChooseFromContextMenu(view, QStringLiteral("Keep as Reference"));
    const uint64_t sweeps = view.Record().WholeSweeps();
    m_pDoc->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(view.Record().WholeSweeps() > sweeps, 60000);
    m_pDoc->Pause();
    QCoreApplication::processEvents();
    QVERIFY(view.SaveData(csv));
    const double ranUntil = m_pDoc->Thread()->SimulatedTime();

    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.takeLast(), QString()); // the last line ends too
    QCOMPARE(lines.takeFirst(), heading);
    QVERIFY(lines.size() > 100);

    // The same patient stepped here: every row of the file is the model's state at one of
    // its steps, the steps in order, at the times the file gives, to 1e-12.
    const GraphPlot& plot = frame->Plot();
    const bool timePlot = plot.xType == plot_type::Time;
    PatientModel twin;
    TraceHooks trace;
    trace.patient = &twin;
    for (const GraphCurve& curve : plot.curves) {
        if (!timePlot) {
            trace.quantities.emplace_back(plot.xType, curve.xIndex);
        }
        trace.quantities.emplace_back(plot.yType, curve.yIndex);
    }
    EnterRunLoop(twin);
    // The state a window may sample before the first step, too.
    trace.AfterModelStep(0);
    while (trace.times.size() < 2 || trace.times.back() < ranUntil + 0.1) {
        RunPass(twin, trace);
    }
    std::vector<double> factors;
    for (const auto& [type, index] : trace.quantities) {
        PlotQuantity quantity{};
        GetPlotQuantity(type, quantity);
        factors.push_back(quantity.factor);
    }
    const int perSet = static_cast<int>(trace.quantities.size()) + (timePlot ? 1 : 0);
    // The live sweep's columns, then the reference's: each set read against the trace.
    for (int set = 0; set < 2; ++set) {
        size_t step = 0;
        bool first = true;
        double t0 = 0;
        double trace0 = 0;
        int rows = 0;
        for (const QString& line : lines) {
            const QStringList fields = line.split(QLatin1Char(','));
            QCOMPARE(fields.size(), perSet * 2);
            const QStringList mine = fields.mid(set * perSet, perSet);
            if (mine.front().isEmpty()) {
                continue; // the longer set goes on alone
            }
            std::vector<double> read;
            for (qsizetype c = timePlot ? 1 : 0; c < mine.size(); ++c) {
                // The shortest decimals that read back as the value: no more digits.
                const double value = mine[c].toDouble();
                QCOMPARE(QString::number(value, 'g', QLocale::FloatingPointShortest), mine[c]);
                read.push_back(value);
            }
            const auto matches = [&](size_t k) {
                for (size_t c = 0; c < read.size(); ++c) {
                    if (!SameTo1e12(read[c], trace.values[k][c] * factors[c])) {
                        return false;
                    }
                }
                return true;
            };
            // The next step that holds the row's values.
            while (step < trace.times.size() && !matches(step)) {
                ++step;
            }
            QVERIFY2(step < trace.times.size(),
                     qPrintable(QStringLiteral("set %1, row %2: %3").arg(set).arg(rows).arg(line)));
            if (timePlot) {
                const double t = mine.front().toDouble();
                if (first) {
                    t0 = t;
                    trace0 = trace.times[step];
                }
                QVERIFY2(SameTo1e12(t - t0, trace.times[step] - trace0),
                         qPrintable(QStringLiteral("row %1 at %2").arg(rows).arg(t)));
            }
            first = false;
            ++step;
            ++rows;
        }
        // A whole sweep: a heart cycle's worth of samples, no time twice.
        QVERIFY(rows > 100);
    }
}

namespace {

// A column of the plot area in the cursor's colour from its top to its bottom row.
bool HasCursorColumn(const QImage& image, const QRect& area, QRgb cursor) {
    for (int x = area.left(); x <= area.right(); ++x) {
        if (image.pixel(x, area.top() + 1) == cursor &&
            image.pixel(x, area.bottom() - 1) == cursor &&
            image.pixel(x, (area.top() + area.bottom()) / 2) == cursor) {
            return true;
        }
    }
    return false;
}

} // namespace

void GraphWindowTest::savedImagesAreTheFigureAtTheirScaleOnBlackOrWhite() {
    CGrafFrame* frame = OpenPreset(QStringLiteral("Pressures (Wiggers Diagram)"));
    QVERIFY(frame);
    SizeView(frame, 640, 360);
    CGrafView& view = *frame->View();
    RunOneWholeSweep(frame);
    // The live image has its sweep cursor; run on until it is inside the plot.
    const PixelRect& r = frame->Plot().plotRect;
    const QRect liveArea(r.left, r.top, r.right - r.left, r.bottom - r.top);
    m_pDoc->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(HasCursorColumn(view.Image(), liveArea, qRgb(240, 0, 0)), 60000);
    m_pDoc->Pause();
    QCoreApplication::processEvents();
    const double ratio = view.devicePixelRatioF();
    const PixelRect area = PlotRectForClient(view.width(), view.height());
    QTemporaryDir folder;
    struct Row {
        ImageExport options;
        QRgb background;
    };
    for (const Row& row :
         {Row{ImageExport{}, qRgb(0, 0, 0)}, Row{ImageExport{1, true}, qRgb(255, 255, 255)},
          Row{ImageExport{3, false}, qRgb(0, 0, 0)}}) {
        const int scale = row.options.scale;
        const QString png = folder.filePath(
            QStringLiteral("graph-%1-%2.png").arg(scale).arg(row.options.whiteBackground));
        QVERIFY(view.SaveImage(png, row.options));
        const QImage image(png);
        // Twice the screen's pixels unless asked otherwise.
        QCOMPARE(image.size(), view.size() * ratio * scale);
        QCOMPARE(image.pixel(2, 2), row.background);
        const double s = ratio * scale;
        const QRect plot(qRound(area.left * s), qRound(area.top * s),
                         qRound((area.right - area.left) * s),
                         qRound((area.bottom - area.top) * s));
        // The three curves in their colours, and no cursor.
        for (int i = 0; i < 3; ++i) {
            const QRgb color = ToQColor(DefaultCurveColor(i)).rgb();
            QVERIFY2(CountColor(image, color,
                                PixelRect{plot.left(), plot.top(), plot.right(), plot.bottom()}) >
                         20 * scale,
                     qPrintable(QStringLiteral("curve %1 at %2").arg(i).arg(scale)));
        }
        QVERIFY(!HasCursorColumn(image, plot, qRgb(240, 0, 0)));
        // The axes in the foreground's colour, black on white.
        const QRgb ink = row.options.whiteBackground ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        QCOMPARE(image.pixel(plot.left() + plot.width() / 2, plot.bottom() + 1), ink);
    }

    // The drawing: each curve one polyline, every point of it inside the plot's area.
    const QString svg = folder.filePath(QStringLiteral("graph.svg"));
    QVERIFY(view.SaveImage(svg));
    QFile drawing(svg);
    QVERIFY(drawing.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(drawing.readAll());
    QVERIFY(text.trimmed().endsWith(QStringLiteral("</svg>")));
    QVERIFY(text.contains(QStringLiteral("P[mmHg]")));
    QVERIFY(text.contains(QStringLiteral("Left Ventricle"))); // the legend
    const QRegularExpression polyline(QStringLiteral("<polyline[^>]* points=\"([^\"]*)\""));
    int lines = 0;
    for (auto match = polyline.globalMatch(text); match.hasNext();) {
        ++lines;
        const QStringList points =
            match.next().captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY(points.size() > 50);
        for (const QString& point : points) {
            const QStringList xy = point.split(QLatin1Char(','));
            QCOMPARE(xy.size(), 2);
            QVERIFY2(
                xy[0].toDouble() >= area.left - 0.01 && xy[0].toDouble() <= area.right + 0.01 &&
                    xy[1].toDouble() >= area.top - 0.01 && xy[1].toDouble() <= area.bottom + 0.01,
                qPrintable(point));
        }
    }
    QCOMPARE(lines, 3);
}

void GraphWindowTest::aFailedSaveSaysSoAndLeavesTheOldFile_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::newRow("svg") << QStringLiteral("Save Image...") << QStringLiteral("graph.svg");
    QTest::newRow("png") << QStringLiteral("Save Image...") << QStringLiteral("graph.png");
    QTest::newRow("csv") << QStringLiteral("Save Data...") << QStringLiteral("graph.csv");
}

void GraphWindowTest::aFailedSaveSaysSoAndLeavesTheOldFile() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    CGrafFrame* frame = OpenPreset(QStringLiteral("Left Ventricle PV Loop"));
    QVERIFY(frame);
    RunOneWholeSweep(frame);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    const QByteArray old("the file that was there\n");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    // Answers the dialogs with real keys: the options with Enter, the file dialog with the
    // path typed, the message read and closed.
    QStringList messages;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->property("answered").toBool()) {
            return;
        }
        modal->setProperty("answered", true);
        // Keys sent from here, not inside this tick: a dialog they open runs its own loop,
        // in which this timer must tick again.
        const auto press = [](QWidget* target, Qt::Key key) {
            QTimer::singleShot(0, target, [target, key] { QTest::keyClick(target, key); });
        };
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(path);
            press(edit, Qt::Key_Return);
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Asked whether to replace the file: yes.
            if (box->text().contains(QStringLiteral("already exists"))) {
                press(box, Qt::Key_Y);
                return;
            }
            messages << box->text();
        }
        press(modal, Qt::Key_Return);
    });
    answer.start(20);
    // No file may grow beyond a few bytes, as on a full disk.
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 16;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool direct = name.endsWith(QStringLiteral(".csv")) ? frame->View()->SaveData(path)
                                                              : frame->View()->SaveImage(path);
    ChooseFromContextMenu(*frame->View(), command);
    setrlimit(RLIMIT_FSIZE, &before);
    QVERIFY(!direct);
    std::signal(SIGXFSZ, ignored);
    answer.stop();
    {
        QFile was(path);
        QVERIFY(was.open(QIODevice::ReadOnly));
        QCOMPARE(was.readAll(), old);
    }
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.front().contains(QStringLiteral("could not be saved")),
             qPrintable(messages.front()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    // Nothing of the attempt is left beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{name});
    // With room again, the same save replaces it whole.
    QVERIFY(name.endsWith(QStringLiteral(".csv")) ? frame->View()->SaveData(path)
                                                  : frame->View()->SaveImage(path));
    QVERIFY(QFileInfo(path).size() > old.size());
}

// Run at the screen's ratio, and by its own test at QT_SCALE_FACTOR=2.
void GraphWindowTest::backingImageIsAtTheScreensPixelRatio() {
    CGrafFrame* frame = Open(plot_type::V, plot_type::P);
    QVERIFY(frame);
    SizeView(frame, 600, 400);
    CGrafView& view = *frame->View();
    const double ratio = view.devicePixelRatioF();
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2")) {
        QCOMPARE(ratio, 2.0);
    }
    QCOMPARE(view.PixelRatio(), ratio);
    const QImage& image = view.Image();
    QCOMPARE(image.size(), QSize(qRound(600 * ratio), qRound(400 * ratio)));
    QCOMPARE(image.devicePixelRatio(), ratio);
    // The plot's area, where the worker puts its points, in the image's pixels.
    const PixelRect shown = PlotRectForClient(600, 400);
    const PixelRect& r = frame->Plot().plotRect;
    QCOMPARE(r.left, qRound(shown.left * ratio));
    QCOMPARE(r.top, qRound(shown.top * ratio));
    QCOMPARE(r.right, qRound(shown.right * ratio));
    QCOMPARE(r.bottom, qRound(shown.bottom * ratio));
    // The x axis along the area's bottom image row, the y axis left of its first column.
    const QRgb white = qRgb(255, 255, 255);
    const int middle = (r.top + r.bottom) / 2;
    QCOMPARE(image.pixel((r.left + r.right) / 2, r.bottom), white);
    QCOMPARE(image.pixel(r.left - 1, middle), white);
    // None of the axes' ink inside the area, nor of the text.
    QCOMPARE(CountColor(image, white, r), 0);
    if (ratio >= 2) {
        // Text drawn at the image's resolution, not a view pixel blown up: some 2 x 2 block
        // of the tick labels left of the y axis holds pixels that differ.
        bool finer = false;
        for (int y = r.top & ~1; y < r.bottom && !finer; y += 2) {
            for (int x = 0; x + 1 < r.left - 8 && !finer; x += 2) {
                const QRgb p = image.pixel(x, y);
                finer = image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p ||
                        image.pixel(x + 1, y + 1) != p;
            }
        }
        QVERIFY(finer);
    }

    // The pointer gives the values at the same places of the view, whatever the ratio (a
    // mouse position on a scaled screen may come a view pixel off).
    const GraphPlot& plot = frame->Plot();
    const AxisRanges ranges{plot.xMin, plot.xMax, plot.yMin, plot.yMax};
    PlotQuantity v{};
    PlotQuantity p{};
    GetPlotQuantity(plot_type::V, v);
    GetPlotQuantity(plot_type::P, p);
    const double xPixel = (plot.xMax - plot.xMin) * v.factor / (shown.right - shown.left);
    const double yPixel = (plot.yMax - plot.yMin) * p.factor / (shown.bottom - shown.top);
    QSignalSpy values(&view, &CGrafView::PointerValues);
    // Near the view's top left corner: the offscreen screen of a scaled run is small.
    for (const QPoint at :
         {QPoint(shown.left + 3, shown.top + 3), QPoint(shown.left + 150, shown.top + 40),
          QPoint(shown.left + 250, shown.top + 70)}) {
        values.clear();
        QTest::mouseMove(&view, at);
        QTRY_VERIFY2(!values.isEmpty(),
                     qPrintable(QStringLiteral("at %1, %2").arg(at.x()).arg(at.y())));
        const QList<QVariant> got = values.takeLast();
        const double x = PointerValueX(shown, ranges, at.x(), v.factor);
        const double y = PointerValueY(shown, ranges, at.y(), p.factor);
        QVERIFY2(std::fabs(got[0].toDouble() - x) <= 1.01 * xPixel,
                 qPrintable(QStringLiteral("%1 for %2").arg(got[0].toDouble()).arg(x)));
        QVERIFY2(std::fabs(got[1].toDouble() - y) <= 1.01 * yPixel,
                 qPrintable(QStringLiteral("%1 for %2").arg(got[1].toDouble()).arg(y)));
    }
}
