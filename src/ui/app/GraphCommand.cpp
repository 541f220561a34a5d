/*
 * Forwards the shell's graph requests to the graph window code, or takes its place when
 * QUORVAN_GRAPH_WINDOWS is off. Both branches define the same functions, so callers compile and
 * link unchanged whichever is built. No state is kept here: the patient, the workspace and the
 * info bar come in with the call, and a null window means that nothing was opened.
 */
#include "GraphCommand.h"

#if QUORVAN_GRAPH_WINDOWS
#include "graph/CGrafFrame.h"
#include "graph/CGrafView.h"
#include "graph/GraphPresets.h"
#include "graph/OpenGraphWindow.h"
#include "panels/CInfoBar.h"
#else
#include <QMessageBox>
#endif

#if QUORVAN_GRAPH_WINDOWS

QMdiSubWindow* RunGraphCommand(QWidget* parent, CPacientDoc& doc, bool blackBackground,
                               bool classroom, QMdiArea& area, CInfoBar* infoBar) {
    int typeX = 0;
    int typeY = 0;
    // The axis types are used only after the choice was made; until then both hold 0.
    if (!ChooseGraphAxes(parent, typeX, typeY)) {
        return nullptr;
    }
    return OpenGraphWindow(doc, typeX, typeY, blackBackground, area, infoBar, {}, classroom);
}

QStringList GraphPresetNames() {
    QStringList names;
    for (const GraphPreset& preset : GraphPresets()) {
        names << preset.name;
    }
    return names;
}

QMdiSubWindow* OpenGraphPresetWindow(int index, CPacientDoc& doc, bool blackBackground,
                                     bool classroom, QMdiArea& area, CInfoBar* infoBar) {
    const std::vector<GraphPreset>& presets = GraphPresets();
    // The check comes before the cast: -1 turned into a size_t would be a huge index far beyond
    // the presets.
    if (index < 0 || index >= static_cast<int>(presets.size())) {
        return nullptr;
    }
    return OpenGraphPreset(doc, presets[static_cast<size_t>(index)], blackBackground, classroom,
                           area, infoBar);
}

void ReleaseGraphLinks(CPacientDoc& doc) {
    ReleaseGraphWindows(doc);
}

void UpdateGraphTitle(QMdiSubWindow& window) {
    // The cast gives null for a window of another class, which is then left alone.
    if (auto* frame = qobject_cast<CGrafFrame*>(&window)) {
        frame->UpdateTitle();
    }
}

void SetGraphClassroom(QMdiSubWindow& window, bool classroom) {
    if (auto* frame = qobject_cast<CGrafFrame*>(&window)) {
        frame->View()->SetClassroom(classroom);
    }
}

#else

// A build without the graph windows: the command says so.
QMdiSubWindow* RunGraphCommand(QWidget* parent, CPacientDoc& /*doc*/, bool /*blackBackground*/,
                               bool /*classroom*/, QMdiArea& /*area*/, CInfoBar* /*infoBar*/) {
    QMessageBox::information(parent, QStringLiteral("Quorvan"),
                             QStringLiteral("Graph windows are not part of this build."));
    return nullptr;
}

QStringList GraphPresetNames() {
    // No names, so no index to offer for OpenGraphPresetWindow, which opens nothing in this
    // branch.
    return {};
}

QMdiSubWindow* OpenGraphPresetWindow(int /*index*/, CPacientDoc& /*doc*/, bool /*blackBackground*/,
                                     bool /*classroom*/, QMdiArea& /*area*/,
                                     CInfoBar* /*infoBar*/) {
    return nullptr;
}

void ReleaseGraphLinks(CPacientDoc& /*doc*/) {}

void UpdateGraphTitle(QMdiSubWindow& /*window*/) {}

void SetGraphClassroom(QMdiSubWindow& /*window*/, bool /*classroom*/) {}

#endif
