#pragma once
// What the program keeps in the user's profile, keyed by the company key and the
// application title: the recent-file list, the bar layout, the real-speed switch, the
// classroom display and the width the user gave the info list's Name column.

#include "model/RunNumerics.h"

#include <QByteArray>
#include <QStringList>

// The company key and the application title the profile lives under.
inline constexpr const char* kCompanyKey = "Local AppWizard-Generated Applications";
inline constexpr const char* kAppTitle = "Quorvan";
// Entries of the recent-file list.
inline constexpr int kRecentFileCount = 4;

QStringList LoadRecentFiles();
void SaveRecentFiles(const QStringList& files);

// The bar layout as the main frame saved it, with the layout version it was saved at.
struct BarState {
    QByteArray state;
    int version = -1;
};
BarState LoadBarState();
void SaveBarState(const BarState& bars);

bool LoadRunAtRealSpeed();
void SaveRunAtRealSpeed(bool on);

// How patients opened from now on let their outflow valves act; sealed unless chosen.
ValveScheme LoadValveScheme();
void SaveValveScheme(ValveScheme valves);

// Graph windows with thick curves, large text and round ticks; off unless chosen.
bool LoadClassroomDisplay();
void SaveClassroomDisplay(bool on);

// The info list's Name column as the user widened it; 0 when it keeps its natural width.
int LoadInfoNameWidth();
void SaveInfoNameWidth(int width);
