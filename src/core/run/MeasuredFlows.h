#pragma once
// What a heart cycle measured beyond the indices: the time averages of every flow and
// pressure, the blood each heart valve let through forward and back, what each ventricle
// moved forward, and the resistances of the two circulations from the forward flows,
// taken in the run loop from the state after every step, so the model's state is never
// touched.
//
// The indices come from the extremes of the chambers' volumes (the stroke volume is the
// LV's volume swing); these say where the blood went. A flow's value at the end of a step
// is not what passed during the step: the outflow valves set their flow to the opening's
// share at every step end while the Runge-Kutta stages within the step let blood
// through, the inflow valves move at every stage, and an inertial flow's stages differ
// from its values at the steps. So the flows of the valves and of the inertial
// connections are measured by the volume balance over each step of a compartment they
// feed or drain (its other flows, resistive ones, by the trapezoid rule, and its exact
// volume change): what the blood really did, so that what enters a compartment over a
// cycle is what leaves it and what it keeps. A cycle's first step balances from the
// volumes it began with, after a restore or a volume refresh the cycle start may have made,
// so that a jump of the volumes there counts as no flow.
// The other connections' flows, and the pressures, are the time averages of their values
// after the steps.

#include "model/ModelParameters.h"
#include "model/Topology.h"

#include <array>
#include <cstdint>

struct MeasuredFlows {
    std::array<double, kConnectionCount> Fmean{};  // l/min, time average over the cycle
    std::array<double, kCompartmentCount> Pmean{}; // mmHg
    std::array<double, kValveCount> backward{};    // ml per beat through valves 0..3
    std::array<double, kValveCount> forward{};     // ml per beat, the other way
    // backward / forward of each valve, %: the regurgitant fraction.
    std::array<double, kValveCount> regurgitantFraction{};
    double forwardCO = 0; // l/min: the mean flow from the aorta into the systemic and head arteries
    // RV, LV: the blood a ventricle moved into its artery and kept there (forward less
    // backward through its outflow valve), ml per beat and l/min.
    std::array<double, 2> forwardSV{};
    std::array<double, 2> forwardOutput{};
    // Pulmonary, systemic, dyn s/cm5: the mean pressure drop over the flow through the
    // circulation, (Pa - LA) over the RV's forward output and (Ao - RA) over forwardCO,
    // with the time averages of the pressures.
    std::array<double, 2> forwardVR{};
    std::array<double, kCompartmentCount> Vmin{}; // m3, each volume's smallest of the cycle
    int64_t samples = 0; // steps of the cycle; 0 before the first cycle has ended
};

// The devices whose connections carry blood, as the laws switch them.
struct DevicesOn {
    bool pump;
    bool shunt;
    bool dialysis;
};

// Sums the steps of one cycle; Finish gives the cycle's averages and starts the next.
class FlowMeter {
public:
    // The state after a step of length dt; cycleStartV, for the step that began the cycle:
    // the volumes it began from (the model's cycle start, after any restore or refresh),
    // none for the other steps.
    void Add(const ModelState& state, DevicesOn devices, double dt,
             const std::array<double, kCompartmentCount>* cycleStartV);
    // At the cycle's end, after its last Add.
    MeasuredFlows Finish(double dt);

    // The connections measured by volume balance: the valves and the inertial ones.
    static constexpr std::array<int, 10> kBalancedConnections = {0, 1, 2, 6, 7, 8, 12, 15, 16, 24};

private:
    // The balanced connections' flows over the step to next, in m3/s.
    void AddStep(const ModelState& next, DevicesOn devices, double dt);

    std::array<double, kConnectionCount> m_flowSum{};     // of the values at the steps
    std::array<double, kConnectionCount> m_balancedSum{}; // of the balanced step flows
    std::array<double, kCompartmentCount> m_pressureSum{};
    std::array<double, kValveCount> m_backwardSum{}; // m3/s, the negative part
    std::array<double, kValveCount> m_forwardSum{};  // m3/s, the positive part
    int64_t m_samples = 0;
    int64_t m_steps = 0;
    std::array<double, kConnectionCount> m_previousF{};
    std::array<double, kCompartmentCount> m_previousV{};
};
