// Where a new graph window goes: beside or below the windows already open, wholly inside
// the workspace and over none of them; else over them but clear of their title bars and
// kept rows, as large as that room allows down to its usable size; else in the bottom
// right corner. And the cells of Tile, which take fewer columns before a cell gets
// smaller than a window's usable size.

#include "QtTestMain.h"

#include "graph/SubWindowPlacement.h"

namespace {

const QSize kGraph(805, 560);
const QSize kUsable(470, 330);
const QRect kDataWindow(0, 0, 500, 480);
const QRect kDataTitle(0, 0, 500, 24);
const QRect kDataButtons(0, 440, 500, 24);

} // namespace

class SubWindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void places_data();
    void places();
    void tileTakesFewerColumnsBeforeCellsGetTooSmall_data();
    void tileTakesFewerColumnsBeforeCellsGetTooSmall();
};

void SubWindowPlacementTest::places_data() {
    QTest::addColumn<QList<QRect>>("windows");
    QTest::addColumn<QList<QRect>>("kept");
    QTest::addColumn<QSize>("workspace");
    QTest::addColumn<QRect>("place");
    const QRect firstGraph(QPoint(500, 0), kGraph);
    const QList<QRect> data{kDataWindow};
    const QList<QRect> dataKept{kDataTitle, kDataButtons};
    QTest::newRow("empty workspace")
        << QList<QRect>{} << QList<QRect>{} << QSize(1600, 900) << QRect(QPoint(0, 0), kGraph);
    QTest::newRow("right of the data window")
        << data << dataKept << QSize(1600, 900) << QRect(QPoint(500, 0), kGraph);
    QTest::newRow("below it when narrow")
        << data << dataKept << QSize(900, 1100) << QRect(QPoint(0, 480), kGraph);
    QTest::newRow("below the first graph window")
        << QList<QRect>{kDataWindow, firstGraph} << dataKept << QSize(1600, 1200)
        << QRect(QPoint(500, 560), kGraph);
    // A small screen: over the data window's fields, between its title and its buttons.
    QTest::newRow("1024x768: between the data window's title and its buttons")
        << data << dataKept << QSize(670, 660) << QRect(0, 24, 670, 416);
    QTest::newRow("room right of the data window, the window narrowed to it")
        << data << dataKept << QSize(1000, 700) << QRect(500, 0, 500, 560);
    QTest::newRow("no room left: bottom right")
        << data << QList<QRect>{kDataTitle, QRect(0, 200, 500, 24)} << QSize(600, 400)
        << QRect(QPoint(0, 0), kGraph);
    QTest::newRow("no room left, the corner taken")
        << QList<QRect>{QRect(QPoint(295, 140), kGraph)}
        << QList<QRect>{QRect(0, 0, 1100, 200), QRect(0, 400, 1100, 24)} << QSize(1100, 700)
        << QRect(QPoint(271, 116), kGraph);
    QTest::newRow("larger than the workspace")
        << QList<QRect>{} << QList<QRect>{} << QSize(700, 500) << QRect(0, 0, 700, 500);
}

void SubWindowPlacementTest::places() {
    QFETCH(QList<QRect>, windows);
    QFETCH(QList<QRect>, kept);
    QFETCH(QSize, workspace);
    QFETCH(QRect, place);
    QCOMPARE(PlaceFor(kGraph, kUsable, TakenRoom{windows, kept}, workspace), place);
}

void SubWindowPlacementTest::tileTakesFewerColumnsBeforeCellsGetTooSmall_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("workspace");
    QTest::addColumn<QSize>("usable");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("four in a large workspace: 2 x 2") << 4 << QSize(1400, 900) << kUsable << 2 << 2;
    QTest::newRow("no usable size: as square as the count")
        << 5 << QSize(600, 400) << QSize(0, 0) << 3 << 2;
    QTest::newRow("four in a narrow workspace: one column")
        << 4 << QSize(700, 1400) << kUsable << 1 << 4;
    QTest::newRow("three, too wide for three columns: two")
        << 3 << QSize(1000, 700) << kUsable << 2 << 2;
    // None fits: the grid whose cells come closest.
    QTest::newRow("five in a small workspace") << 5 << QSize(500, 700) << kUsable << 2 << 3;
}

void SubWindowPlacementTest::tileTakesFewerColumnsBeforeCellsGetTooSmall() {
    QFETCH(int, count);
    QFETCH(QSize, workspace);
    QFETCH(QSize, usable);
    QFETCH(int, columns);
    QFETCH(int, rows);
    const QList<QRect> cells = TileCells(count, workspace, usable);
    QCOMPARE(cells.size(), count);
    int widest = 0;
    int lowest = 0;
    for (const QRect& cell : cells) {
        widest = std::max(widest, cell.right() + 1);
        lowest = std::max(lowest, cell.bottom() + 1);
        QVERIFY(QRect(QPoint(0, 0), workspace).contains(cell));
    }
    QCOMPARE(widest, workspace.width());
    QCOMPARE(lowest, workspace.height());
    QCOMPARE(cells[0].width(), workspace.width() / columns);
    QCOMPARE(cells[0].height(), workspace.height() / rows);
}

QUORVAN_QT_TEST_MAIN(SubWindowPlacementTest)
#include "SubWindowPlacementTest.moc"
