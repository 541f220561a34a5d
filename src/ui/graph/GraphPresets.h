#pragma once
// The graph windows a lesson starts from: each plots its quantities with its curves
// already in the list, and fits its axes to the patient's cycle once one has been drawn.

#include "study/Lesson.h" // PresetBeats

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class CGrafFrame;
class CPacientDoc;
class DocumentInfoBar;
class QMdiArea;

struct GraphPreset {
    QString name;
    uint32_t xType = 0;
    uint32_t yType = 0;
    // The curves' x and y indices, in the order the list shows them.
    std::vector<std::pair<int32_t, int32_t>> curves;
};

// "Pressures (Wiggers Diagram)", "Left Ventricle PV Loop", "Right Ventricle PV Loop",
// "Valve Flows".
const std::vector<GraphPreset>& GraphPresets();

// A graph window of the preset for the document, as OpenGraphWindow opens one; null when
// the document has no worker.
CGrafFrame* OpenGraphPreset(CPacientDoc& doc, const GraphPreset& preset, bool blackBackground,
                            bool classroom, QMdiArea& area, DocumentInfoBar* infoBar = nullptr);
