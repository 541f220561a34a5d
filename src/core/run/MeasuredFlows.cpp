#include "MeasuredFlows.h"

using namespace compartment;
namespace cn = connection;

namespace {

constexpr double kLitresPerMinute = 60000; // per m3/s
constexpr double kMmHgPerPa = 0.0075;      // as the indices and reports show pressures
constexpr double kMillilitresPerM3 = 1e6;

// The order here fixes the valve index of m_backwardSum and MeasuredFlows::backward.
constexpr int kValveConnections[kValveCount] = {cn::RA_RV, cn::RV_Pa, cn::LA_LV, cn::LV_Ao};

} // namespace

void FlowMeter::AddStep(const ModelState& next, DevicesOn on, double dt) {
    const auto& F0 = m_previousF;
    const auto& V0 = m_previousV;
    // A resistive flow over the step by the trapezoid rule; a volume's rate exactly.
    const auto flow = [&](int k) { return (F0[k] + next.F[k]) / 2; };
    const auto rate = [&](int i) { return (next.V[i] - V0[i]) / dt; };
    std::array<double, kConnectionCount> f{};
    // Each compartment's volume rate is its inflows less its outflows (the model's laws).
    f[cn::Sv_RA] = flow(cn::Sv_RA);
    f[cn::RA_RV] = f[cn::Sv_RA] - rate(RA);
    f[cn::RV_Pa] = f[cn::RA_RV] - rate(RV);
    f[cn::Pa_Paa] = flow(cn::Paa_Pc) + rate(Paa);
    if (on.pump) {
        f[cn::LV_IRP] = flow(cn::IRP_RP) + rate(IRP);
        f[cn::ORP_Ao] = flow(cn::RP_ORP) - rate(ORP);
    }
    f[cn::LA_LV] = flow(cn::PV_LA) - rate(LA);
    // The pump's inlet drains the ventricle, not the atrium.
    f[cn::LV_Ao] = f[cn::LA_LV] - f[cn::LV_IRP] - rate(LV);
    f[cn::Ao_Haa] = flow(cn::Haa_Hv) + rate(Haa);
    double fromSaa = flow(cn::Saa_Sc) + flow(cn::Saa_Kidney);
    fromSaa += on.shunt ? flow(cn::Saa_SaaSvShunt) : 0;
    fromSaa += on.dialysis ? flow(cn::Saa_DialysisPump) : 0;
    f[cn::Ao_Saa] = fromSaa + rate(Saa);
    if (on.dialysis) {
        f[cn::DialysisPump_Sv] = flow(cn::Saa_DialysisPump) - rate(DialysisPump);
    }
    for (const int k : kBalancedConnections) {
        m_balancedSum[k] += f[k];
    }
    for (int v = 0; v < kValveCount; ++v) {
        const double through = f[kValveConnections[v]];
        m_backwardSum[v] += through < 0 ? through : 0;
        m_forwardSum[v] += through > 0 ? through : 0;
    }
    ++m_steps;
}

void FlowMeter::Add(const ModelState& state, DevicesOn devices, double dt,
                    const std::array<double, kCompartmentCount>* cycleStartV) {
    for (int k = 0; k < kConnectionCount; ++k) {
        m_flowSum[k] += state.F[k];
    }
    for (int i = 0; i < kCompartmentCount; ++i) {
        m_pressureSum[i] += state.P[i];
    }
    ++m_samples;
    if (cycleStartV != nullptr) {
        // The cycle's first step stands on its own, so that a run from a saved patient
        // measures its first cycle as the run it came from measured that cycle: from the
        // volumes it began with, and its resistive flows by their values at its end.
        m_previousV = *cycleStartV;
        m_previousF = state.F;
    }
    AddStep(state, devices, dt);
    m_previousF = state.F;
    m_previousV = state.V;
}

MeasuredFlows FlowMeter::Finish(double dt) {
    MeasuredFlows result;
    result.samples = m_samples;
    if (m_samples > 0) {
        const double n = static_cast<double>(m_samples);
        for (int k = 0; k < kConnectionCount; ++k) {
            result.Fmean[k] = m_flowSum[k] / n * kLitresPerMinute;
        }
        for (int i = 0; i < kCompartmentCount; ++i) {
            result.Pmean[i] = m_pressureSum[i] / n * kMmHgPerPa;
        }
    }
    if (m_steps > 0) {
        const double steps = static_cast<double>(m_steps);
        for (const int k : kBalancedConnections) {
            result.Fmean[k] = m_balancedSum[k] / steps * kLitresPerMinute;
        }
        // The steps left out of the balance (the first) are counted as the others.
        const double perBeat = dt * static_cast<double>(m_samples) / steps * kMillilitresPerM3;
        for (int v = 0; v < kValveCount; ++v) {
            // No backward flow is 0 ml, not -0.
            result.backward[v] = m_backwardSum[v] == 0 ? 0 : -m_backwardSum[v] * perBeat;
            result.forward[v] = m_forwardSum[v] * perBeat;
            result.regurgitantFraction[v] = result.backward[v] / result.forward[v] * 100;
        }
        for (const int side : {0, 1}) {
            const int v = side == 0 ? valve::RV_Pa : valve::LV_Ao;
            result.forwardSV[side] = result.forward[v] - result.backward[v];
            result.forwardOutput[side] = result.Fmean[kValveConnections[v]];
        }
    }
    result.forwardCO = result.Fmean[cn::Ao_Saa] + result.Fmean[cn::Ao_Haa];
    // torr min/l times 80 gives dyn s/cm5, as the indices' resistances.
    const auto& P = result.Pmean;
    result.forwardVR = {(P[Pa] - P[LA]) * 80 / result.forwardOutput[0],
                        (P[Ao] - P[RA]) * 80 / result.forwardCO};
    m_flowSum = {};
    m_balancedSum = {};
    m_pressureSum = {};
    m_backwardSum = {};
    m_forwardSum = {};
    m_samples = 0;
    m_steps = 0;
    return result;
}
