// The "..." shortening of texts that do not fit their cell.

#include "QtTestMain.h"

#include "panels/ShortenText.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

// Checks ShortenText, which cuts one text to a room given in pixels, and ShortenLabel, which is
// also given the neighbouring labels so that the cut ones can still be told apart. Qt Test runs
// each private slot as a test; a slot whose name ends in _data runs before the slot it is named
// after and fills the rows which that one fetches. Widths are measured with the same m_metrics
// that the functions get, so most checks compare measured sums instead of fixed results.
class ShortenTextTest : public QObject {
    Q_OBJECT

private slots:
    void textThatFitsStaysWhole();
    void textThatDoesNotFitIsCutBeforeThreeDots_data();
    void textThatDoesNotFitIsCutBeforeThreeDots();
    void nothingFitsGivesThreeDotsAlone();
    void labelsCutShortStayApartFromTheirNeighbours_data();
    void labelsCutShortStayApartFromTheirNeighbours();
    void aLabelThatFitsOrIsAlreadyApartIsShortenedAsBefore();

private:
    // Qt substitutes another font where this one is not installed, and the fixed pixel rooms in
    // the tests then meet other text widths. Fonts also need the GUI application to exist, so the
    // test object must be made after it.
    QFontMetrics m_metrics{QFont(QStringLiteral("DejaVu Sans"), 9)};
};

void ShortenTextTest::textThatFitsStaysWhole() {
    const QString text = QStringLiteral("Initial Volumes");
    // The room is built from the measured width so that the edge is hit with whatever font is in
    // use: a text 90 pixels wide stays whole in 91 plus the margin and is cut in 90 plus the
    // margin.
    const int width = m_metrics.horizontalAdvance(text);
    QCOMPARE(ShortenText(m_metrics, text, width + kLabelTextMargin + 1, kLabelTextMargin), text);
    // Width plus margin must be less than the room, not equal to it.
    QVERIFY(ShortenText(m_metrics, text, width + kLabelTextMargin, kLabelTextMargin) != text);
}

void ShortenTextTest::textThatDoesNotFitIsCutBeforeThreeDots_data() {
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("margin");
    // Each room must be too narrow for the whole text and still take one character and the dots,
    // since the test refuses an empty start.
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
    QVERIFY(!kept.isEmpty());
    QVERIFY(text.startsWith(kept));
    const int dots = m_metrics.horizontalAdvance(QStringLiteral("..."));
    // The longest start that fits: one more character would not.
    QVERIFY(m_metrics.horizontalAdvance(kept) + dots + margin <= available);
    // If "Hemo" was kept, "Hemod" must overrun. A cut text may fill the room exactly, unlike a
    // whole one, which must leave a pixel free.
    QVERIFY(m_metrics.horizontalAdvance(text.left(kept.size() + 1)) + dots + margin > available);
}

void ShortenTextTest::nothingFitsGivesThreeDotsAlone() {
    QCOMPARE(ShortenText(m_metrics, QStringLiteral("Volume"), 5, kLabelTextMargin),
             QStringLiteral("..."));
    // An empty text gets no dots even with no room at all, so a blank cell stays blank.
    QCOMPARE(ShortenText(m_metrics, QString(), 0, kLabelTextMargin), QString());
}

void ShortenTextTest::labelsCutShortStayApartFromTheirNeighbours_data() {
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("available");
    const QStringList means = {QStringLiteral("Mean P Aorta [mmHg]"),
                               QStringLiteral("Mean P LA [mmHg]"),
                               QStringLiteral("Mean P RA [mmHg]")};
    const QStringList forward = {QStringLiteral("Cardiac Output (stroke volume x rate) [l/min]"),
                                 QStringLiteral("Forward Cardiac Output [l/min]"),
                                 QStringLiteral("Forward SV LV [ml]"),
                                 QStringLiteral("Forward SV RV [ml]"),
                                 QStringLiteral("Forward Output RV [l/min]"),
                                 QStringLiteral("Forward SVR [dyn s/cm5]"),
                                 QStringLiteral("Forward PVR [dyn s/cm5]")};
    const QStringList strokes = {
        QStringLiteral("Stroke Volume [ml]"), QStringLiteral("Stroke Volume Index [ml/m2]"),
        QStringLiteral("Stroke Work [g m]"), QStringLiteral("Stroke Work Index [g m/m2]")};
    // Down to the narrowest room in which the start and the words that tell them apart
    // still fit together: below it some stay alike, and the tool tip names them.
    const struct {
        const char* name;
        QStringList labels;
        int narrowest;
    } sets[] = {{"mean pressures", means, 56},
                {"forward flows", forward, 70},
                {"stroke volumes and work", strokes, 90}};
    for (const auto& set : sets) {
        for (const int available : {150, 110, 90, 70, 56}) {
            // Rooms below the set's narrowest make no row: the forward flows, at 70, are tried at
            // 150, 110, 90 and 70 but not at 56.
            if (available >= set.narrowest) {
                QTest::newRow(QByteArray(set.name) + ", " + QByteArray::number(available))
                    << set.labels << available;
            }
        }
    }
}

void ShortenTextTest::labelsCutShortStayApartFromTheirNeighbours() {
    QFETCH(QStringList, labels);
    QFETCH(int, available);
    QStringList shown;
    for (const QString& label : labels) {
        const QString text = ShortenLabel(m_metrics, label, labels, available, kLabelTextMargin);
        // It fits (within 2 pixels: its pieces are measured apart, without the kerning
        // between them), and what it shows is the label's: its start, and after the dots
        // a piece of it, its end or cut itself.
        QVERIFY2(m_metrics.horizontalAdvance(text) + kLabelTextMargin <= available + 2 ||
                     text == label,
                 qPrintable(text));
        // None of the labels holds three dots of its own, so the first ones found mark the cut,
        // and finding none means the label must be whole.
        const qsizetype dots = text.indexOf(QStringLiteral("..."));
        if (dots < 0) {
            QCOMPARE(text, label);
        } else {
            QVERIFY2(label.startsWith(text.left(dots)), qPrintable(text));
            const QString end = text.mid(dots + 3);
            // Two shapes pass: a start, dots and the label's own end, or a start, dots, an inner
            // piece and dots again. After a plain cut the end is empty, which endsWith accepts.
            QVERIFY2(end.endsWith(QStringLiteral("...")) ? label.contains(end.chopped(3))
                                                         : label.endsWith(end),
                     qPrintable(text));
        }
        shown << text;
    }
    // No two look alike.
    QStringList distinct = shown;
    distinct.removeDuplicates();
    QVERIFY2(distinct.size() == shown.size(), qPrintable(shown.join(QStringLiteral(" | "))));
}

void ShortenTextTest::aLabelThatFitsOrIsAlreadyApartIsShortenedAsBefore() {
    const QStringList labels = {QStringLiteral("Back Tricuspid [ml]"),
                                QStringLiteral("Back Pulmonary [ml]")};
    // The two labels differ right after "Back ", so a plain cut that keeps a letter more already
    // tells them apart, and ShortenLabel must add nothing to it.
    for (const int available : {300, 100, 60}) {
        for (const QString& label : labels) {
            QCOMPARE(ShortenLabel(m_metrics, label, labels, available, kLabelTextMargin),
                     ShortenText(m_metrics, label, available, kLabelTextMargin));
        }
    }
}

QUORVAN_QT_TEST_MAIN(ShortenTextTest)
#include "ShortenTextTest.moc"
