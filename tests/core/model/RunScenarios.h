/*
 * Drives a patient through named runs and reduces each cycle to one 64-bit hash. AllScenarios
 * pairs each name with a closure that edits the patient and calls RunCycles; that steps
 * RunModelPass, hands the state after every pass to AddPatient and stores the Digest's value when
 * the cycle ends. A mismatch therefore tells which cycle differed, but not which value. Values are
 * hashed in sequence, so digests compare only between builds that add the same fields in the same
 * order. A run leaves its patient changed, so each one needs a fresh patient.
 */
#pragma once
// The runs the model is compared on, step by step: the defaults, a heart-rate change,
// each device, an applied edit of the model and of a chamber, a restore and a volume
// refresh. Every value a step leaves behind is folded into a digest per cycle, so that
// two code paths (or two builds) can be compared bit for bit.

#include "model/RunPass.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace run_scenarios {

// FNV-1a over the bit patterns of the values.
class Digest {
public:
    // Hashing the bits makes this stricter than ==: 0.0 and -0.0 give different digests, while
    // NaNs with equal bits agree. Shifts take the low byte first whatever the host's byte order,
    // so 1.0 (0x3ff0000000000000) goes in as six zero bytes, then 0xf0, then 0x3f.
    void Add(double x) {
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        for (int i = 0; i < 8; ++i) {
            value_ = (value_ ^ ((bits >> (8 * i)) & 0xff)) * 0x100000001b3ULL;
        }
        ++count_;
    }
    // Every int32_t is exact in a double, so no two integers merge here; 5 and 5.0 hash alike.
    void Add(int32_t x) { Add(static_cast<double>(x)); }
    template <size_t N>
    void Add(const std::array<double, N>& xs) {
        for (double x : xs) {
            Add(x);
        }
    }
    uint64_t Value() const { return value_; }
    long Count() const { return count_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ULL;
    // Counts doubles, not calls: an array of N values adds N.
    long count_ = 0;
};

// The order of these lines is part of the digest. Moving, adding or dropping one changes every
// digest, which matters when they are compared with those of another build.
inline void AddModelState(Digest& d, const ModelState& s) {
    d.Add(s.StepInCycle);
    d.Add(s.Time);
    d.Add(s.CycleStartTime);
    d.Add(s.AvDelay);
    d.Add(s.AvDelayLead);
    d.Add(s.EjectionTime);
    d.Add(s.CycleLength);
    d.Add(s.F);
    d.Add(s.V);
    d.Add(s.Vmin);
    d.Add(s.Vmax);
    d.Add(s.P);
    d.Add(s.Pmin);
    d.Add(s.Pmax);
}

inline void AddChamber(Digest& d, const CHeartChamber& c) {
    const ChamberState& s = c.State;
    d.Add(s.StepInCycle);
    // A braced list has a single element type, so a member of another type cannot join it and
    // needs its own Add.
    for (double x : {s.Time, s.gateM, s.gateH, s.gateJ, s.gateD, s.gateF, s.gateX1, s.INa, s.Is,
                     s.IK, s.Ix, s.Ist, s.Vm, s.CCa}) {
        d.Add(x);
    }
    for (const auto& row : c.StageY()) {
        for (double x : row) {
            d.Add(x);
        }
    }
}

inline void AddIndices(Digest& d, const HemodynamicIndices& x) {
    d.Add(x.BSA);
    d.Add(x.SV);
    d.Add(x.EF);
    d.Add(x.CO);
    d.Add(x.SVI);
    d.Add(x.COI);
    d.Add(x.MeanP);
    d.Add(x.VR);
    d.Add(x.SW);
    d.Add(x.SWI);
    d.Add(x.VRI);
}

// Every value of the patient after a pass.
inline void AddPatient(Digest& d, PatientModel& p) {
    const CCirculationModel& m = p.Model;
    AddModelState(d, m.State);
    AddModelState(d, m.CycleStart);
    d.Add(m.ValveOpen);
    d.Add(m.ValveDirection);
    for (const auto& row : m.StageV()) {
        for (double x : row) {
            d.Add(x);
        }
    }
    for (const auto& row : m.StageF()) {
        for (double x : row) {
            d.Add(x);
        }
    }
    AddIndices(d, m.Indices);
    // Nothing that identifies a chamber is hashed, so its place in this order is all that ties
    // values to it.
    for (const CHeartChamber* c : p.FileOrder()) {
        AddChamber(d, *c);
    }
}

// Runs whole cycles with the indices on; one digest per cycle.
inline void RunCycles(PatientModel& p, int cycles, std::vector<uint64_t>& digests) {
    for (int cycle = 0; cycle < cycles; ++cycle) {
        // A fresh digest per cycle keeps a difference in one cycle out of the hash of the next,
        // unless the state itself still differs.
        Digest d;
        while (true) {
            const bool ended = RunModelPass(p, true).cycleEnded;
            // Hashed after every pass, the ending one included, so that a difference which later
            // passes overwrite still shows.
            AddPatient(d, p);
            if (ended) {
                break;
            }
        }
        digests.push_back(d.Value());
    }
}

struct Scenario {
    std::string name;
    std::function<void(PatientModel&, std::vector<uint64_t>&)> run;
};

// The two parts always add up to cycles, so every scenario yields one digest per cycle asked for.
// An odd count gives the second part the extra cycle: 3 splits into 1 and 2. With 1 the first part
// is empty and the change comes before any cycle.
inline std::vector<Scenario> AllScenarios(int cycles) {
    const int before = cycles / 2;
    const int after = cycles - before;
    // The closures outlive this call, so they must capture the counts by value.
    return {
        {"defaults", [=](PatientModel& p, std::vector<uint64_t>& d) { RunCycles(p, cycles, d); }},
        {"heart rate 110",
         [=](PatientModel& p, std::vector<uint64_t>& d) {
             RunCycles(p, before, d);
             p.Model.EditParameters([](ModelParameters& a) { a.Frequency = 110; });
             // Requested between the two parts: with three cycles, digest 0 precedes the change
             // and digests 1 and 2 follow it.
             p.Model.RequestApplyEdits(false);
             RunCycles(p, after, d);
         }},
        {"rotation pump",
         [=](PatientModel& p, std::vector<uint64_t>& d) {
             p.Model.EditParameters([](ModelParameters& a) {
                 a.Activate[0] = 1;
                 a.Speed = 2200;
             });
             // Taken before the first cycle, so no digest of this run shows the patient without
             // the pump.
             p.TakeEditedParameters();
             RunCycles(p, cycles, d);
         }},
        {"shunt",
         [=](PatientModel& p, std::vector<uint64_t>& d) {
             RunCycles(p, before, d);
             p.Model.EditParameters([](ModelParameters& a) { a.Activate[1] = 1; });
             p.Model.RequestApplyEdits(false);
             RunCycles(p, after, d);
         }},
        {"dialysis",
         [=](PatientModel& p, std::vector<uint64_t>& d) {
             p.Model.EditParameters([](ModelParameters& a) {
                 a.Activate[2] = 1;
                 a.DialysisPeriod = 0.7;
             });
             p.TakeEditedParameters();
             RunCycles(p, cycles, d);
         }},
        {"all devices",
         [=](PatientModel& p, std::vector<uint64_t>& d) {
             p.Model.EditParameters([](ModelParameters& a) { a.Activate = {1, 1, 1}; });
             p.TakeEditedParameters();
             RunCycles(p, cycles, d);
         }},
        {"applied edit",
         [=](PatientModel& p, std::vector<uint64_t>& d) {
             RunCycles(p, before, d);
             p.Model.EditParameters([](ModelParameters& a) {
                 a.R[9] = 1.5e8;
                 a.C[3] = 5e-7;
                 a.Incompetence[3] = 0.05;
                 a.ViscosityCoef[1] = 0.25;
             });
             p.Model.RequestApplyEdits(false);
             // The model and the chamber hold their own parameters, so each is edited and asked
             // separately. Both requests come before the next pass, so no cycle is run between
             // them.
             p.LV.EditParameters([](ChamberParameters& c) {
                 c.gK = 0.8;
                 c.E = 520;
             });
             p.LV.RequestApplyEdits(false);
             RunCycles(p, after, d);
         }},
        {"length-dependent activation",
         [=](PatientModel& p, std::vector<uint64_t>& d) {
             // Both ventricles from the first cycle, an atrium's applied later.
             for (CHeartChamber* c : {&p.LV, &p.RV}) {
                 c->EditParameters([](ChamberParameters& x) { x.FrankStarling = 1; });
             }
             p.TakeEditedParameters();
             RunCycles(p, before, d);
             p.LA.EditParameters([](ChamberParameters& x) {
                 x.FrankStarling = 2.5;
                 x.Vref = 2.5e-5;
             });
             p.LA.RequestApplyEdits(false);
             RunCycles(p, after, d);
         }},
        {"restore",
         [=](PatientModel& p, std::vector<uint64_t>& d) {
             RunCycles(p, before, d);
             // Asked of the whole patient and with true, where the other scenarios pass false to
             // the model or one chamber. No parameter was edited before it.
             p.RequestApplyEdits(true);
             RunCycles(p, after, d);
         }},
        {"refreshed volumes",
         [=](PatientModel& p, std::vector<uint64_t>& d) {
             RunCycles(p, before, d);
             p.Model.SetCycleStartVolume(compartment::Sv, 0.003);
             p.Model.RequestRefreshVolumes();
             RunCycles(p, after, d);
         }},
    };
}

} // namespace run_scenarios
