/*
 * Converts text and dates between the patient file's form and Qt's. IsLatin1 is the one test of
 * what the file can hold, shared by the byte conversion and the validator.
 */
#include "PersonalText.h"

#include <QDateTime>

#include <cstdint>
#include <limits>

QString FromLatin1Bytes(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool IsLatin1(const QString& text) {
    for (const QChar c : text) {
        // "é" (0xE9) passes, "€" (0x20AC) does not.
        if (c.unicode() > 0xFF) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> ToLatin1Bytes(const QString& text) {
    // Checked first, because toLatin1 would replace such characters without an error.
    if (!IsLatin1(text)) {
        return std::nullopt;
    }
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString CommentsForDisplay(const std::string& stored) {
    QString text = FromLatin1Bytes(stored);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::optional<std::string> CommentsForFile(const QString& shown) {
    QString text = shown;
    // Existing "\r\n" is reduced first, or the next step would turn it into "\r\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ToLatin1Bytes(text);
}

namespace {

constexpr int64_t kEarliestSeconds = std::numeric_limits<int32_t>::min();
constexpr int64_t kLatestSeconds = std::numeric_limits<int32_t>::max();

} // namespace

// A day inside the range by more than the largest time-zone offset (14 h) either way.
QDate EarliestStorableDate() {
    // The lower limit falls on 13 December 1901 UTC, so this gives 15 December.
    return QDateTime::fromSecsSinceEpoch(kEarliestSeconds, Qt::UTC).date().addDays(2);
}

QDate LatestStorableDate() {
    // The upper limit falls on 19 January 2038 UTC, so this gives 17 January.
    return QDateTime::fromSecsSinceEpoch(kLatestSeconds, Qt::UTC).date().addDays(-2);
}

QDate DateOfSeconds(ArchiveTime seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds.seconds).date();
}

ArchiveTime SecondsOfDate(const QDate& date, ArchiveTime previous) {
    const QTime timeOfDay = QDateTime::fromSecsSinceEpoch(previous.seconds).time();
    int64_t seconds = QDateTime(date, timeOfDay).toSecsSinceEpoch();
    // Held within the limits so the narrowing cast below cannot change the value.
    if (seconds < kEarliestSeconds) {
        seconds = kEarliestSeconds;
    } else if (seconds > kLatestSeconds) {
        seconds = kLatestSeconds;
    }
    return ArchiveTime{static_cast<int32_t>(seconds)};
}

QValidator::State Latin1Validator::validate(QString& input, int& /*pos*/) const {
    // Invalid makes the edit refuse the change; empty text is acceptable.
    return IsLatin1(input) ? Acceptable : Invalid;
}
