// The personal data between the patient file's bytes and the page's fields: Latin-1
// text both ways, comments' line ends, the dates the file's seconds can hold, and a
// page that gives back exactly what it was shown when nothing was changed.

#include "QtTestMain.h"

#include "app/CPersonalDataPage.h"
#include "app/PersonalText.h"
#include "document/CPacientDoc.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

class PersonalTextTest : public QObject {
    Q_OBJECT

private slots:
    void everyByteComesBackAsItWas();
    void commentsKeepTheirLineEnds_data();
    void commentsKeepTheirLineEnds();
    void datesStayWithinTheFilesSeconds();
    void anUntouchedPageGivesBackTheStoredBytesAndSeconds();
    void aChangedDateKeepsTheTimeOfDay();
};

void PersonalTextTest::everyByteComesBackAsItWas() {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const QString text = FromLatin1Bytes(all);
    QCOMPARE(text.size(), qsizetype(255));
    QCOMPARE(text.at(0xE9 - 1), QChar(0xE9)); // é is one character, not two
    QCOMPARE(ToLatin1Bytes(text).value(), all);
    QVERIFY(!ToLatin1Bytes(QStringLiteral("\u20ac")).has_value());
    QVERIFY(!IsLatin1(QStringLiteral("a\u0100")));
}

void PersonalTextTest::commentsKeepTheirLineEnds_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("one line") << QStringLiteral("a") << QByteArray("a");
    QTest::newRow("two lines") << QStringLiteral("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("empty lines") << QStringLiteral("\n\na\n") << QByteArray("\r\n\r\na\r\n");
}

void PersonalTextTest::commentsKeepTheirLineEnds() {
    QFETCH(QString, shown);
    QFETCH(QByteArray, stored);
    QCOMPARE(CommentsForFile(shown).value(), stored.toStdString());
    QCOMPARE(CommentsForDisplay(stored.toStdString()), shown);
}

void PersonalTextTest::datesStayWithinTheFilesSeconds() {
    const int64_t earliest = QDateTime(EarliestStorableDate(), QTime(0, 0)).toSecsSinceEpoch();
    const int64_t latest = QDateTime(LatestStorableDate(), QTime(23, 59, 59)).toSecsSinceEpoch();
    QVERIFY(earliest >= std::numeric_limits<int32_t>::min());
    QVERIFY(latest <= std::numeric_limits<int32_t>::max());
    QVERIFY(EarliestStorableDate().year() <= 1902);
    QVERIFY(LatestStorableDate().year() == 2038);
    // Past the range, seconds are held at its ends rather than wrapped.
    QCOMPARE(SecondsOfDate(QDate(2100, 1, 1), ArchiveTime{0}).seconds,
             std::numeric_limits<int32_t>::max());
    QCOMPARE(SecondsOfDate(QDate(1800, 1, 1), ArchiveTime{0}).seconds,
             std::numeric_limits<int32_t>::min());
}

void PersonalTextTest::anUntouchedPageGivesBackTheStoredBytesAndSeconds() {
    auto doc = CPacientDoc::CreateNew();
    PersonalData stored;
    stored.FirstName = "\xc9loise";               // Latin-1 É
    stored.Comments = "bare\nline\r\nends\rkept"; // as some older file may hold them
    stored.Age = "n/a";                           // not digits: kept all the same
    stored.AddressLine2 = std::string("a\0b", 3);
    stored.DateOfInvestigation = ArchiveTime{1234567891}; // seconds not on a midnight
    doc->Personal() = stored;
    CPersonalDataPage page(*doc, nullptr);
    PersonalData taken;
    QVERIFY(page.TakePersonalData(taken));
    QVERIFY(taken == stored);
    QVERIFY(!doc->IsModified()); // showing is no edit
}

void PersonalTextTest::aChangedDateKeepsTheTimeOfDay() {
    auto doc = CPacientDoc::CreateNew();
    doc->Personal().DateOfInvestigation = ArchiveTime{1234567891};
    CPersonalDataPage page(*doc, nullptr);
    const QDateTime before = QDateTime::fromSecsSinceEpoch(1234567891);
    page.DateEdit()->setDate(before.date().addDays(3));
    PersonalData taken;
    QVERIFY(page.TakePersonalData(taken));
    const QDateTime after = QDateTime::fromSecsSinceEpoch(taken.DateOfInvestigation.seconds);
    QCOMPARE(after.date(), before.date().addDays(3));
    QCOMPARE(after.time(), before.time());
}

QUORVAN_QT_TEST_MAIN(PersonalTextTest)

#include "PersonalTextTest.moc"
