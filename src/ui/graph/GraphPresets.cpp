#include "GraphPresets.h"

#include "graph/CGrafFrame.h"
#include "graph/CGrafView.h"
#include "graph/CInputView.h"
#include "graph/OpenGraphWindow.h"
#include "model/Topology.h"
#include "plot/PlotQuantity.h"

const std::vector<GraphPreset>& GraphPresets() {
    using namespace compartment;
    static const std::vector<GraphPreset> presets = {
        {QStringLiteral("Pressures (Wiggers Diagram)"),
         plot_type::Time,
         plot_type::P,
         {{0, Ao}, {0, LV}, {0, LA}}},
        {QStringLiteral("Left Ventricle PV Loop"), plot_type::V, plot_type::P, {{LV, LV}}},
        {QStringLiteral("Right Ventricle PV Loop"), plot_type::V, plot_type::P, {{RV, RV}}},
        {QStringLiteral("Valve Flows"),
         plot_type::Time,
         plot_type::F,
         {{0, connection::RA_RV},
          {0, connection::RV_Pa},
          {0, connection::LA_LV},
          {0, connection::LV_Ao}}},
    };
    return presets;
}

CGrafFrame* OpenGraphPreset(CPacientDoc& doc, const GraphPreset& preset, bool blackBackground,
                            bool classroom, QMdiArea& area, DocumentInfoBar* infoBar) {
    CGrafFrame* frame =
        OpenGraphWindow(doc, static_cast<int>(preset.xType), static_cast<int>(preset.yType),
                        blackBackground, area, infoBar, preset.curves, classroom);
    if (frame != nullptr) {
        frame->View()->FitAfterFirstSweep();
        // The preset has set the curves and the fit the axes: the plot gets the window.
        frame->Form()->SetCollapsed(true);
    }
    return frame;
}
