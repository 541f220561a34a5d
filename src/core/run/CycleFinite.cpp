#include "CycleFinite.h"

#include <atomic>
#include <cmath>

namespace {

template <class Values>
bool AllFinite(const Values& values) {
    for (const double x : values) {
        if (!std::isfinite(x)) {
            return false;
        }
    }
    return true;
}

std::atomic<NotFiniteCauseFinder> g_causeFinder{nullptr};

} // namespace

bool CycleStayedFinite(const CCirculationModel& model) {
    const ModelState& s = model.State;
    // Not-a-number passes no comparison, so a tracker that met one kept what it held,
    // at worst its start value; a state that went non-finite stays so.
    return AllFinite(s.V) && AllFinite(s.P) && AllFinite(s.F) && AllFinite(s.Vmin) &&
           AllFinite(s.Vmax) && AllFinite(s.Pmin) && AllFinite(s.Pmax);
}

void SetNotFiniteCauseFinder(NotFiniteCauseFinder finder) {
    g_causeFinder.store(finder, std::memory_order_release);
}

std::string FindNotFiniteCause(const PatientModel& patient) {
    const NotFiniteCauseFinder finder = g_causeFinder.load(std::memory_order_acquire);
    return finder != nullptr ? finder(patient) : std::string();
}
