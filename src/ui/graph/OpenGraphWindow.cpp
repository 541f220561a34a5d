#include "OpenGraphWindow.h"

#include "document/CPacientDoc.h"
#include "graph/CGrafFrame.h"
#include "graph/CGrafView.h"
#include "graph/CGraphAxesDlg.h"
#include "graph/SubWindowPlacement.h"
#include "plot/CurveColor.h"
#include "plot/PlotQuantity.h"

#include <QMdiArea>
#include <QMdiSubWindow>

bool ChooseGraphAxes(QWidget* parent, int& typeX, int& typeY) {
    CGraphAxesDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    typeX = static_cast<int>(dialog.XType());
    typeY = static_cast<int>(dialog.YType());
    return true;
}

CGrafFrame* OpenGraphWindow(CPacientDoc& doc, int typeX, int typeY, bool blackBackground,
                            QMdiArea& area, DocumentInfoBar* infoBar,
                            const std::vector<std::pair<int32_t, int32_t>>& curves,
                            bool classroom) {
    if (doc.Thread() == nullptr) {
        return nullptr;
    }
    auto* frame = new CGrafFrame(doc, blackBackground, infoBar);
    frame->View()->SetClassroom(classroom);
    area.addSubWindow(frame);
    // No larger than the workspace: the form scrolls where the window is too small for it.
    const QSize wanted = frame->size().boundedTo(area.viewport()->size());
    // Beside or below the windows already open where it fits, so that it hides none of
    // them, else over them but clear of their title bars and the data window's "Start
    // Simulation", and wholly in view where the workspace allows; not shown yet, it is
    // none of them.
    frame->setGeometry(PlaceInArea(wanted, frame->UsableSize(), area));

    // Not yet registered: no other thread reads the plot.
    GraphPlot& plot = frame->Plot();
    plot.beats = 0;
    plot.pendingCount = 0;
    plot.xType = static_cast<uint32_t>(typeX);
    plot.yType = static_cast<uint32_t>(typeY);
    PlotQuantity x{};
    PlotQuantity y{};
    GetPlotQuantity(plot.xType, x);
    GetPlotQuantity(plot.yType, y);
    plot.xMin = x.defaultMin;
    plot.xMax = x.defaultMax;
    plot.yMin = y.defaultMin;
    plot.yMax = y.defaultMax;
    for (const auto& [xIndex, yIndex] : curves) {
        GraphCurve curve;
        curve.xIndex = xIndex;
        curve.yIndex = yIndex;
        curve.color = DefaultCurveColor(static_cast<int>(plot.curves.size()));
        plot.curves.push_back(curve);
    }
    for (GraphCurve& curve : plot.curves) {
        curve.marker = PixelRect{};
    }
    frame->Attach();
    frame->show();
    frame->Register();
    frame->UpdateTitle();
    return frame;
}

void ReleaseGraphWindows(CPacientDoc& doc) {
    for (CGrafFrame* frame : GraphFramesOf(doc)) {
        frame->Release();
    }
}
