#pragma once
// Opening and releasing the graph windows of a patient, the same way for the main frame's
// Graph command and for the tests.

#include <cstdint>
#include <utility>
#include <vector>

class CGrafFrame;
class CPacientDoc;
class DocumentInfoBar;
class QMdiArea;
class QWidget;

// Runs "Graph Axes"; false on Cancel, else the two chosen types.
bool ChooseGraphAxes(QWidget* parent, int& typeX, int& typeY);

// A new graph window in the area for the document, plotting typeY against typeX on a black
// or white background, its plot registered with the document's worker once its types,
// ranges and plot area are set. When its view gets the focus or its window is activated it
// shows the document in the info bar, when there is one. It opens with the curves of the
// given x and y indices in its list, and on the classroom display when asked. Its size is
// its natural one where the workspace has room, else the workspace's. Null when the
// document has no worker.
CGrafFrame* OpenGraphWindow(CPacientDoc& doc, int typeX, int typeY, bool blackBackground,
                            QMdiArea& area, DocumentInfoBar* infoBar = nullptr,
                            const std::vector<std::pair<int32_t, int32_t>>& curves = {},
                            bool classroom = false);

// Flags the worker's link of every graph window of the document removed and lets the
// windows go of the document, so that the document can be deleted and its worker stopped;
// the windows stay until they are deleted. Take GraphFramesOf(doc) first to find them.
// Calling it again does nothing.
void ReleaseGraphWindows(CPacientDoc& doc);
