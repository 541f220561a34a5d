/*
 * Converts names and paths between standard and Qt strings, and doubles the marks that Qt would
 * otherwise interpret.
 */
#include "UntrustedText.h"

#include <system_error>

QString FromFileName(const std::string& name) {
    return QString::fromStdString(name);
}

QString TitleText(const QString& title) {
    QString text = title;
    // Qt shows a doubled mark as one: "a[*]b" is passed on as "a[*][*]b".
    text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return text;
}

QString MenuText(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

bool IsOpenableFile(const std::filesystem::path& path) {
    std::error_code error;
    // With the error code, a path that cannot be examined gives false instead of an exception.
    return std::filesystem::is_regular_file(path, error) && !error;
}

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

std::filesystem::path TextPath(const QString& text) {
    return std::filesystem::path(text.toStdString());
}
