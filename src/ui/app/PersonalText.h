#pragma once
// The personal data's text and date as the patient file holds them and as the Personal
// Data page shows them. The file keeps 8-bit Latin-1 text, comments with "\r\n" line
// ends and the date as 32-bit seconds; the page works in Qt's Unicode text, "\n" line
// ends and local dates.

#include "document/Archive.h"

#include <QDate>
#include <QString>
#include <QValidator>

#include <optional>
#include <string>

// Latin-1 bytes as text, every byte one character.
QString FromLatin1Bytes(const std::string& bytes);
// The text as Latin-1 bytes; none when a character has no Latin-1 byte.
std::optional<std::string> ToLatin1Bytes(const QString& text);
bool IsLatin1(const QString& text);

// Comments as stored ("\r\n" line ends) shown with "\n", and back.
QString CommentsForDisplay(const std::string& stored);
std::optional<std::string> CommentsForFile(const QString& shown);

// The dates the file's seconds can hold on every hour of the day in any time zone.
QDate EarliestStorableDate();
QDate LatestStorableDate();
// The local date of stored seconds.
QDate DateOfSeconds(ArchiveTime seconds);
// The seconds of date at the local time of day that previous holds, within the 32-bit
// range.
ArchiveTime SecondsOfDate(const QDate& date, ArchiveTime previous);

// Refuses characters a patient file cannot hold, where they are typed.
class Latin1Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
