// CColorGridPopup driven by real mouse and key events on the offscreen platform.

#include "QtTestMain.h"

#include "common/ColorRef.h"
#include "graph/CColorGridPopup.h"
#include "graph/ColorGridMessages.h"
#include "graph/ColorGridPositions.h"
#include "graph/ColorTable.h"

#include <QColorDialog>
#include <QHelpEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>

namespace {

// Opens the colour popup from a live owner widget, sends it mouse moves, clicks and keys, and
// checks its hot position, its signals and its end. A fresh owner is made before each test and
// each data row, and destroyed after it. Most tests open a popup through one helper, attach the
// signal spies, then send input, because a spy hears nothing emitted before it exists. Accepting
// or cancelling makes the popup destroy itself, so tests hold it by QPointer and wait for that
// pointer to become null.
constexpr uint32_t kRed = MakeColorRef(255, 0, 0);
constexpr uint32_t kBlue = MakeColorRef(0, 0, 255);
// Positions from 0 to 39 index ColorTable directly and run row by row, eight to a row: 16 is row
// 2, column 0, and 13 is row 1, column 5. Reordering the table means changing these two as well.
constexpr int kRedCell = 16;
constexpr int kBlueCell = 13;

const QString kDefaultText = QStringLiteral("Default color");
const QString kCustomText = QStringLiteral("More Colors...");

// The three notifications an owner receives, in the order they came.
struct Notifications {
    // Build this before sending input. The spies keep their own copies of the signal arguments, so
    // they can still be read after the popup is gone.
    explicit Notifications(CColorGridPopup* popup)
        : preview(popup, &CColorGridPopup::ColorPreview),
          accept(popup, &CColorGridPopup::ColorAccept),
          cancel(popup, &CColorGridPopup::ColorCancel) {}

    static uint32_t Color(const QSignalSpy& spy, int at) {
        // Each record is a signal's argument list with the colour first; the index must be below
        // the spy's count.
        return spy.at(at).at(0).value<uint32_t>();
    }

    QSignalSpy preview;
    QSignalSpy accept;
    QSignalSpy cancel;
};

} // namespace

class CColorGridPopupTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // QtTest pairs a test with its rows by the _data suffix, so the two must be renamed together.
    void openingMarksTheInitialColour_data();
    void openingMarksTheInitialColour();
    void hoveringBlueThenEnterAcceptsBlue();
    void escapeAfterHoveringCancelsWithInitialColour();
    void arrowKeysMove_data();
    void arrowKeysMove();
    void clickOutsideCancels();
    void releaseWithoutPressChangesNothing();
    void defaultBoxReportsItsColour();
    void customBoxOpensColourDialog_data();
    void customBoxOpensColourDialog();
    void keepsOnScreen();
    void cellsShowTheirNames();

private:
    CColorGridPopup* Open(uint32_t initial, const QString& defaultText = kDefaultText,
                          const QString& customText = kCustomText);
    void Hover(CColorGridPopup* popup, const QPoint& point);

    // Passed to popups as a raw pointer, so it has to stay alive while a popup is open.
    std::unique_ptr<QWidget> m_pOwner;
};

void CColorGridPopupTest::init() {
    m_pOwner = std::make_unique<QWidget>();
    m_pOwner->setGeometry(100, 100, 300, 200);
    m_pOwner->show();
    // A window is shown asynchronously; global positions are taken from the owner only once it is
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_pOwner.get()));
}

void CColorGridPopupTest::cleanup() {
    m_pOwner.reset();
}

CColorGridPopup* CColorGridPopupTest::Open(uint32_t initial, const QString& defaultText,
                                           const QString& customText) {
    // Below the owner's top left corner, as the curve list opens it below a row.
    auto* popup = new CColorGridPopup(m_pOwner->mapToGlobal(QPoint(20, 40)), initial,
                                      m_pOwner.get(), defaultText, customText);
    return popup;
}

void CColorGridPopupTest::Hover(CColorGridPopup* popup, const QPoint& point) {
    // From off the popup, so that the pointer really moves onto the point.
    QTest::mouseMove(popup, QPoint(-50, -50));
    QTest::mouseMove(popup, point);
    // Waits for any hot position, not a particular one, so callers check which one it is. A failed
    // check returns from this helper only, and the calling test carries on.
    QTRY_COMPARE(popup->GetHotPosition() != kNoPosition, true);
}

void CColorGridPopupTest::openingMarksTheInitialColour_data() {
    QTest::addColumn<uint32_t>("initial");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QString>("customText");
    QTest::addColumn<int>("chosen");
    QTest::newRow("red") << kRed << kDefaultText << kCustomText << kRedCell;
    QTest::newRow("not in the table, custom box")
        << MakeColorRef(1, 2, 3) << kDefaultText << kCustomText << kCustomBoxPosition;
    // Without box texts there are no boxes, so an unknown colour has nowhere to be marked.
    QTest::newRow("not in the table, no box")
        << MakeColorRef(1, 2, 3) << QString() << QString() << kNoPosition;
    QTest::newRow("default colour")
        << kDefaultBoxColor << kDefaultText << kCustomText << kDefaultBoxPosition;
    // With no default box, the default colour is treated like one missing from the table and falls
    // to the custom box.
    QTest::newRow("default colour, no default box")
        << kDefaultBoxColor << QString() << kCustomText << kCustomBoxPosition;
}

void CColorGridPopupTest::openingMarksTheInitialColour() {
    QFETCH(uint32_t, initial);
    QFETCH(QString, defaultText);
    QFETCH(QString, customText);
    QFETCH(int, chosen);
    QPointer<CColorGridPopup> popup = Open(initial, defaultText, customText);
    QVERIFY(QTest::qWaitForWindowExposed(popup.data()));
    QCOMPARE(popup->GetChosenPosition(), chosen);
    QCOMPARE(popup->GetHotPosition(), kNoPosition);
    if (chosen == kRedCell) {
        // The chosen cell is lighter than the others around its swatch, and sunken.
        const QImage image = popup->grab().toImage();
        const QRect red = popup->GetCellRect(kRedCell);
        const QRect other = popup->GetCellRect(kRedCell + 1);
        // Steps inward from a cell's corner, past the edge line but not yet onto the swatch, where
        // the cell's own background shows.
        const QPoint inFrame(popup->GetMargin(), popup->GetMargin());
        const QPalette& colors = popup->palette();
        QCOMPARE(image.pixel(red.topLeft() + inFrame), colors.color(QPalette::Light).rgb());
        QCOMPARE(image.pixel(red.topLeft()), colors.color(QPalette::Dark).rgb());
        QCOMPARE(image.pixel(other.topLeft() + inFrame), colors.color(QPalette::Button).rgb());
        QCOMPARE(image.pixel(red.center()), qRgb(255, 0, 0));
        // Hovering a cell, for the picture.
        Hover(popup, popup->GetCellRect(kBlueCell).center());
        SaveScreenshot(*popup, QStringLiteral("color_grid_popup"));
    }
    popup->close();
}

void CColorGridPopupTest::hoveringBlueThenEnterAcceptsBlue() {
    QPointer<CColorGridPopup> popup = Open(kRed);
    Notifications heard(popup);
    Hover(popup, popup->GetCellRect(kBlueCell).center());
    QCOMPARE(popup->GetHotPosition(), kBlueCell);
    // Hover first moves the pointer off the popup; that move must not add a preview, so the count
    // is exactly one.
    QCOMPARE(heard.preview.count(), 1);
    QCOMPARE(Notifications::Color(heard.preview, 0), kBlue);
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(heard.accept.count(), 1);
    QCOMPARE(Notifications::Color(heard.accept, 0), kBlue);
    QCOMPARE(heard.cancel.count(), 0);
    // The popup is not necessarily gone when the key press returns; the polling runs the event
    // loop until it is destroyed.
    QTRY_VERIFY(popup.isNull());
}

void CColorGridPopupTest::escapeAfterHoveringCancelsWithInitialColour() {
    QPointer<CColorGridPopup> popup = Open(kRed);
    Notifications heard(popup);
    for (int cell : {3, 20, 39}) {
        QTest::mouseMove(popup, popup->GetCellRect(cell).center());
        // Each cell has to become hot before the next move, otherwise moves could merge and fewer
        // than three previews would arrive.
        QTRY_COMPARE(popup->GetHotPosition(), cell);
    }
    QCOMPARE(heard.preview.count(), 3);
    QCOMPARE(Notifications::Color(heard.preview, 2), ColorTable[39].color);
    QTest::keyClick(popup, Qt::Key_Escape);
    QCOMPARE(heard.cancel.count(), 1);
    QCOMPARE(Notifications::Color(heard.cancel, 0), kRed);
    QCOMPARE(heard.accept.count(), 0);
    QTRY_VERIFY(popup.isNull());
}

// Each letter is one arrow key, and the last column is the position after all of them. With boxes,
// the positions form a ring: default box, cells 0 to 39, custom box, then the default box again.
void CColorGridPopupTest::arrowKeysMove_data() {
    QTest::addColumn<bool>("boxes");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("hot");
    // From no hot position, Down and Right reach a box first.
    QTest::newRow("Down from nowhere") << true << "D" << kCustomBoxPosition;
    QTest::newRow("Right from nowhere, no boxes") << false << "R" << 0;
    QTest::newRow("Up from nowhere") << true << "U" << kDefaultBoxPosition;
    QTest::newRow("Down on the custom box") << true << "DD" << kDefaultBoxPosition;
    QTest::newRow("Up on the default box") << true << "DDU" << kCustomBoxPosition;
    QTest::newRow("Down on the default box") << true << "DDD" << 0;
    QTest::newRow("Up on the custom box") << true << "DU" << 39;
    // Down goes to the custom box, Up to cell 39, and Right on to the custom box again.
    QTest::newRow("Right on cell 39") << true << "DUR" << kCustomBoxPosition;
    // Right starts at 0, Left wraps to 39, and Right wraps back to 0.
    QTest::newRow("Right on cell 39, no boxes") << false << "RLR" << 0;
    QTest::newRow("Left on cell 0, no boxes") << false << "RL" << 39;
    QTest::newRow("Left on cell 0") << true << "DDDL" << kDefaultBoxPosition;
    // The seven presses visit the custom box, the default box, then cells 0, 8, 16, 24 and 32.
    QTest::newRow("Down through the rows") << true << "DDDDDDD" << 32;
    QTest::newRow("Down on the last row") << true << "DDDDDDDD" << kCustomBoxPosition;
    QTest::newRow("Up on row 1") << true << "DDDDU" << 0;
    // Four presses of Down reach cell 8; Left then goes by index to 7, the end of the row above,
    // instead of wrapping within the row.
    QTest::newRow("Left on column 0 of row 1") << true << "DDDDL" << 7;
    QTest::newRow("Right at the end of a row") << true << "DDDDLR" << 8;
}

void CColorGridPopupTest::arrowKeysMove() {
    QFETCH(bool, boxes);
    QFETCH(QString, keys);
    QFETCH(int, hot);
    QPointer<CColorGridPopup> popup = boxes ? Open(kRed) : Open(kRed, QString(), QString());
    Notifications heard(popup);
    for (QChar key : keys) {
        const Qt::Key qtKey = key == 'U'   ? Qt::Key_Up
                              : key == 'D' ? Qt::Key_Down
                              : key == 'L' ? Qt::Key_Left
                                           : Qt::Key_Right;
        QTest::keyClick(popup, qtKey);
    }
    QCOMPARE(popup->GetHotPosition(), hot);
    // Every move is previewed, also one that stays where it was.
    QCOMPARE(heard.preview.count(), keys.size());
    popup->close();
}

void CColorGridPopupTest::clickOutsideCancels() {
    QPointer<CColorGridPopup> popup = Open(kRed);
    Notifications heard(popup);
    Hover(popup, popup->GetCellRect(kBlueCell).center());
    // The popup has the mouse: a click anywhere else reaches it with a point outside.
    const QPoint outside(-30, popup->height() / 2);
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, outside);
    QCOMPARE(heard.cancel.count(), 1);
    // Blue was previewed last, yet cancelling reports the opening colour, so an owner that showed
    // the preview can put the old one back.
    QCOMPARE(Notifications::Color(heard.cancel, 0), kRed);
    QCOMPARE(heard.accept.count(), 0);
    QTRY_VERIFY(popup.isNull());
}

void CColorGridPopupTest::releaseWithoutPressChangesNothing() {
    QPointer<CColorGridPopup> popup = Open(kRed);
    Notifications heard(popup);
    // A release counts only after a press on the popup; alone it neither accepts nor cancels.
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, popup->GetCellRect(2).center());
    QCOMPARE(heard.accept.count() + heard.cancel.count(), 0);
    QVERIFY(popup->isVisible());
    // A full click inside accepts what is chosen; nothing hovered leaves the initial colour.
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->GetCellRect(2).center());
    QCOMPARE(heard.accept.count(), 1);
    QCOMPARE(Notifications::Color(heard.accept, 0), kRed);
    QTRY_VERIFY(popup.isNull());
}

void CColorGridPopupTest::defaultBoxReportsItsColour() {
    QPointer<CColorGridPopup> popup = Open(kRed);
    Notifications heard(popup);
    const QPoint inBox = popup->GetDefaultBoxRect().center();
    Hover(popup, inBox);
    QCOMPARE(popup->GetHotPosition(), kDefaultBoxPosition);
    QCOMPARE(Notifications::Color(heard.preview, 0), kDefaultBoxColor);
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, inBox);
    QCOMPARE(heard.accept.count(), 1);
    QCOMPARE(Notifications::Color(heard.accept, 0), kDefaultBoxColor);
    QTRY_VERIFY(popup.isNull());
}

void CColorGridPopupTest::customBoxOpensColourDialog_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void CColorGridPopupTest::customBoxOpensColourDialog() {
    QFETCH(bool, ok);
    QPointer<CColorGridPopup> popup = Open(kRed);
    Notifications heard(popup);
    Hover(popup, popup->GetCustomBoxRect().center());
    QCOMPARE(popup->GetHotPosition(), kCustomBoxPosition);
    // The custom box has no colour of its own before the dialog is answered, so hovering it
    // previews the opening colour.
    QCOMPARE(Notifications::Color(heard.preview, 0), kRed);

    QColor offered;
    // The dialog runs modally; answer it from inside its event loop as a user would.
    QTimer::singleShot(0, this, [&offered, ok] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Read before the colour is changed, to learn what the dialog started with. If no dialog
        // is found, this stays an invalid colour and the comparison with red fails.
        offered = dialog->currentColor();
        dialog->setCurrentColor(QColor(10, 20, 30));
        QTest::keyClick(dialog, ok ? Qt::Key_Return : Qt::Key_Escape);
    });
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(offered, QColor(255, 0, 0));
    QCOMPARE(heard.accept.count(), ok ? 1 : 0);
    QCOMPARE(heard.cancel.count(), ok ? 0 : 1);
    const QSignalSpy& ending = ok ? heard.accept : heard.cancel;
    // Escape in the dialog discards the colour already set there and cancels the whole popup with
    // red.
    QCOMPARE(Notifications::Color(ending, 0), ok ? MakeColorRef(10, 20, 30) : kRed);
    QTRY_VERIFY(popup.isNull());
}

void CColorGridPopupTest::keepsOnScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // An owner at the bottom edge: the popup opened at its bottom goes above it.
    m_pOwner->setGeometry(200, screen.bottom() + 1 - 60, 300, 60);
    QTRY_COMPARE(m_pOwner->geometry().bottom(), screen.bottom());
    QPointer<CColorGridPopup> below = new CColorGridPopup(
        QPoint(200, screen.bottom() + 1), kRed, m_pOwner.get(), kDefaultText, kCustomText);
    // The popup ends right where the owner begins, without gap or overlap: in that example its
    // last row is 739.
    QCOMPARE(below->geometry().bottom() + 1, m_pOwner->geometry().top());
    QCOMPARE(below->geometry().left(), 200);
    below->close();

    // Past the right edge it moves left; past the left edge to 0.
    QPointer<CColorGridPopup> right =
        new CColorGridPopup(QPoint(screen.right() - 10, 50), kRed, m_pOwner.get());
    // Opened 10 pixels before the edge, it is shifted just far enough for its last column to be
    // the screen's last.
    QCOMPARE(right->geometry().right(), screen.right());
    right->close();
    QPointer<CColorGridPopup> left = new CColorGridPopup(QPoint(-40, 50), kRed, m_pOwner.get());
    QCOMPARE(left->geometry().left(), screen.left());
    left->close();
}

void CColorGridPopupTest::cellsShowTheirNames() {
    QPointer<CColorGridPopup> popup = Open(kRed);
    QVERIFY(QTest::qWaitForWindowExposed(popup.data()));
    for (int cell : {kRedCell, 35}) {
        const QPoint point = popup->GetCellRect(cell).center();
        QHelpEvent help(QEvent::ToolTip, point, popup->mapToGlobal(point));
        // Sent directly, so the test need not wait for the hover delay; sendEvent does not take
        // ownership, so the event can live on the stack.
        QApplication::sendEvent(popup, &help);
        QTRY_COMPARE(QToolTip::text(), QString::fromLatin1(ColorTable[cell].name));
    }
    // The tip still shows cell 35, the last one asked for; the trailing blank belongs to the name
    // in the table and is shown unchanged.
    QCOMPARE(QToolTip::text(), QStringLiteral("Pale green "));
    popup->close();
}

QUORVAN_QT_TEST_MAIN(CColorGridPopupTest)
#include "CColorGridPopupTest.moc"
