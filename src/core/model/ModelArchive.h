#pragma once
// The model's and the chambers' blocks of the patient file. Each block is the edited
// parameters followed by the integrated state at the start of the current cycle, with no
// tag or length. Written always in the current layout (model 880 bytes, each chamber
// 152); the model is also read in the layout of older files (728 bytes), which leaves
// the kidney, shunt and dialysis fields and the newer slots as they were. A patient with
// the length-dependent activation has one tagged block more after the chambers'.
//
// Templated on the archive, which needs IsStoring() and << / >> for double and int32_t,
// so the model knows nothing of files.

#include "CCirculationModel.h"
#include "CHeartChamber.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace model_archive {

inline constexpr int kModelBlockBytes = 880;
inline constexpr int kModelBlockBytesVersion0 = 728;
inline constexpr int kChamberBlockBytes = 152;

// Visits the fields of the current model block in file order.
template <class Field>
void VisitModelBlock(Field&& field, ModelParameters& p, ModelState& s) {
    for (int i = 0; i < 3; ++i) {
        field(p.FlowArea[i]);
    }
    for (int k = 0; k < 14; ++k) {
        field(p.C[k]);
        field(p.VU[k]);
    }
    for (int k = 0; k < 23; ++k) {
        field(p.R[k]);
    }
    for (int k = 0; k < 8; ++k) {
        field(p.L[k]);
    }
    field(p.InertiaCoef[0]);
    field(p.ViscosityCoef[0]);
    field(p.InertiaCoef[1]);
    field(p.ViscosityCoef[1]);
    for (int v = 0; v < 4; ++v) {
        field(p.ValveTime[v]);
        field(p.Incompetence[v]);
    }
    for (int i = 0; i < 3; ++i) {
        field(p.Activate[i]);
    }
    field(p.Speed);
    field(p.PAmpl);
    field(p.DialysisPeriod);
    field(p.Frequency);
    field(p.Consistency);
    field(p.Weight);
    field(p.Height);
    for (int i = 0; i < 20; ++i) {
        field(s.V[i]);
    }
    for (int k : kInertialConnections) {
        field(s.F[k]);
    }
}

// Visits the fields of the older model block, which predates the kidney, the shunt and
// the dialysis circuit, in file order.
template <class Field>
void VisitModelBlockVersion0(Field&& field, ModelParameters& p, ModelState& s) {
    for (int i = 0; i < 2; ++i) {
        field(p.FlowArea[i]);
    }
    for (int k = 0; k < 12; ++k) {
        field(p.C[k]);
        field(p.VU[k]);
    }
    for (int k = 0; k < 17; ++k) {
        field(p.R[k]);
    }
    for (int k = 0; k < 7; ++k) {
        field(p.L[k]);
    }
    field(p.InertiaCoef[0]);
    field(p.ViscosityCoef[0]);
    field(p.InertiaCoef[1]);
    field(p.ViscosityCoef[1]);
    for (int v = 0; v < 4; ++v) {
        field(p.ValveTime[v]);
        field(p.Incompetence[v]);
    }
    field(p.Frequency);
    field(p.Consistency);
    field(p.Activate[0]);
    field(p.Speed);
    field(p.Weight);
    field(p.Height);
    for (int i = 0; i < 17; ++i) {
        field(s.V[i]);
    }
    for (int j = 0; j < 7; ++j) {
        field(s.F[kInertialConnections[j]]);
    }
}

// Visits the fields of a chamber block in file order: eleven parameters, eight state
// values.
template <class Field>
void VisitChamberBlock(Field&& field, ChamberParameters& p, ChamberState& s) {
    field(p.gNa);
    field(p.gNaC);
    field(p.gS);
    field(p.gK);
    field(p.gX);
    field(p.cIst);
    field(p.h);
    field(p.r);
    field(p.E);
    field(p.kChem);
    field(p.V0);
    field(s.gateX1);
    field(s.gateD);
    field(s.gateF);
    field(s.gateM);
    field(s.gateH);
    field(s.gateJ);
    field(s.CCa);
    field(s.Vm);
}

// The length-dependent activation of the four chambers, in a newer layout of the file
// only: a tag, then the exponent and the reference volume of RA, RV, LA and LV (68
// bytes). Written after the LV block where any exponent is not 0, so that a reader of
// the older layout, which takes no bytes after the LV block, refuses such a file rather
// than drop the law.
inline constexpr int32_t kLengthActivationTag = 0x3141444c; // "LDA1" in the file
inline constexpr int kLengthActivationBlockBytes = 4 + 8 * 8;

// Whether the patient needs the newer layout.
inline bool UsesLengthActivation(const std::array<CHeartChamber*, 4>& fileOrder) {
    for (CHeartChamber* chamber : fileOrder) {
        bool on = false;
        chamber->EditParameters([&on](ChamberParameters& p) { on = p.FrankStarling != 0; });
        if (on) {
            return true;
        }
    }
    return false;
}

// Stores or reads the block for the chambers in file order. A read takes the values
// into Edited and Active of every chamber only once all are read; a wrong tag throws
// what the archive throws for a value it cannot take.
template <class Archive, class WrongTag>
void SerializeLengthActivation(Archive& archive, const std::array<CHeartChamber*, 4>& fileOrder,
                               WrongTag&& wrongTag) {
    if (archive.IsStoring()) {
        archive << kLengthActivationTag;
        for (CHeartChamber* chamber : fileOrder) {
            chamber->EditParameters([&archive](ChamberParameters& p) {
                archive << p.FrankStarling;
                archive << p.Vref;
            });
        }
        return;
    }
    int32_t tag = 0;
    archive >> tag;
    if (tag != kLengthActivationTag) {
        wrongTag();
    }
    double values[8];
    for (double& value : values) {
        archive >> value;
    }
    for (int c = 0; c < 4; ++c) {
        fileOrder[c]->EditParameters([&values, c](ChamberParameters& p) {
            p.FrankStarling = values[2 * c];
            p.Vref = values[2 * c + 1];
        });
        fileOrder[c]->TakeEditedParameters();
    }
}

} // namespace model_archive

template <class Archive>
void CCirculationModel::Serialize(Archive& archive, int version) {
    // Blocks are exchanged through copies: Edited is read and written only under its
    // lock, and a read that fails half-way leaves both sets as they were.
    ModelParameters parameters;
    {
        std::lock_guard lock(EditedMutex);
        parameters = Edited;
    }
    ModelState start = CycleStart;
    if (archive.IsStoring()) {
        model_archive::VisitModelBlock([&archive](auto& x) { archive << x; }, parameters, start);
        return;
    }
    const auto read = [&archive](auto& x) { archive >> x; };
    if (version == 1) {
        model_archive::VisitModelBlock(read, parameters, start);
    } else if (version == 0) {
        model_archive::VisitModelBlockVersion0(read, parameters, start);
    }
    {
        std::lock_guard lock(EditedMutex);
        Edited = parameters;
    }
    CopyIntegrated(start, CycleStart);
    // As if the stored cycle start had just been reached.
    CopyIntegrated(CycleStart, State);
    CopyIntegrated(State, Initial);
    TakeEditedParameters();
}

template <class Archive>
void CHeartChamber::Serialize(Archive& archive, int version) {
    ChamberParameters parameters;
    {
        std::lock_guard lock(EditedMutex);
        parameters = Edited;
    }
    ChamberState start = CycleStart;
    if (archive.IsStoring()) {
        model_archive::VisitChamberBlock([&archive](auto& x) { archive << x; }, parameters, start);
        return;
    }
    if (version == 0 || version == 1) {
        model_archive::VisitChamberBlock([&archive](auto& x) { archive >> x; }, parameters, start);
    }
    {
        std::lock_guard lock(EditedMutex);
        CopyEditableFields(parameters, Edited);
    }
    CopyIntegrated(start, CycleStart);
    CopyIntegrated(CycleStart, State);
    CopyIntegrated(State, Initial);
    TakeEditedParameters();
}
