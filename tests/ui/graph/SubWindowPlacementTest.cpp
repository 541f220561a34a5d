// Where a new graph window goes: beside or below the windows already open, wholly inside
// the workspace and over none of them, or in its bottom right corner when no such place
// is left.

#include "QtTestMain.h"

#include "graph/SubWindowPlacement.h"

namespace {

const QSize kGraph(805, 560);
const QRect kDataWindow(0, 0, 500, 480);

} // namespace

class SubWindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void places_data();
    void places();
};

void SubWindowPlacementTest::places_data() {
    QTest::addColumn<QList<QRect>>("taken");
    QTest::addColumn<QSize>("workspace");
    QTest::addColumn<QPoint>("place");
    const QRect firstGraph(QPoint(500, 0), kGraph);
    QTest::newRow("empty workspace") << QList<QRect>{} << QSize(1600, 900) << QPoint(0, 0);
    QTest::newRow("right of the data window")
        << QList<QRect>{kDataWindow} << QSize(1600, 900) << QPoint(500, 0);
    QTest::newRow("below it when narrow")
        << QList<QRect>{kDataWindow} << QSize(900, 1100) << QPoint(0, 480);
    QTest::newRow("below the first graph window")
        << QList<QRect>{kDataWindow, firstGraph} << QSize(1600, 1200) << QPoint(500, 560);
    QTest::newRow("no room left: bottom right")
        << QList<QRect>{kDataWindow} << QSize(1100, 700) << QPoint(295, 140);
    QTest::newRow("no room left, the corner taken")
        << QList<QRect>{kDataWindow, QRect(QPoint(295, 140), kGraph)} << QSize(1100, 700)
        << QPoint(271, 116);
    QTest::newRow("larger than the workspace") << QList<QRect>{} << QSize(700, 500) << QPoint(0, 0);
}

void SubWindowPlacementTest::places() {
    QFETCH(QList<QRect>, taken);
    QFETCH(QSize, workspace);
    QFETCH(QPoint, place);
    QCOMPARE(PlaceFor(kGraph, taken, workspace), place);
}

QUORVAN_QT_TEST_MAIN(SubWindowPlacementTest)
#include "SubWindowPlacementTest.moc"
