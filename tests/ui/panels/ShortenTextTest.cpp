// The "..." shortening of texts that do not fit their cell.

#include "QtTestMain.h"

#include "panels/ShortenText.h"

#include <QFont>
#include <QFontMetrics>

// Checks the cutting of text to a pixel width by measuring the results with the same font metrics
// that are handed to ShortenText. The cases cover text that fits, text that is cut, and room too
// small for a single letter. Qt Test runs the cutting check once per row of its _data slot.
class ShortenTextTest : public QObject {
    Q_OBJECT

private slots:
    void textThatFitsStaysWhole();
    void textThatDoesNotFitIsCutBeforeThreeDots_data();
    void textThatDoesNotFitIsCutBeforeThreeDots();
    void nothingFitsGivesThreeDotsAlone();

private:
    // Expected widths are measured here too, so no pixel width of the text is hard-coded.
    QFontMetrics m_metrics{QFont(QStringLiteral("DejaVu Sans"), 9)};
};

void ShortenTextTest::textThatFitsStaysWhole() {
    const QString text = QStringLiteral("Initial Volumes");
    const int width = m_metrics.horizontalAdvance(text);
    QCOMPARE(ShortenText(m_metrics, text, width + kLabelTextMargin + 1, kLabelTextMargin), text);
    // Width plus margin must be less than the room, not equal to it.
    QVERIFY(ShortenText(m_metrics, text, width + kLabelTextMargin, kLabelTextMargin) != text);
}

void ShortenTextTest::textThatDoesNotFitIsCutBeforeThreeDots_data() {
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("margin");
    // Rows one and three share the room of 60 and differ in the margin constant.
    QTest::newRow("label, narrow") << 60 << kLabelTextMargin;
    QTest::newRow("label, wider") << 120 << kLabelTextMargin;
    QTest::newRow("cell, narrow") << 60 << kCellTextMargin;
}

void ShortenTextTest::textThatDoesNotFitIsCutBeforeThreeDots() {
    QFETCH(int, available);
    QFETCH(int, margin);
    const QString text = QStringLiteral("Hemodynamical Parameters of the left ventricle");
    const QString shortened = ShortenText(m_metrics, text, available, margin);
    QVERIFY(shortened.endsWith(QStringLiteral("...")));
    const QString kept = shortened.chopped(3);
    // An empty start would pass startsWith below, so dots alone must be ruled out first.
    QVERIFY(!kept.isEmpty());
    QVERIFY(text.startsWith(kept));
    const int dots = m_metrics.horizontalAdvance(QStringLiteral("..."));
    // The longest start that fits: one more character would not.
    QVERIFY(m_metrics.horizontalAdvance(kept) + dots + margin <= available);
    QVERIFY(m_metrics.horizontalAdvance(text.left(kept.size() + 1)) + dots + margin > available);
}

void ShortenTextTest::nothingFitsGivesThreeDotsAlone() {
    QCOMPARE(ShortenText(m_metrics, QStringLiteral("Volume"), 5, kLabelTextMargin),
             QStringLiteral("..."));
    // Empty text stays empty even with room 0, with no dots added; QCOMPARE treats null and empty
    // QStrings as equal.
    QCOMPARE(ShortenText(m_metrics, QString(), 0, kLabelTextMargin), QString());
}

QUORVAN_QT_TEST_MAIN(ShortenTextTest)
#include "ShortenTextTest.moc"
