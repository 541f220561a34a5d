// CTreeListCtrl driven by real mouse and key events on the offscreen platform.

#include "QtTestMain.h"

#include "panels/CInPlaceCombo.h"
#include "panels/CInPlaceEdit.h"
#include "panels/CTreeListCtrl.h"
#include "panels/ShortenText.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// Tests a tree list widget by sending it mouse and key events and then reading back its rows,
// selection, open editor and painted pixels. The helpers build one fixed tree and turn a row and
// column into a point in the viewport, so the tests speak in rows instead of coordinates. A
// subclass of the list counts the calls that reach its overridable operations, which shows whether
// an edit or an icon click got through. A new list is built before each test, and since opening or
// closing a group renumbers the rows below it, the order of clicks inside a test decides what a
// row number means.
constexpr int kUnit = 16;

// Small icons like the info bar's strip: a group, a value, a heart.
std::vector<QPixmap> MakeIcons() {
    // The order matters: the position here is the image number that BuildTree hands to Item, so 0
    // is the blue icon, 1 the green and 2 the red.
    const QColor colours[] = {QColor(64, 112, 192), QColor(48, 160, 80), QColor(200, 48, 48)};
    std::vector<QPixmap> icons;
    for (const QColor& colour : colours) {
        QPixmap icon(kUnit, kUnit);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(colour.darker(140));
        painter.setBrush(colour);
        // The half-pixel offsets put the one-pixel outline on whole pixels. The shape runs from
        // 2.5 to 13.5 and leaves a transparent rim inside the 16-pixel icon.
        painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 3, 3);
        icons.push_back(icon);
    }
    return icons;
}

// Builds a detached item whose ownership passes to the list on insertion. The label is read-only
// whatever valueKind says. With an empty value, column 1 gets neither a text nor a kind, and
// valueKind is ignored.
std::unique_ptr<CTreeListItem> Item(const QString& label, int code, int image,
                                    const QString& value = QString(),
                                    int valueKind = CELL_READONLY) {
    auto item = std::make_unique<CTreeListItem>(label, code);
    item->SetImage(image);
    item->SetCellKind(0, CELL_READONLY);
    if (!value.isEmpty()) {
        item->SetText(1, value);
        item->SetCellKind(1, valueKind);
    }
    return item;
}

// A list as the program's lists use it: record icons, the orange focus cell, and a record of
// what reached the operations.
class CTestTreeList : public CTreeListCtrl {
public:
    // The icons are made in the initializer list because the body hands the list a pointer to that
    // vector. The two columns take 200 + 130 = 330 of the 360 pixels, which leaves some room at
    // the right for the frame.
    CTestTreeList() : m_icons(MakeIcons()) {
        SetIndent(kUnit, kUnit);
        SetImageList(&m_icons);
        SetGridLines(true);
        InsertColumn(0, QStringLiteral("Name"), Qt::AlignLeft, 200);
        InsertColumn(1, QStringLiteral("Value"), Qt::AlignRight, 130);
        resize(360, 300);
    }

    // Dropping is not wired to the mouse in any list; its default is reached only from code.
    void Drop(CTreeListNode& dragged, CTreeListNode& target) { OnDrop(dragged, target); }

    // Counts finished edits that were reported. Tests expect 0 here after a cancelled edit, so it
    // tells "nothing reported" apart from "reported with the same text".
    int m_nEndEdits = 0;
    // Means something only once m_nEndEdits is above 0; until then it holds a default result.
    TreeListEditResult m_lastResult;
    int m_nImageClicks = 0;
    // Answer given to the list when the Delete key asks for permission; true makes CanDeleteByKey
    // refuse for any row.
    bool m_bRefuseDelete = false;

protected:
    int GetItemImage(const CTreeListNode& node) const override { return node.GetItem().GetImage(); }
    QColor GetFocusCellColor() const override { return QColor(192, 128, 0); }
    // Records first and then passes the result on to the base class, so a test can check the
    // report as well as its effect on the cell.
    void OnEndEdit(CTreeListNode& node, const TreeListEditResult& result) override {
        ++m_nEndEdits;
        m_lastResult = result;
        CTreeListCtrl::OnEndEdit(node, result);
    }
    void OnImageClick(CTreeListNode& /*node*/, const QPoint& /*point*/) override {
        ++m_nImageClicks;
    }
    bool CanDeleteByKey(CTreeListNode& /*node*/, int /*row*/) override { return !m_bRefuseDelete; }

private:
    std::vector<QPixmap> m_icons;
};

// Rows when nothing is expanded:
//   0 Initial Volumes            (children: Right Atrium, Right Ventricle, Left Atrium)
//   1 Hemodynamical Parameters   (children: BSA [m2], Left Ventricle (children: SV, EF))
//   2 Pump                       (no children; value a choice "On"/"Off")
void BuildTree(CTestTreeList& list) {
    // The returned node is the parent handle for the children below. Codes such as 1000 or 1407
    // are what the tests pass to FindItemByCode, which also finds nodes in collapsed groups.
    CTreeListNode* volumes = list.InsertRoot(
        Item(QStringLiteral("Initial Volumes"), 0, 0, QStringLiteral("5.20 liters")));
    list.InsertChild(volumes, Item(QStringLiteral("Right Atrium"), 1000, 1,
                                   QStringLiteral("0.0550 ... [1.05%]"), CELL_TEXT));
    list.InsertChild(volumes, Item(QStringLiteral("Right Ventricle"), 1001, 1,
                                   QStringLiteral("0.1100 ... [2.11%]"), CELL_TEXT));
    list.InsertChild(volumes, Item(QStringLiteral("Left Atrium"), 1006, 1,
                                   QStringLiteral("0.0550 ... [1.05%]"), CELL_TEXT));
    CTreeListNode* indices =
        list.InsertRoot(Item(QStringLiteral("Hemodynamical Parameters"), 1, 0));
    list.InsertChild(indices, Item(QStringLiteral("BSA [m2]"), 1010, 1, QStringLiteral("1.9")));
    CTreeListNode* lv = list.InsertChild(indices, Item(QStringLiteral("Left Ventricle"), 107, 2));
    list.InsertChild(lv,
                     Item(QStringLiteral("Stroke Volume [ml]"), 1007, 1, QStringLiteral("70.2")));
    list.InsertChild(
        lv, Item(QStringLiteral("Ejection Fraction [%]"), 1407, 1, QStringLiteral("58.5")));
    auto pump = Item(QStringLiteral("Pump"), 2, 2, QStringLiteral("Off"), CELL_CHOICE);
    // The choices must be set before the item is moved into the list, since the pointer is empty
    // afterwards. Their order gives the reported position: "On" is 0, "Off" is 1.
    pump->SetChoices(1, {QStringLiteral("On"), QStringLiteral("Off")});
    list.InsertRoot(std::move(pump));
}

// Collects the visible rows from top to bottom; children of a collapsed node have no row and do
// not appear. Comparing the whole list checks count, order and content at once.
QStringList Labels(const CTreeListCtrl& list) {
    QStringList labels;
    for (int row = 0; row < list.GetRowCount(); ++row) {
        labels << list.GetItemText(row, 0);
    }
    return labels;
}

// The result is in viewport coordinates, which is why the mouse helpers send their events to the
// viewport and not to the list itself.
QPoint CellPoint(const CTreeListCtrl& list, int row, int column) {
    return list.visualRect(list.model()->index(row, column)).center();
}

// Centre of a row's expand box: on its level's tree line, at the icon's vertical middle.
QPoint BoxPoint(const CTreeListCtrl& list, int row) {
    // Rows are flat in the model whatever their depth, so the indentation comes from the node's
    // level. Roots have level 1: their box centre lies at 16 - 8 = 8 pixels from the cell's left
    // edge, that of a level 2 row at 32 - 8 = 24.
    const QRect cell = list.visualRect(list.model()->index(row, 0));
    const int level = list.GetNodeAt(row)->GetLevel();
    const int y = cell.top() + (list.GetRowHeight() - kUnit) / 2 + kUnit / 2;
    return QPoint(cell.left() + level * kUnit - kUnit / 2, y);
}

QPoint IconPoint(const CTreeListCtrl& list, int row) {
    // One unit to the right of the box, so for a root at 8 + 16 = 24 pixels, the middle of the
    // icon that fills pixels 16 to 31.
    return BoxPoint(list, row) + QPoint(kUnit / 2 + kUnit / 2, 0);
}

void Click(CTreeListCtrl& list, const QPoint& point) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

// What the platform delivers for a double click: press, release, double click, release.
void DoubleClick(CTreeListCtrl& list, const QPoint& point) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

// Renders the viewport with its child widgets into an image, so an open editor would be in the
// picture too. The point is used directly as an image pixel, which fits a device pixel ratio of 1.
QColor PixelAt(CTreeListCtrl& list, const QPoint& point) {
    return list.viewport()->grab().toImage().pixelColor(point);
}

} // namespace

// Qt Test finds the private slots by name and runs them one by one, with init and cleanup around
// each. A slot ending in _data fills the table for the slot of the same name, which then runs once
// per table row, again with a fresh list.
class CTreeListCtrlTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newTreeShowsOnlyRootsWithPlusBoxes();
    void expandingAgainShowsChildrenCollapsed();
    void doubleClickTogglesAndIconColumnCallsOnImageClick();
    void singleClickOpensEditorOfEditableCellOnly();
    void endingAnEdit_data();
    void endingAnEdit();
    void enterOpensTextEditorOnEditableCellOnly_data();
    void enterOpensTextEditorOnEditableCellOnly();
    void choiceCellReportsChosenEntryAndPosition();
    void escapeInDropDownReportsNothing();
    void typingWideTextWidensEditorUpToListEdge();
    void editorKeepsItsKeysFromShortcuts();
    void editOfARowThatIsGoneChangesNothing();
    void deleteKeySelects_data();
    void deleteKeySelects();
    void arrowsMoveFocusColumnAndKeypadExpands();
    void longLabelEndsInDotsAndComesBackWhenWidened();
    void focusCellAndSwatchColours();
    void walkingASubtree();
    void insertingUnderExpandedParentCollapsesIt();
    void droppingMovesTheSubtree();

private:
    // Lives from init to cleanup, so expansion, column widths and counters changed by one test do
    // not reach the next.
    std::unique_ptr<CTestTreeList> m_pList;
};

void CTreeListCtrlTest::init() {
    m_pList = std::make_unique<CTestTreeList>();
    BuildTree(*m_pList);
    m_pList->show();
    // Keyboard focus needs an active window, so the list asks for focus only after the window is
    // active, and the check then waits for it to arrive.
    QVERIFY(QTest::qWaitForWindowActive(m_pList.get()));
    m_pList->setFocus();
    QTRY_VERIFY(m_pList->hasFocus());
}

void CTreeListCtrlTest::cleanup() {
    m_pList.reset();
}

void CTreeListCtrlTest::newTreeShowsOnlyRootsWithPlusBoxes() {
    CTestTreeList& list = *m_pList;
    QCOMPARE(Labels(list), (QStringList{"Initial Volumes", "Hemodynamical Parameters", "Pump"}));
    QVERIFY(list.GetNodeAt(0)->IsCollapsed());
    QVERIFY(list.GetNodeAt(1)->IsCollapsed());
    // A node without children does not count as collapsed, although nothing is expanded yet.
    QVERIFY(!list.GetNodeAt(2)->IsCollapsed());
    // The box centre carries the plus sign; a row without children has no box there.
    QCOMPARE(PixelAt(list, BoxPoint(list, 0)), QColor(Qt::black));
    // Two pixels above the centre lies the upright stroke, which a plus has and a minus lacks. The
    // centre alone is black in either sign and could not tell them apart.
    QCOMPARE(PixelAt(list, BoxPoint(list, 0) + QPoint(0, -2)), QColor(Qt::black));
    QCOMPARE(PixelAt(list, BoxPoint(list, 2)), list.palette().color(QPalette::Base));
    QCOMPARE(list.GetSelectedRow(), -1);
}

void CTreeListCtrlTest::expandingAgainShowsChildrenCollapsed() {
    CTestTreeList& list = *m_pList;
    Click(list, BoxPoint(list, 1));
    QCOMPARE(Labels(list), (QStringList{"Initial Volumes", "Hemodynamical Parameters", "BSA [m2]",
                                        "Left Ventricle", "Pump"}));
    // Clicking a box toggles the row without selecting it; the box shows a minus now.
    QCOMPARE(list.GetSelectedRow(), -1);
    QCOMPARE(PixelAt(list, BoxPoint(list, 1) + QPoint(0, -2)), QColor(Qt::white));
    // Row 3 is now "Left Ventricle"; its two children bring the count from 5 to 7 and land in rows
    // 4 and 5.
    Click(list, BoxPoint(list, 3));
    QCOMPARE(list.GetRowCount(), 7);
    QCOMPARE(list.GetItemText(5, 0), QStringLiteral("Ejection Fraction [%]"));

    Click(list, BoxPoint(list, 1));
    QCOMPARE(Labels(list), (QStringList{"Initial Volumes", "Hemodynamical Parameters", "Pump"}));
    Click(list, BoxPoint(list, 1));
    QCOMPARE(Labels(list), (QStringList{"Initial Volumes", "Hemodynamical Parameters", "BSA [m2]",
                                        "Left Ventricle", "Pump"}));
    // Closing the outer group also closed the inner one. Stroke Volume (1007) is still found in
    // the tree, but has no row, which RowOf reports as -1.
    QVERIFY(list.GetNodeAt(3)->IsCollapsed());
    QCOMPARE(list.RowOf(list.FindItemByCode(1007)), -1);
}

void CTreeListCtrlTest::doubleClickTogglesAndIconColumnCallsOnImageClick() {
    CTestTreeList& list = *m_pList;
    // On the label: the first click selects, the double click expands the selected row.
    DoubleClick(list, CellPoint(list, 0, 0) + QPoint(40, 0));
    QCOMPARE(list.GetSelectedRow(), 0);
    QCOMPARE(list.GetRowCount(), 6);
    QCOMPARE(list.m_nImageClicks, 0);

    // On the icon of the selected row: the subclass hears of it and nothing toggles.
    DoubleClick(list, IconPoint(list, 0));
    // The helper sends a click as well as a double click, yet the operation is called once for the
    // pair.
    QCOMPARE(list.m_nImageClicks, 1);
    QCOMPARE(list.GetRowCount(), 6);

    // On an expand box it toggles at the click and again at the double click.
    DoubleClick(list, BoxPoint(list, 0));
    QCOMPARE(list.GetRowCount(), 6);
    DoubleClick(list, CellPoint(list, 0, 0) + QPoint(40, 0));
    QCOMPARE(list.GetRowCount(), 3);
}

void CTreeListCtrlTest::singleClickOpensEditorOfEditableCellOnly() {
    CTestTreeList& list = *m_pList;
    Click(list, BoxPoint(list, 0));
    // Row 1 is "Right Atrium", whose label is read-only, so the click selects the row and opens
    // nothing. Its neighbour in column 1 is a text cell.
    Click(list, CellPoint(list, 1, 0));
    QCOMPARE(list.GetSelectedRow(), 1);
    QVERIFY(!list.GetEditor());

    // The row was not selected before: one click selects it, moves the focus column and opens the
    // editor.
    Click(list, CellPoint(list, 2, 1));
    QCOMPARE(list.GetSelectedRow(), 2);
    QCOMPARE(list.GetFocusColumn(), 1);
    auto* edit = qobject_cast<CInPlaceEdit*>(list.GetEditor());
    QVERIFY(edit);
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("0.1100 ... [2.11%]"));
    QCOMPARE(edit->cursorPosition(), 0);
    QVERIFY(!edit->hasSelectedText());
    // The editor takes over the alignment of its column. The mask drops the vertical flags, which
    // are of no interest here.
    QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // It covers the cell, which starts at the list's client area edge or inside it.
    const QRect cell = list.visualRect(list.model()->index(2, 1));
    QCOMPARE(edit->geometry().left(), cell.left());
    QCOMPARE(edit->geometry().top(), cell.top());
    SaveScreenshot(list, QStringLiteral("tree_list_editing"));
}

void CTreeListCtrlTest::endingAnEdit_data() {
    // The text picks the branch in the test; a value other than "Enter", "Escape" or "click" is
    // handled as scrolling.
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("commits");
    QTest::newRow("Enter") << "Enter" << true;
    QTest::newRow("Escape") << "Escape" << false;
    QTest::newRow("click on another row") << "click" << true;
    QTest::newRow("scrolling the list") << "scroll" << true;
}

void CTreeListCtrlTest::endingAnEdit() {
    QFETCH(QString, ending);
    QFETCH(bool, commits);
    CTestTreeList& list = *m_pList;
    // Opening both groups gives 3 + 3 + 2 = 8 rows, too many for this height, so there is a scroll
    // bar to click on.
    list.resize(360, 120);
    Click(list, BoxPoint(list, 0));
    Click(list, BoxPoint(list, 4));
    QVERIFY(list.verticalScrollBar()->maximum() > 0);
    CTreeListNode* ra = list.FindItemByCode(1000);
    Click(list, CellPoint(list, 1, 1));
    auto* edit = qobject_cast<CInPlaceEdit*>(list.GetEditor());
    QVERIFY(edit);
    QTRY_VERIFY(edit->hasFocus());
    // The editor opens with the cursor at 0 and nothing selected, so without this the digits would
    // be put in front of the old text instead of replacing it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("0.0600"));

    if (ending == "Enter") {
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (ending == "Escape") {
        QTest::keyClick(edit, Qt::Key_Escape);
    } else if (ending == "click") {
        // Column 0 is read-only, so this click opens no second editor, and the wait for GetEditor
        // to become null can succeed.
        Click(list, CellPoint(list, 2, 0));
    } else {
        QScrollBar* bar = list.verticalScrollBar();
        // With the list at the top, a click three quarters down the bar pages forward. The check
        // below makes sure that the list did scroll, or the case would prove nothing.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          QPoint(bar->width() / 2, bar->height() * 3 / 4));
        QVERIFY(bar->value() > 0);
    }
    QTRY_VERIFY(!list.GetEditor());
    QVERIFY(list.hasFocus());
    const QString expected =
        commits ? QStringLiteral("0.0600") : QStringLiteral("0.0550 ... [1.05%]");
    QCOMPARE(ra->GetItem().GetText(1), expected);
    // The stored text and the text shown in the row must agree. The row is looked up from the
    // node, so the check does not depend on a fixed row number.
    QCOMPARE(list.GetItemText(list.RowOf(ra), 1), expected);
    QCOMPARE(list.m_nEndEdits, commits ? 1 : 0);
    if (commits) {
        // The report names the edited cell, also when the edit was ended by a click on row 2.
        QCOMPARE(list.m_lastResult.row, 1);
        QCOMPARE(list.m_lastResult.column, 1);
    }
}

void CTreeListCtrlTest::enterOpensTextEditorOnEditableCellOnly_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("opens");
    // The row numbers count with both groups open: 1 is "Right Atrium", 5 is "BSA [m2]" and 7 is
    // "Pump".
    QTest::newRow("read-only label") << 1 << 0 << false;
    QTest::newRow("read-only value") << 5 << 1 << false;
    QTest::newRow("text value") << 1 << 1 << true;
    QTest::newRow("choice value") << 7 << 1 << true;
}

void CTreeListCtrlTest::enterOpensTextEditorOnEditableCellOnly() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, opens);
    CTestTreeList& list = *m_pList;
    Click(list, BoxPoint(list, 0));
    Click(list, BoxPoint(list, 4));
    // Select with the keyboard: Down from the first row, then Right to the value column.
    Click(list, CellPoint(list, 0, 0) + QPoint(40, 0));
    for (int i = 0; i < row; ++i) {
        QTest::keyClick(&list, Qt::Key_Down);
    }
    for (int i = 0; i < column; ++i) {
        QTest::keyClick(&list, Qt::Key_Right);
    }
    QCOMPARE(list.GetSelectedRow(), row);
    QCOMPARE(list.GetFocusColumn(), column);
    QVERIFY(!list.GetEditor());
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(list.GetEditor() != nullptr, opens);
    if (opens) {
        // A text editor also on a choice cell.
        QVERIFY(qobject_cast<CInPlaceEdit*>(list.GetEditor()));
    }
}

void CTreeListCtrlTest::choiceCellReportsChosenEntryAndPosition() {
    CTestTreeList& list = *m_pList;
    Click(list, CellPoint(list, 2, 1));
    // The combo goes away when the choice is made; the guarded pointer then turns null instead of
    // dangling.
    QPointer<CInPlaceCombo> combo = qobject_cast<CInPlaceCombo*>(list.GetEditor());
    QVERIFY(combo);
    QTRY_VERIFY(combo->view()->isVisible());
    // The entry the cell's text begins with is selected.
    QCOMPARE(combo->currentText(), QStringLiteral("Off"));
    SaveScreenshot(*combo->view()->window(), QStringLiteral("tree_list_choice_drop_down"));
    // The keys go to the drop-down's view. The current entry is "Off" at position 1, so one step
    // up reaches "On" at position 0.
    QTest::keyClick(combo->view(), Qt::Key_Up);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QTRY_VERIFY(!list.GetEditor());
    // Asks for the focus widget within the window, because hasFocus would also need the window to
    // be active, and the drop-down's window may have taken that.
    QTRY_COMPARE(list.window()->focusWidget(), &list);
    QCOMPARE(list.m_nEndEdits, 1);
    // The text is optional; a missing one becomes an empty string and fails the comparison instead
    // of being read without a value.
    QCOMPARE(list.m_lastResult.text.value_or(QString()), QStringLiteral("On"));
    QCOMPARE(list.m_lastResult.choice, 0);
    QCOMPARE(list.GetItemText(2, 1), QStringLiteral("On"));
    // The selected row shows the drop-down button of its choice cell.
    SaveScreenshot(list, QStringLiteral("tree_list_choice"));
}

void CTreeListCtrlTest::escapeInDropDownReportsNothing() {
    CTestTreeList& list = *m_pList;
    Click(list, CellPoint(list, 2, 1));
    QPointer<CInPlaceCombo> combo = qobject_cast<CInPlaceCombo*>(list.GetEditor());
    QVERIFY(combo);
    QTRY_VERIFY(combo->view()->isVisible());
    // Moves to "On" before cancelling, so that an entry wrongly taken over would show up in the
    // cell.
    QTest::keyClick(combo->view(), Qt::Key_Up);
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    QTRY_VERIFY(!list.GetEditor());
    // The offscreen platform activates the drop-down's window; the list is its window's focus
    // again.
    QTRY_COMPARE(list.window()->focusWidget(), &list);
    QCOMPARE(list.m_nEndEdits, 0);
    QCOMPARE(list.GetItemText(2, 1), QStringLiteral("Off"));
}

void CTreeListCtrlTest::typingWideTextWidensEditorUpToListEdge() {
    CTestTreeList& list = *m_pList;
    // The narrower columns take 140 + 90 = 230 pixels, which leaves free space to the right of the
    // value cell for the editor to grow into.
    list.setColumnWidth(0, 140);
    list.setColumnWidth(1, 90);
    Click(list, BoxPoint(list, 0));
    Click(list, CellPoint(list, 1, 1));
    auto* edit = qobject_cast<CInPlaceEdit*>(list.GetEditor());
    QVERIFY(edit);
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->width(), 90);
    // The cursor starts at 0, so End is needed to append to the text.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral(" ml"));
    QVERIFY(edit->width() > 90);
    // The short addition must widen the editor without reaching the edge, which shows that it
    // grows with its text and does not jump to full width.
    QVERIFY(edit->geometry().right() < list.viewport()->width() - 1);
    QTest::keyClicks(edit, QStringLiteral(" and a remark far too long for any cell"));
    // QRect counts its right edge as the last pixel inside, so an editor that ends flush with the
    // viewport has right() equal to the width minus 1.
    QCOMPARE(edit->geometry().right(), list.viewport()->width() - 1);
}

void CTreeListCtrlTest::editorKeepsItsKeysFromShortcuts() {
    CTestTreeList& list = *m_pList;
    // The action lives on the stack although the list is its parent. It is destroyed at the end of
    // this test, before cleanup deletes the list, and so is not deleted twice.
    QAction deleteAction(QStringLiteral("Delete"), &list);
    // A shortcut applies to the whole window by default, so it could take the key even while the
    // editor has the focus.
    deleteAction.setShortcut(QKeySequence(Qt::Key_Delete));
    list.addAction(&deleteAction);
    QSignalSpy triggered(&deleteAction, &QAction::triggered);
    Click(list, BoxPoint(list, 0));
    Click(list, CellPoint(list, 1, 1));
    auto* edit = qobject_cast<CInPlaceEdit*>(list.GetEditor());
    QVERIFY(edit);
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(triggered.count(), 0);
    // The key did its work in the editor: with the cursor at 0 it removed the leading "0".
    QCOMPARE(edit->text(), QStringLiteral(".0550 ... [1.05%]"));
}

void CTreeListCtrlTest::editOfARowThatIsGoneChangesNothing() {
    CTestTreeList& list = *m_pList;
    Click(list, BoxPoint(list, 0));
    Click(list, CellPoint(list, 3, 1));
    QPointer<QWidget> edit = list.GetEditor();
    QVERIFY(edit);
    QTRY_VERIFY(edit->hasFocus());
    // Changes the text, so there is something that a commit could wrongly write into another row.
    QTest::keyClicks(edit, QStringLiteral("1"));
    // The program removes the row while the user types in it.
    list.DeleteNode(list.GetNodeAt(3), 3);
    QTRY_VERIFY(edit.isNull());
    QCOMPARE(list.m_nEndEdits, 0);
    QCOMPARE(Labels(list), (QStringList{"Initial Volumes", "Right Atrium", "Right Ventricle",
                                        "Hemodynamical Parameters", "Pump"}));
    QCOMPARE(list.GetItemText(2, 1), QStringLiteral("0.1100 ... [2.11%]"));
}

void CTreeListCtrlTest::deleteKeySelects_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QStringList>("labelsAfter");
    // The second number is the row selected after the deletion, counted in the shortened list; -1
    // stands for no selection.
    QTest::newRow("last row: the new last row")
        << 2 << 1 << QStringList{"Initial Volumes", "Hemodynamical Parameters"};
    QTest::newRow("row 0: nothing") << 0 << -1 << QStringList{"Hemodynamical Parameters", "Pump"};
    QTest::newRow("middle row: the row now there")
        << 1 << 1 << QStringList{"Initial Volumes", "Pump"};
}

void CTreeListCtrlTest::deleteKeySelects() {
    QFETCH(int, row);
    QFETCH(int, selectedAfter);
    QFETCH(QStringList, labelsAfter);
    CTestTreeList& list = *m_pList;
    Click(list, CellPoint(list, row, 0) + QPoint(40, 0));
    QCOMPARE(list.GetSelectedRow(), row);
    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(Labels(list), labelsAfter);
    QCOMPARE(list.GetSelectedRow(), selectedAfter);
    if (row == 1) {
        // The whole subtree went with the row.
        QVERIFY(!list.FindItemByCode(1007));
    }
}

void CTreeListCtrlTest::arrowsMoveFocusColumnAndKeypadExpands() {
    CTestTreeList& list = *m_pList;
    Click(list, CellPoint(list, 1, 0) + QPoint(60, 0));
    // At the first column Left has no effect, and of the two Right keys below the second has none,
    // as the focus column stops at either end.
    QTest::keyClick(&list, Qt::Key_Left);
    QCOMPARE(list.GetFocusColumn(), 0);
    QTest::keyClick(&list, Qt::Key_Right);
    QTest::keyClick(&list, Qt::Key_Right);
    QCOMPARE(list.GetFocusColumn(), 1);
    QCOMPARE(list.GetSelectedRow(), 1);

    // Only the keypad keys expand and collapse.
    QTest::keyClick(&list, Qt::Key_Plus);
    QCOMPARE(list.GetRowCount(), 3);
    QTest::keyClick(&list, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(list.GetRowCount(), 5);
    QTest::keyClick(&list, Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(list.GetRowCount(), 3);
    // The asterisk opens all levels below the selected row, giving 3 + 2 + 2 = 7 rows, where the
    // keypad plus opened one level and gave 5.
    QTest::keyClick(&list, Qt::Key_Asterisk, Qt::KeypadModifier);
    QCOMPARE(Labels(list), (QStringList{"Initial Volumes", "Hemodynamical Parameters", "BSA [m2]",
                                        "Left Ventricle", "Stroke Volume [ml]",
                                        "Ejection Fraction [%]", "Pump"}));
    list.m_bRefuseDelete = true;
    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(list.GetRowCount(), 7);
}

void CTreeListCtrlTest::longLabelEndsInDotsAndComesBackWhenWidened() {
    CTestTreeList& list = *m_pList;
    const QString label = list.GetItemText(1, 0);
    const QRect labelArea = list.visualRect(list.model()->index(1, 0));
    auto labelPixels = [&list](const QRect& area) { return list.viewport()->grab(area).toImage(); };
    const QImage whole = labelPixels(labelArea);

    // A narrow column shows the start of the label and "...".
    list.setColumnWidth(0, 120);
    const QRect narrowArea = list.visualRect(list.model()->index(1, 0));
    const QImage narrow = labelPixels(narrowArea);
    // Room for the text: 120 pixels less 34 for the box, the icon and a gap of 2, less 2 at the
    // right end, which is 84.
    const int textRoom = 120 - (2 * kUnit + 2) - 2;
    const QString shortened = ShortenText(list.fontMetrics(), label, textRoom, kLabelTextMargin);
    QVERIFY(shortened.endsWith(QStringLiteral("...")) && shortened.size() < label.size());
    // The shortened text fits its room and is drawn as it stands. If the picture stays the same,
    // the list had shortened the full label in just this way by itself.
    list.SetItemText(1, 0, shortened);
    QCOMPARE(labelPixels(narrowArea), narrow);

    list.SetItemText(1, 0, label);
    // The old width has to come back first, since the images are compared as a whole and must
    // cover the same area.
    list.setColumnWidth(0, 200);
    QCOMPARE(labelPixels(labelArea), whole);
}

void CTreeListCtrlTest::focusCellAndSwatchColours() {
    CTestTreeList& list = *m_pList;
    CTreeListNode* pump = list.FindItemByCode(2);
    pump->GetItem().SetImage(-2);
    pump->GetItem().SetSwatchColor(0x00FF0000); // blue as 0x00BBGGRR
    // The item was changed through its node, so the list is told to paint the row again. Image -2
    // makes the icon's place show the swatch colour, which is checked below.
    list.RedrawRow(2);
    // Selecting the value cell of the row paints it in the focus colour.
    Click(list, CellPoint(list, 0, 1) + QPoint(-50, 0));
    QCOMPARE(list.GetFocusColumn(), 1);
    QCOMPARE(PixelAt(list, CellPoint(list, 0, 1) + QPoint(-50, 0)), QColor(192, 128, 0));
    QCOMPARE(PixelAt(list, CellPoint(list, 0, 0) + QPoint(40, 0)),
             list.palette().color(QPalette::Highlight));
    QCOMPARE(PixelAt(list, IconPoint(list, 2)), QColor(0, 0, 255));
    SaveScreenshot(list, QStringLiteral("tree_list_swatch"));
}

void CTreeListCtrlTest::walkingASubtree() {
    CTestTreeList& list = *m_pList;
    CTreeListNode* indices = list.FindItemByCode(1);
    QVERIFY(indices);
    QCOMPARE(list.FindItemByCode(4711), nullptr);
    QStringList walked;
    CTreeListNode* node = indices;
    while (true) {
        walked << node->GetItem().GetLabel();
        CTreeListNode* next = list.NextInSubtree(indices, node);
        // The walk is over in either of two cases: NextInSubtree returns the node it was given, or
        // it returns one outside the subtree. The loop has to accept both, or it could run on or
        // collect foreign nodes.
        if (next == node || !list.IsInSubtree(indices, next)) {
            break;
        }
        node = next;
    }
    // Parents come before their children, and the walk enters collapsed nodes, as nothing has been
    // expanded in this test.
    QCOMPARE(walked, (QStringList{"Hemodynamical Parameters", "BSA [m2]", "Left Ventricle",
                                  "Stroke Volume [ml]", "Ejection Fraction [%]"}));
    QVERIFY(!list.IsInSubtree(indices, list.FindItemByCode(1000)));
    QCOMPARE(list.RowOf(list.FindItemByCode(1407)), -1);
    // Levels count from 1 at the roots: "Hemodynamical Parameters" is 1, "Left Ventricle" 2 and
    // this node 3, hidden or not.
    QCOMPARE(list.FindItemByCode(1407)->GetLevel(), 3);

    CTestTreeList empty;
    QCOMPARE(empty.FindItemByCode(-1), nullptr);
}

void CTreeListCtrlTest::insertingUnderExpandedParentCollapsesIt() {
    CTestTreeList& list = *m_pList;
    CTreeListNode* volumes = list.GetNodeAt(0);
    Click(list, BoxPoint(list, 0));
    QCOMPARE(list.GetRowCount(), 6);
    // The parent is open at this point, which is the case under test: its three child rows must
    // go, taking the count from 6 back to 3.
    list.InsertChild(volumes, Item(QStringLiteral("Left Ventricle"), 1007, 1));
    // No row may show a child of a collapsed node; expanding shows each child once.
    QVERIFY(volumes->IsCollapsed());
    QCOMPARE(list.GetRowCount(), 3);
    Click(list, BoxPoint(list, 0));
    QCOMPARE(list.GetRowCount(), 7);
    // The new child is appended after the three older ones, so it takes row 4.
    QCOMPARE(list.GetItemText(4, 0), QStringLiteral("Left Ventricle"));

    // A typical state for the screenshot: a group open, a row selected with its value cell.
    Click(list, BoxPoint(list, 5));
    // Opening row 5 puts its "Left Ventricle" in row 7, and opening that puts "Stroke Volume [ml]"
    // in row 8, which is selected next.
    Click(list, BoxPoint(list, 7));
    list.setColumnWidth(0, 170);
    Click(list, CellPoint(list, 8, 0) + QPoint(30, 0));
    QTest::keyClick(&list, Qt::Key_Right);
    SaveScreenshot(list, QStringLiteral("tree_list"));
}

void CTreeListCtrlTest::droppingMovesTheSubtree() {
    CTestTreeList& list = *m_pList;
    CTreeListNode* lv = list.FindItemByCode(107);
    CTreeListNode* volumes = list.GetNodeAt(0);
    // Never under itself.
    list.Drop(*list.GetNodeAt(1), *lv);
    QCOMPARE(lv->GetChildren().size(), size_t(2));
    QCOMPARE(list.GetRowCount(), 3);
    list.Drop(*lv, *volumes);
    QCOMPARE(volumes->GetChildren().size(), size_t(4));
    // The node itself is moved and not rebuilt, so the pointer taken before the drop still refers
    // to it.
    QCOMPARE(lv->GetParent(), volumes);
    QCOMPARE(list.FindItemByCode(1407)->GetLevel(), 3);
    QVERIFY(volumes->IsCollapsed());
    // The drop left the target collapsed. Opening it at all levels shows the moved node as its
    // last child with both its children, while its former parent stays closed.
    list.ExpandAll(volumes);
    QCOMPARE(Labels(list),
             (QStringList{"Initial Volumes", "Right Atrium", "Right Ventricle", "Left Atrium",
                          "Left Ventricle", "Stroke Volume [ml]", "Ejection Fraction [%]",
                          "Hemodynamical Parameters", "Pump"}));
}

QUORVAN_QT_TEST_MAIN(CTreeListCtrlTest)
#include "CTreeListCtrlTest.moc"
