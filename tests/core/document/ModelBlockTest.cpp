// The model's and the chambers' blocks: what a store writes and what a load brings back
// to life.

#include "document/Archive.h"
#include "document/ArchiveException.h"
#include "document/MemoryStream.h"
#include "model/ModelArchive.h"
#include "model/ParameterTable.h"
#include "model/PatientModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Serialize works in both directions and the archive decides which: built on a sink it stores,
// built on a source it loads. The helper hands back the bytes written for the whole model block.
Bytes StoreModel(CCirculationModel& model) {
    MemorySink sink;
    Archive archive(sink);
    model.Serialize(archive, 1);
    return sink.Bytes();
}

// Loads into a model that already holds defaults, so a test can tell what the block replaced and
// what it left alone. An exception from a block that is too short passes through to the caller,
// with nothing undone here.
void LoadModel(CCirculationModel& model, const Bytes& bytes, int version = 1) {
    MemorySource source(bytes);
    Archive archive(source);
    model.Serialize(archive, version);
}

} // namespace

// The version passed to a store must not change the block: 0 and 1 both give 880 bytes for the
// model, and each chamber adds a block of 152 bytes of its own.
TEST(ModelBlock, BlocksHaveTheirFixedSizesWhateverTheVersion) {
    PatientModel patient;
    EXPECT_EQ(StoreModel(patient.Model).size(), 880u);
    MemorySink sink;
    Archive archive(sink);
    patient.Model.Serialize(archive, 0); // a store always writes the current layout
    EXPECT_EQ(sink.Bytes().size(), 880u);
    for (CHeartChamber* chamber : patient.FileOrder()) {
        MemorySink chamberSink;
        Archive chamberArchive(chamberSink);
        chamber->Serialize(chamberArchive, 1);
        EXPECT_EQ(chamberSink.Bytes().size(), 152u);
    }
}

TEST(ModelBlock, LoadMakesTheStoredEditsActiveAndTheStoredStartTheState) {
    PatientModel source;
    source.Model.EditParameters([](ModelParameters& p) {
        p.R[9] = 1.5e8;   // edited, not applied: Active keeps the default
        p.Frequency = 60; // a 1 s cycle
        // The switches are stored as whole int32 values, so 7 and -1 come back as they are and are
        // not reduced to 1. Both PumpOn and ShuntOn are true with them.
        p.Activate = {7, -1, 0};
        p.Incompetence[1] = 0.25;
    });
    source.Model.CycleStart.V[3] = 2.5e-4;
    source.Model.CycleStart.F[24] = 1e-6;
    source.Model.State.V[3] = 9.9; // the running state is not stored
    // Without this difference the test would prove little: 1.5e8 in the target must have come from
    // the source's Edited set, since its Active set does not hold it.
    ASSERT_NE(source.Model.Active.R[9], 1.5e8);

    PatientModel target;
    LoadModel(target.Model, StoreModel(source.Model));
    const CCirculationModel& m = target.Model;
    EXPECT_EQ(m.Active.R[9], 1.5e8);
    EXPECT_EQ(m.Edited.R[9], 1.5e8);
    EXPECT_EQ(m.Active.Activate, (std::array<int32_t, 3>{7, -1, 0}));
    EXPECT_TRUE(m.PumpOn());
    EXPECT_TRUE(m.ShuntOn());
    // The cycle length follows from the loaded frequency of 60, as the source's running state is
    // not in the block.
    EXPECT_EQ(m.State.CycleLength, 1.0);
    // The load also sets up the valve opening from the stored incompetence, 0.25 for this valve.
    EXPECT_EQ(m.ValveOpen[1], 0.25);
    // The one stored start state ends up in all three states. Had the running state been stored
    // instead, V[3] would be 9.9 here.
    for (const ModelState* s : {&m.CycleStart, &m.State, &m.Initial}) {
        EXPECT_EQ(s->V[3], 2.5e-4);
        EXPECT_EQ(s->F[24], 1e-6);
        EXPECT_EQ(s->V, source.Model.CycleStart.V);
    }
}

TEST(ModelBlock, ChamberLoadMakesTheStoredEditsActiveAndTheStoredStartTheState) {
    PatientModel source;
    source.LV.EditParameters([](ChamberParameters& p) { p.kChem = 1.2e8; });
    source.LV.CycleStart.Vm = -42;
    MemorySink sink;
    Archive out(sink);
    source.LV.Serialize(out, 1);

    PatientModel target;
    MemorySource bytes(sink.Bytes());
    Archive in(bytes);
    target.LV.Serialize(in, 0); // the chamber block is the same in both versions
    EXPECT_EQ(target.LV.Active.kChem, 1.2e8);
    EXPECT_EQ(target.LV.State.Vm, -42);
    EXPECT_EQ(target.LV.Initial.Vm, -42);
    // Both patients start with the same default, so equality shows that the load left this value
    // alone while it replaced the others.
    EXPECT_EQ(target.LV.Active.StimStart, source.LV.Active.StimStart); // not stored
}

TEST(ModelBlock, DiscardLoadUndoesABlockThatEndedEarly) {
    PatientModel source;
    // 7 and 3 in every element make leftovers of the failed load easy to recognise, wherever the
    // read stopped.
    source.Model.EditParameters([](ModelParameters& p) { p.R.fill(7); });
    source.Model.CycleStart.V.fill(3);
    Bytes bytes = StoreModel(source.Model);
    // 700 of the 880 bytes: the read gets well into the block before it runs out.
    bytes.resize(700);

    PatientModel target;
    // A copy taken before the load, because the comparison needs values that the load cannot have
    // touched.
    const ModelParameters defaults = target.Model.Active;
    EXPECT_THROW(LoadModel(target.Model, bytes), ArchiveException);
    // To be called after a load that threw. Edited then matches the active defaults again and
    // CycleStart matches the running state.
    target.Model.DiscardLoad();
    EXPECT_EQ(target.Model.Edited.R, defaults.R);
    EXPECT_EQ(target.Model.CycleStart.V, target.Model.State.V);
    // Equality with State alone would also hold if the stored 3 had reached both states, so this
    // rules that out.
    EXPECT_NE(target.Model.CycleStart.V[0], 3);
}

// Versions on either side of the known 0 and 1 are passed over without an exception. Three bytes
// are too few for either block, so an attempted read would show up in what remains.
TEST(ModelBlock, AnUnknownVersionReadsNothing) {
    PatientModel patient;
    const Bytes bytes = {1, 2, 3};
    MemorySource source(bytes);
    Archive archive(source);
    patient.Model.Serialize(archive, 2);
    patient.RA.Serialize(archive, -1);
    EXPECT_EQ(source.Remaining(), 3u);
}

TEST(ModelBlock, EveryParameterOfTheTableIsStoredAndReadBack) {
    PatientModel source;
    // A value of its own for every entry; switches and the speed are whole numbers.
    double value = 1;
    // The value is raised before use, so the first entry gets 2: 0.0025 if it is a real, 2 if it
    // is an integer.
    for (const ParameterEntry& entry : ParameterTable()) {
        const ParameterField field = entry.EditedField(source);
        value += 1;
        // An entry gives a pointer to either a real or an integer; a null real pointer means the
        // integer one is to be used.
        if (field.real != nullptr) {
            *field.real = value * 1.25e-3;
        } else {
            *field.integer = static_cast<int32_t>(value);
        }
    }
    PatientModel target;
    LoadModel(target.Model, StoreModel(source.Model));
    const auto source_chambers = source.FileOrder();
    const auto target_chambers = target.FileOrder();
    // Both lists are in file order, so index c names the same chamber in source and target. Each
    // goes through a sink of its own.
    for (size_t c = 0; c < 4; ++c) {
        MemorySink sink;
        Archive out(sink);
        source_chambers[c]->Serialize(out, 1);
        MemorySource bytes(sink.Bytes());
        Archive in(bytes);
        target_chambers[c]->Serialize(in, 1);
    }
    // The length-dependent activation goes in the block after the chambers'.
    MemorySink sink;
    Archive out(sink);
    model_archive::SerializeLengthActivation(out, source_chambers, [] {});
    EXPECT_EQ(sink.Bytes().size(), static_cast<size_t>(model_archive::kLengthActivationBlockBytes));
    MemorySource bytes(sink.Bytes());
    Archive in(bytes);
    // The callback runs when the block's tag is not the expected one, which fails the test here.
    // The store above has nothing to check and passes an empty one.
    model_archive::SerializeLengthActivation(in, target_chambers, [] { FAIL() << "wrong tag"; });
    // Edited fields are compared on both sides, exactly and not within a tolerance: storing must
    // not round a value. The entry's name tells which parameter was lost.
    for (const ParameterEntry& entry : ParameterTable()) {
        const ParameterField stored = entry.EditedField(source);
        const ParameterField read = entry.EditedField(target);
        if (stored.real != nullptr) {
            EXPECT_EQ(*read.real, *stored.real) << entry.name;
        } else {
            EXPECT_EQ(*read.integer, *stored.integer) << entry.name;
        }
    }
}
