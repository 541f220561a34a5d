/*
 * Loads and saves the user's choices through QSettings. Every function opens the profile anew
 * under the same company key and title, so nothing is cached between calls. A load turns a missing
 * entry into a default, and the savers of lists and widths remove entries that no longer apply.
 */
#include "AppSettings.h"

#include <QSettings>
#include <QString>

namespace {

// QSettings cannot be copied: returning the temporary directly builds it in the caller's place.
QSettings Profile() {
    return QSettings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kAppTitle));
}

const QString kRecentSection = QStringLiteral("Recent File List");
const QString kBarSection = QStringLiteral("QuorvanBarState");
const QString kSettingsSection = QStringLiteral("Settings");

// Stored numbers start at 1: index 0 is "Recent File List/File1".
QString RecentKey(int index) {
    return kRecentSection + QStringLiteral("/File%1").arg(index + 1);
}

} // namespace

QStringList LoadRecentFiles() {
    QSettings profile = Profile();
    QStringList files;
    for (int i = 0; i < kRecentFileCount; ++i) {
        const QString file = profile.value(RecentKey(i)).toString();
        // Empty slots are skipped, so the list returned has no gaps and may be shorter than
        // kRecentFileCount.
        if (!file.isEmpty()) {
            files << file;
        }
    }
    return files;
}

void SaveRecentFiles(const QStringList& files) {
    QSettings profile = Profile();
    for (int i = 0; i < kRecentFileCount; ++i) {
        if (i < files.size()) {
            profile.setValue(RecentKey(i), files[i]);
        } else {
            // A shorter list must clear the old tail: with two files, File3 and File4 are removed,
            // or they would come back at the next load.
            profile.remove(RecentKey(i));
        }
    }
}

BarState LoadBarState() {
    QSettings profile = Profile();
    BarState bars;
    bars.state = profile.value(kBarSection + QStringLiteral("/Layout")).toByteArray();
    bool ok = false;
    bars.version = profile.value(kBarSection + QStringLiteral("/Version")).toInt(&ok);
    if (!ok) {
        // toInt gives 0 for a missing or unreadable number; -1 keeps that apart from a stored
        // version 0.
        bars.version = -1;
    }
    return bars;
}

void SaveBarState(const BarState& bars) {
    QSettings profile = Profile();
    profile.setValue(kBarSection + QStringLiteral("/Layout"), bars.state);
    profile.setValue(kBarSection + QStringLiteral("/Version"), bars.version);
}

bool LoadRunAtRealSpeed() {
    return Profile().value(kSettingsSection + QStringLiteral("/RunAtRealSpeed"), false).toBool();
}

void SaveRunAtRealSpeed(bool on) {
    QSettings profile = Profile();
    profile.setValue(kSettingsSection + QStringLiteral("/RunAtRealSpeed"), on);
}

ValveScheme LoadValveScheme() {
    const QString name =
        Profile().value(kSettingsSection + QStringLiteral("/Valves"), QString()).toString();
    // A name this version does not know (or none) is the default.
    return ValveSchemeFromName(name.toStdString()).value_or(ValveScheme::Sealed);
}

void SaveValveScheme(ValveScheme valves) {
    QSettings profile = Profile();
    profile.setValue(kSettingsSection + QStringLiteral("/Valves"),
                     QString::fromLatin1(ValveSchemeName(valves)));
}

bool LoadClassroomDisplay() {
    return Profile().value(kSettingsSection + QStringLiteral("/ClassroomDisplay"), false).toBool();
}

void SaveClassroomDisplay(bool on) {
    QSettings profile = Profile();
    profile.setValue(kSettingsSection + QStringLiteral("/ClassroomDisplay"), on);
}

// A missing, unreadable or non-positive width all come back as 0, the natural width.
int LoadInfoNameWidth() {
    bool ok = false;
    const int width = Profile().value(kBarSection + QStringLiteral("/InfoNameWidth")).toInt(&ok);
    return ok && width > 0 ? width : 0;
}

// A width of 0 or less removes the entry, so the next load reports the natural width.
void SaveInfoNameWidth(int width) {
    QSettings profile = Profile();
    if (width > 0) {
        profile.setValue(kBarSection + QStringLiteral("/InfoNameWidth"), width);
    } else {
        profile.remove(kBarSection + QStringLiteral("/InfoNameWidth"));
    }
}
