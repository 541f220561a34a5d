#pragma once
// The patient's graph windows as the shell uses them: the Graph command, the release of
// every graph window's link when the patient closes, and their titles after Save As.

class CInfoBar;
class CPacientDoc;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

// Asks for the two plot quantities and opens a graph window of doc in area; null when
// the user cancelled or no window could be opened.
QMdiSubWindow* RunGraphCommand(QWidget* parent, CPacientDoc& doc, bool blackBackground,
                               QMdiArea& area, CInfoBar* infoBar);
// Marks the links of every graph window of doc removed, at once, before doc goes.
void ReleaseGraphLinks(CPacientDoc& doc);
// The title of a graph window after its patient was saved under a new name.
void UpdateGraphTitle(QMdiSubWindow& window);
