/*
 * Estimates from a patient's parameters and current state how fast the quickest mode of the
 * circulation is, and turns that and the pump's characteristic into warnings. FindRunHazards
 * compares the rate from FindStiffestMode with the step and, while the pump is on, asks
 * PumpWithoutOperatingPoint about its speed. Stiffness walks two tables of connections and keeps
 * the fastest rate it meets with a text saying where. NonFiniteCause joins hazards already found
 * with the values outside their limits.
 */
#include "RunHazards.h"

#include "model/Devices.h"
#include "model/ParameterEdit.h"
#include "model/Topology.h"

#include <cmath>
#include <cstdio>

using namespace compartment;
namespace cn = connection;

namespace {

// Three significant digits: 0.00055612 becomes 0.000556, and 5e-10 stays as it is.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

std::string Name(int compartmentIndex) {
    return std::string("the ") + CompartmentNames[compartmentIndex];
}

// A resistive connection: its ends, its resistance slot and the vessel whose filling
// scales its conductance (-1: none).
struct Resistive {
    int connection, from, to, slot, vessel;
};
// Together with kInertial this uses each resistance slot from 0 to 22 exactly once. A connection
// belongs in the table that fits its law: here the flow follows the pressure difference at once,
// there it has inertia.
constexpr Resistive kResistive[] = {
    {cn::RA_RV, RA, RV, 0, -1},
    {cn::Paa_Pc, Paa, Pc, 3, Paa},
    {cn::Pc_PV, Pc, PV, 4, Pc},
    {cn::PV_LA, PV, LA, 5, -1},
    {cn::LA_LV, LA, LV, 6, -1},
    {cn::Saa_Sc, Saa, Sc, 9, Saa},
    {cn::Sc_Sv, Sc, Sv, 10, Sc},
    {cn::Sv_RA, Sv, RA, 11, -1},
    {cn::Haa_Hv, Haa, Hv, 13, -1},
    {cn::Hv_Sv, Hv, Sv, 14, Hv},
    {cn::Saa_Kidney, Saa, Kidney, 17, Saa},
    {cn::Kidney_Sv, Kidney, Sv, 18, Kidney},
    {cn::Saa_SaaSvShunt, Saa, SaaSvShunt, 19, Saa},
    {cn::SaaSvShunt_Sv, SaaSvShunt, Sv, 20, SaaSvShunt},
    {cn::Saa_DialysisPump, Saa, DialysisPump, 21, Saa},
};

// An inertial connection: its ends, its resistance and inertance slots, and its flow
// area slot for a cannula (-1: none).
struct Inertial {
    int connection, from, to, slot, inertance, area;
};
constexpr Inertial kInertial[] = {
    {cn::RV_Pa, RV, Pa, 1, 0, -1},    {cn::Pa_Paa, Pa, Paa, 2, 1, -1},
    {cn::LV_Ao, LV, Ao, 7, 2, -1},    {cn::Ao_Saa, Ao, Saa, 8, 3, -1},
    {cn::Ao_Haa, Ao, Haa, 12, 4, -1}, {cn::LV_IRP, LA, IRP, 15, 5, 0},
    {cn::ORP_Ao, ORP, Ao, 16, 6, 1},  {cn::DialysisPump_Sv, DialysisPump, Sv, 22, 7, 2},
};

// Serves for one search: Find adds into m_conductance, so a second call on the same object would
// count each resistive connection twice. It holds references, so the patient must outlive it.
class Stiffness {
public:
    explicit Stiffness(const PatientModel& patient)
        : m_patient(patient), m_model(patient.Model), m_a(patient.Model.Active) {}

    StiffestMode Find() {
        for (const Resistive& k : kResistive) {
            if (!Runs(k.connection)) {
                continue;
            }
            // Conductance grows with the square of the filling: a vessel at twice its VU conducts
            // four times as much.
            const double g = k.vessel < 0 ? 1.0 : std::pow(Volume(k.vessel) / VU(k.vessel), 2.0);
            const double G = g / m_a.R[k.slot];
            // Two compliances joined by a conductance G even out at the rate G (1/C1 + 1/C2); with
            // G = 1, C1 = 2 and C2 = 4 that is 0.75. Both ends get the sum, and a compartment with
            // several connections adds them up. An infinite compliance contributes 0 through its
            // reciprocal.
            m_conductance[k.from] += G * (1 / Compliance(k.from) + 1 / Compliance(k.to));
            m_conductance[k.to] += G * (1 / Compliance(k.to) + 1 / Compliance(k.from));
        }
        for (int i = 0; i < kCompartmentCount; ++i) {
            // A compartment without a running resistive connection still has the rate 0 here and
            // cannot win.
            Consider(m_conductance[i], Name(i) + " (" + ComplianceText(i) +
                                           ", drained through the resistances of its "
                                           "connections)");
        }
        for (const int i : {Pa, Ao}) {
            ConsiderViscous(i);
        }
        for (const Inertial& k : kInertial) {
            if (Runs(k.connection)) {
                ConsiderInertial(k);
            }
        }
        return m_stiffest;
    }

private:
    // Connections of a device that is off carry no flow in this estimate, so their resistances and
    // inertances must not raise a warning. Connections not listed here always count.
    bool Runs(int connection) const {
        switch (connection) {
        case cn::LV_IRP:
        case cn::ORP_Ao:
            return m_model.PumpOn();
        case cn::Saa_SaaSvShunt:
        case cn::SaaSvShunt_Sv:
            return m_model.ShuntOn();
        case cn::Saa_DialysisPump:
        case cn::DialysisPump_Sv:
            return m_model.DialysisOn();
        default:
            return true;
        }
    }

    double Volume(int i) const { return m_model.State.V[i]; }
    // kElasticSlot translates a compartment's index into its place in the VU and C arrays, which
    // are not indexed by compartment.
    double VU(int i) const { return m_a.VU[kElasticSlot[i]]; }

    // m3/Pa; infinite for a pressure source and a chamber whose wall has no stiffness.
    double Compliance(int i) const {
        if (i == DialysisPump || i == RP) {
            return INFINITY;
        }
        if (i == RA || i == RV || i == LA || i == LV) {
            // The result is the reciprocal of that slope, since the callers divide by the
            // compliance.
            const ChamberParameters& c = Chamber(i).Active;
            // dP/dV of the chamber's law: 2 h E / (r V0).
            return c.r * c.V0 / (2 * c.h * c.E);
        }
        return m_a.C[kElasticSlot[i]];
    }

    const CHeartChamber& Chamber(int i) const {
        // Whatever is not RA, RV or LA ends up as LV, so the index must already be known to be a
        // chamber's.
        return i == RA   ? m_patient.RA
               : i == RV ? m_patient.RV
               : i == LA ? m_patient.LA
                         : m_patient.LV;
    }

    std::string ComplianceText(int i) const {
        if (i == RA || i == RV || i == LA || i == LV) {
            return "its wall, " + Number(Compliance(i)) + " m3/Pa from r, V0, h and E";
        }
        return "C[" + std::to_string(kElasticSlot[i]) + "] = " + Number(Compliance(i)) + " m3/Pa";
    }

    // The viscous wall of Pa and Ao acts on every inertial flow in and out at once.
    void ConsiderViscous(int i) {
        // The wall adds a pressure of eta / C times the net inflow, and each inertial flow answers
        // with 1 / L of it. The flows share that pressure, so their 1 / L add up to a single rate,
        // eta / C times the sum, in 1/s.
        const double eta = m_a.ViscosityCoef[i == Pa ? viscous::Pa : viscous::Ao];
        double inverseInertance = 0;
        std::string inertances;
        for (const Inertial& k : kInertial) {
            if ((k.from == i || k.to == i) && Runs(k.connection)) {
                inverseInertance += 1 / m_a.L[k.inertance];
                inertances += inertances.empty() ? "" : ", ";
                inertances += "L[" + std::to_string(k.inertance) + "]";
            }
        }
        Consider(eta / Compliance(i) * inverseInertance,
                 Name(i) + " (" + ComplianceText(i) + " with its wall viscosity ViscosityCoef[" +
                     std::to_string(i == Pa ? viscous::Pa : viscous::Ao) + "] = " + Number(eta) +
                     " s, acting on the inertial flows through " + inertances + ")");
    }

    // dF/dt = (dP - R F - ...) / L between two compliances: a damped oscillator.
    void ConsiderInertial(const Inertial& k) {
        const double L = m_a.L[k.inertance];
        double damping = m_a.R[k.slot] / L;
        if (k.area >= 0) {
            // The Bernoulli loss rho F^2 / (2 A^2) brakes at rho |F| / A^2.
            const double A = m_a.FlowArea[k.area];
            // The loss depends on the flow in State, so the estimate changes with the moment it is
            // taken: at zero flow this term vanishes and only R / L damps.
            damping += m_a.Consistency * std::fabs(m_model.State.F[k.connection]) / (A * A) / L;
        }
        const double omega2 = (1 / Compliance(k.from) + 1 / Compliance(k.to)) / L;
        // The rate is the size of the larger root of s^2 + damping s + omega2 = 0. With damping 5
        // and omega2 4 the roots are real and the faster is (5 + 3) / 2 = 4; with damping 2 they
        // are complex, and both have the size sqrt(4) = 2.
        const double rate = damping * damping >= 4 * omega2
                                ? (damping + std::sqrt(damping * damping - 4 * omega2)) / 2
                                : std::sqrt(omega2);
        Consider(rate, std::string("the connection ") + ConnectionNames[k.connection] + " (L[" +
                           std::to_string(k.inertance) + "] = " + Number(L) + " Pa*s2/m3, R[" +
                           std::to_string(k.slot) + "] = " + Number(m_a.R[k.slot]) + " Pa*s/m3)");
    }

    // On a tie the mode considered first stays, and while no rate exceeds 0 the result keeps its
    // rate of 0 and an empty text.
    void Consider(double rate, std::string where) {
        // Not a number, as from values no parameter can hold, is told as those values.
        if (rate > m_stiffest.rate) {
            m_stiffest = {rate, std::move(where)};
        }
    }

    const PatientModel& m_patient;
    const CCirculationModel& m_model;
    const ModelParameters& m_a;
    double m_conductance[kCompartmentCount] = {};
    StiffestMode m_stiffest;
};

} // namespace

StiffestMode FindStiffestMode(const PatientModel& patient) {
    return Stiffness(patient).Find();
}

std::string PumpWithoutOperatingPoint(int32_t speed) {
    if (speed < 1000 || speed > 3000) {
        return {}; // the pump stands still
    }
    // The characteristic is a quadratic in the head p (mmHg): a0 + a1 p + a2 p^2.
    const double q0 = PumpFlowLitresPerMinute(speed, 0);
    // Three heads 100 mmHg apart determine the quadratic exactly. Flows of 5, 2 and 3 l/min give
    // a2 = (3 - 4 + 5) / 20000 = 0.0002 and a1 = -0.03 - 0.02 = -0.05.
    const double q1 = PumpFlowLitresPerMinute(speed, 100);
    const double q2 = PumpFlowLitresPerMinute(speed, 200);
    const double a2 = (q2 - 2 * q1 + q0) / (2 * 100.0 * 100.0);
    const double a1 = (q1 - q0) / 100 - a2 * 100;
    // Without an upward curve there is no lowest flow after which it rises again. Written as a
    // negation, the test also leaves here when a2 is not a number.
    if (!(a2 > 0)) {
        return {};
    }
    // The vertex of the parabola: in the example above the flow is least at 0.05 / 0.0004 = 125
    // mmHg, with 5 - 6.25 + 3.125 = 1.875 l/min. That is above zero, so the warning is given.
    const double turn = -a1 / (2 * a2);
    const double least = q0 + a1 * turn + a2 * turn * turn;
    if (!(least > 0) || !(turn > 0)) {
        return {};
    }
    return "the rotary pump at " + std::to_string(speed) +
           " rot/min has no stable operating point: no head stops it (its flow never falls "
           "below " +
           Number(least) + " l/min) and above " + Number(turn) +
           " mmHg its flow rises with the head, so the pump turns into a negative resistance "
           "that empties its inlet";
}

std::vector<RunHazard> FindRunHazards(const PatientModel& patient, double step) {
    std::vector<RunHazard> hazards;
    const StiffestMode stiffest = FindStiffestMode(patient);
    // At a rate of 5000 1/s a step of 0.001 s gives 5, above the bound, and the text names 2.78 /
    // 5000 = 0.000556 s as the limit.
    if (step * stiffest.rate > kRungeKuttaBound) {
        hazards.push_back({"step", "the step of " + Number(step) +
                                       " s is too long for the stiffest part of the model, " +
                                       stiffest.where +
                                       ": the Runge-Kutta step is stable there "
                                       "only below about " +
                                       Number(kRungeKuttaBound / stiffest.rate) + " s"});
    }
    // The speed of a pump that is off has no effect on the run, so it is not judged.
    if (patient.Model.PumpOn()) {
        if (std::string pump = PumpWithoutOperatingPoint(patient.Model.Active.Speed);
            !pump.empty()) {
            hazards.push_back({"pump", std::move(pump)});
        }
    }
    return hazards;
}

std::string NonFiniteCause(const PatientModel& patient, const std::vector<RunHazard>& hazards) {
    std::string text;
    for (const RunHazard& hazard : hazards) {
        text += text.empty() ? "" : "; ";
        text += hazard.text;
    }
    // This is looked up here and not among the hazards, so it can be the sole cause named when the
    // hazards passed in are empty.
    if (const std::vector<ParameterEdit> outside = ValuesOutsideLimits(patient, true);
        !outside.empty()) {
        text += text.empty() ? "" : "; ";
        text += "the patient holds values its parameters cannot hold: " +
                DescribeValuesOutsideLimits(outside);
    }
    return text;
}
