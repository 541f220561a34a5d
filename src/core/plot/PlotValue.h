#pragma once
// The current value of a plotted quantity and its place in a plot's pixel area. Called by
// the worker, with the plot's lock held, for every curve in every pass: defined here, so
// that the worker's sampling has them inline.

#include "GraphPlot.h"
#include "PlotMapping.h"
#include "PlotQuantity.h"
#include "PlotSource.h"
#include "model/PatientModel.h"

#include <cstdint>

namespace plot_value_detail {

inline const ChamberState* ChamberAt(const PatientModel& patient, int32_t index) {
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

inline double ChamberValue(const ChamberState& chamber, uint32_t type) {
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

} // namespace plot_value_detail

// The value in model units of quantity type `type` at `index` (a compartment, a
// connection or a chamber's compartment). Time is beats * cyclePeriod + tInCycle; a
// chamber quantity at an index that is no chamber, or an unknown type, is 0.
inline double GetPlotValue(const GraphPlot& plot, const PlotSource& source, uint32_t type,
                           int32_t index) {
    const PatientModel& patient = *source.patient;
    const ModelState& state = patient.Model.State;
    switch (type) {
    case plot_type::Time:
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
        const ChamberState* chamber = plot_value_detail::ChamberAt(patient, index);
        return chamber != nullptr ? plot_value_detail::ChamberValue(*chamber, type) : 0;
    }
}

// The column (row) of plotRect at which the plot's x (y) quantity at xIndex (yIndex)
// lies, as PlotMapping places it.
inline int32_t MapToPixelX(const GraphPlot& plot, const PlotSource& source, int32_t xIndex) {
    return PlotMapping::Of(plot).ColumnOf(GetPlotValue(plot, source, plot.xType, xIndex));
}

inline int32_t MapToPixelY(const GraphPlot& plot, const PlotSource& source, int32_t yIndex) {
    return PlotMapping::Of(plot).RowOf(GetPlotValue(plot, source, plot.yType, yIndex));
}
