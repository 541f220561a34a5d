/*
 * Reads the current value of a plotted quantity and places it on a plot's pixel grid. MapToPixelX
 * and MapToPixelY fetch the value through GetPlotValue, scale it by the axis range and let ToPixel
 * make it an integer. GetPlotValue works out time from the beat count, takes P, V and F from the
 * model state and the other quantities from a chamber's own state.
 */
#include "PlotValue.h"

#include "PlotQuantity.h"
#include "model/PatientModel.h"

#include <cmath>
#include <limits>

namespace {

// Other compartments have no chamber state and give null, which GetPlotValue turns into 0.
const ChamberState* ChamberAt(const PatientModel& patient, int32_t index) {
    switch (index) {
    case compartment::RA:
        return &patient.RA.State;
    case compartment::RV:
        return &patient.RV.State;
    case compartment::LA:
        return &patient.LA.State;
    case compartment::LV:
        return &patient.LV.State;
    default:
        return nullptr;
    }
}

// The default takes INa and also any code not listed, so the caller must rule out unknown types
// first.
double ChamberValue(const ChamberState& chamber, uint32_t type) {
    switch (type) {
    case plot_type::Vm:
        return chamber.Vm;
    case plot_type::CCa:
        return chamber.CCa;
    case plot_type::IK:
        return chamber.IK;
    case plot_type::Ix:
        return chamber.Ix;
    case plot_type::Is:
        return chamber.Is;
    case plot_type::Ist:
        return chamber.Ist;
    default:
        return chamber.INa;
    }
}

// r.right + trunc(offset) as a pixel. A value the model let run to infinity or NaN, or an
// empty axis range, has no pixel; it lands far outside the area, where the view clips it,
// instead of an undefined conversion.
int32_t ToPixel(int32_t edge, double offset) {
    const double pixel = static_cast<double>(edge) + std::trunc(offset);
    constexpr double kLowest = std::numeric_limits<int32_t>::min();
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    // The test is negated so that NaN, which fails both comparisons, enters the branch too and
    // comes out as the lowest value.
    if (!(pixel > kLowest && pixel <= kHighest)) {
        return pixel > 0 ? std::numeric_limits<int32_t>::max()
                         : std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(pixel);
}

} // namespace

double GetPlotValue(const GraphPlot& plot, const PlotSource& source, uint32_t type, int32_t index) {
    const PatientModel& patient = *source.patient;
    const ModelState& state = patient.Model.State;
    switch (type) {
    case plot_type::Time:
        // Two completed beats of 0.8 s and 0.3 s into the next give 1.9 s.
        return plot.beats * source.cyclePeriod + source.tInCycle;
    case plot_type::P:
        return index >= 0 && index < kCompartmentCount ? state.P[index] : 0;
    case plot_type::V:
        return index >= 0 && index < kCompartmentCount ? state.V[index] : 0;
    case plot_type::F:
        return index >= 0 && index < kConnectionCount ? state.F[index] : 0;
    default:
        if (type >= plot_type::Count) {
            return 0;
        }
        const ChamberState* chamber = ChamberAt(patient, index);
        return chamber != nullptr ? ChamberValue(*chamber, type) : 0;
    }
}

int32_t MapToPixelX(const GraphPlot& plot, const PlotSource& source, int32_t xIndex) {
    const double v = GetPlotValue(plot, source, plot.xType, xIndex);
    const PixelRect& r = plot.plotRect;
    const double width = static_cast<double>(r.right) - r.left;
    // The offset is measured from the right edge: with columns 50 to 720 and a range of 0 to 0.8,
    // the value 0.2 gives -502.5, cut to -502, and so column 218.
    return ToPixel(r.right, width * (v - plot.xMax) / (plot.xMax - plot.xMin));
}

int32_t MapToPixelY(const GraphPlot& plot, const PlotSource& source, int32_t yIndex) {
    const double v = GetPlotValue(plot, source, plot.yType, yIndex);
    const PixelRect& r = plot.plotRect;
    // Top minus bottom is negative, so a value below yMax gets a positive offset and lands further
    // down.
    const double height = static_cast<double>(r.top) - r.bottom;
    return ToPixel(r.top, height * (v - plot.yMax) / (plot.yMax - plot.yMin));
}
