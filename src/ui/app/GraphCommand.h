#pragma once
// The patient's graph windows as the shell uses them: the Graph command, the release of
// every graph window's link when the patient closes, and their titles after Save As.

#include <QStringList>

class CInfoBar;
class CPacientDoc;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

// Asks for the two plot quantities and opens a graph window of doc in area; null when
// the user cancelled or no window could be opened.
QMdiSubWindow* RunGraphCommand(QWidget* parent, CPacientDoc& doc, bool blackBackground,
                               bool classroom, QMdiArea& area, CInfoBar* infoBar);
// The names of the graph presets, in the order of their menu.
QStringList GraphPresetNames();
// Opens the graph window of preset `index` for doc in area, its curves listed and its
// axes fitted once the patient's cycle has been drawn; null when none could be opened.
QMdiSubWindow* OpenGraphPresetWindow(int index, CPacientDoc& doc, bool blackBackground,
                                     bool classroom, QMdiArea& area, CInfoBar* infoBar);
// Marks the links of every graph window of doc removed, at once, before doc goes.
void ReleaseGraphLinks(CPacientDoc& doc);
// The title of a graph window after its patient was saved under a new name.
void UpdateGraphTitle(QMdiSubWindow& window);
// A graph window on the classroom display or off it, at once; other windows are left.
void SetGraphClassroom(QMdiSubWindow& window, bool classroom);
