#include "CycleMapPoint.h"

#include <cmath>

namespace {

constexpr double kVolumeScale = 1e-6;  // m3: 1 ml
constexpr double kFlowScale = 1e-6;    // m3/s: 1 ml/s
constexpr double kGateScale = 1e-3;    // a gate's opening fraction
constexpr double kPotentialScale = 1;  // mV
constexpr double kCalciumScale = 1e-7; // mol/l

constexpr int kFlowOffset = kCompartmentCount;
constexpr int kChamberOffset = kFlowOffset + kInertialCount;

// The eight membrane values of a chamber in map order, with their sizes.
template <class State>
auto MembraneValues(State& s) {
    return std::array{&s.gateM, &s.gateH, &s.gateJ, &s.gateD, &s.gateF, &s.gateX1, &s.Vm, &s.CCa};
}
constexpr std::array<double, kMembraneMapValues> kMembraneScales = {
    kGateScale, kGateScale, kGateScale,      kGateScale,
    kGateScale, kGateScale, kPotentialScale, kCalciumScale};

// value += (to - from) * scale where the two differ; whether it moved.
bool Move(double& value, double from, double to, double scale) {
    if (to == from) {
        return false;
    }
    value += (to - from) * scale;
    return true;
}

} // namespace

double TotalBloodVolume(const CCirculationModel& model) {
    double total = 0;
    for (const double v : model.State.V) {
        total += v;
    }
    return total;
}

CycleMapPoint ReadCycleMapPoint(const PatientModel& patient) {
    CycleMapPoint point{};
    const ModelState& s = patient.Model.State;
    for (int i = 0; i < kCompartmentCount; ++i) {
        point[static_cast<size_t>(i)] = s.V[static_cast<size_t>(i)] / kVolumeScale;
    }
    for (int j = 0; j < kInertialCount; ++j) {
        point[static_cast<size_t>(kFlowOffset + j)] =
            s.F[static_cast<size_t>(kInertialConnections[static_cast<size_t>(j)])] / kFlowScale;
    }
    const std::array<const CHeartChamber*, 4> chambers = {&patient.RA, &patient.RV, &patient.LA,
                                                          &patient.LV};
    for (size_t c = 0; c < chambers.size(); ++c) {
        const auto values = MembraneValues(chambers[c]->State);
        for (size_t m = 0; m < values.size(); ++m) {
            point[kChamberOffset + c * kMembraneMapValues + m] = *values[m] / kMembraneScales[m];
        }
    }
    return point;
}

void MoveCycleMapPoint(PatientModel& patient, const CycleMapPoint& from, const CycleMapPoint& to) {
    ModelState& s = patient.Model.State;
    const double totalBefore = TotalBloodVolume(patient.Model);
    std::array<bool, kCompartmentCount> moved{};
    for (size_t i = 0; i < kCompartmentCount; ++i) {
        moved[i] = Move(s.V[i], from[i], to[i], kVolumeScale);
    }
    for (size_t j = 0; j < kInertialCount; ++j) {
        Move(s.F[static_cast<size_t>(kInertialConnections[j])], from[kFlowOffset + j],
             to[kFlowOffset + j], kFlowScale);
    }
    const std::array<CHeartChamber*, 4> chambers = {&patient.RA, &patient.RV, &patient.LA,
                                                    &patient.LV};
    for (size_t c = 0; c < chambers.size(); ++c) {
        const auto values = MembraneValues(chambers[c]->State);
        for (size_t m = 0; m < values.size(); ++m) {
            const size_t k = kChamberOffset + c * kMembraneMapValues + m;
            Move(*values[m], from[k], to[k], kMembraneScales[m]);
        }
    }
    // Blood moves between compartments and is never made: an extrapolation whose
    // differences do not sum to zero exactly is put back onto the volume it came from,
    // each moved compartment taking a share as large as its move, so that one that hardly
    // moved (the kidney at its default resistances, near 0 ml) stays where it was.
    double moves = 0;
    for (size_t i = 0; i < kCompartmentCount; ++i) {
        moves += std::fabs(to[i] - from[i]);
    }
    if (!(moves > 0)) {
        return;
    }
    for (int pass = 0; pass < 2; ++pass) {
        const double excess = TotalBloodVolume(patient.Model) - totalBefore;
        if (excess == 0) {
            return;
        }
        for (size_t i = 0; i < kCompartmentCount; ++i) {
            if (moved[i]) {
                s.V[i] -= excess * (std::fabs(to[i] - from[i]) / moves);
            }
        }
    }
}

double CycleMapDistance(const CycleMapPoint& a, const CycleMapPoint& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = a[i] - b[i];
        sum += d * d;
    }
    return std::sqrt(sum);
}

bool IsFinitePoint(const CycleMapPoint& point) {
    for (const double x : point) {
        if (!std::isfinite(x)) {
            return false;
        }
    }
    return true;
}
