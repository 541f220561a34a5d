// The .ptn layout byte for byte: a new patient against bytes built from the layout
// tables, and an older file built the same way read through the fallback.

#include "HandMadeBytes.h"
#include "TempDir.h"
#include "document/Archive.h"
#include "document/CPacientDoc.h"
#include "document/MemoryStream.h"

#include <gtest/gtest.h>

namespace {

// The model block of the current layout, by the offsets of its table.
Bytes ModelBlock(const ModelParameters& p, const ModelState& s) {
    // The fields below tile all 880 bytes with no gap. The 0xCC fill makes an offset that nobody
    // writes stand out in a comparison, where a zero could pass for a real value.
    Bytes b(880, 0xCC);
    for (int i = 0; i < 3; ++i) {
        PutDouble(b, 8 * i, p.FlowArea[i]);
    }
    // C and VU alternate, so each pair takes 16 bytes: k = 13 puts C at 232 and VU at 240, and the
    // block ends at 248, where R starts.
    for (int k = 0; k < 14; ++k) {
        PutDouble(b, 24 + 16 * k, p.C[k]);
        PutDouble(b, 32 + 16 * k, p.VU[k]);
    }
    for (int k = 0; k < 23; ++k) {
        PutDouble(b, 248 + 8 * k, p.R[k]);
    }
    for (int k = 0; k < 8; ++k) {
        PutDouble(b, 432 + 8 * k, p.L[k]);
    }
    PutDouble(b, 496, p.InertiaCoef[0]);
    PutDouble(b, 504, p.ViscosityCoef[0]);
    PutDouble(b, 512, p.InertiaCoef[1]);
    PutDouble(b, 520, p.ViscosityCoef[1]);
    for (int v = 0; v < 4; ++v) {
        PutDouble(b, 528 + 16 * v, p.ValveTime[v]);
        PutDouble(b, 536 + 16 * v, p.Incompetence[v]);
    }
    // Three Activate values and Speed are 4 bytes each and fill 592 to 607, which brings the next
    // double to 608, a multiple of 8 again.
    for (int i = 0; i < 3; ++i) {
        PutInt32(b, 592 + 4 * i, p.Activate[i]);
    }
    PutInt32(b, 604, p.Speed);
    PutDouble(b, 608, p.PAmpl);
    PutDouble(b, 616, p.DialysisPeriod);
    PutDouble(b, 624, p.Frequency);
    PutDouble(b, 632, p.Consistency);
    PutDouble(b, 640, p.Weight);
    PutDouble(b, 648, p.Height);
    for (int i = 0; i < 20; ++i) {
        PutDouble(b, 656 + 8 * i, s.V[i]);
    }
    // Only these eight entries of F are stored, packed in this order: F[12] is fifth and lands at
    // 816 + 8 * 4 = 848.
    const int flows[8] = {1, 2, 7, 8, 12, 15, 16, 24};
    for (int j = 0; j < 8; ++j) {
        PutDouble(b, 816 + 8 * j, s.F[flows[j]]);
    }
    // PutDouble can lengthen the buffer (the tagged block further down is appended that way), so
    // an offset past the end would show here as a larger size.
    EXPECT_EQ(b.size(), 880u);
    return b;
}

Bytes ChamberBlock(const ChamberParameters& p, const ChamberState& s) {
    Bytes b(152, 0xCC);
    // Eleven parameters come first, then eight state values, 19 * 8 = 152 bytes. V0 is at index
    // 10, offset 80, and Vm at index 18, offset 144; the older-file test reads both back by these
    // offsets.
    const double values[19] = {p.gNa,   p.gNaC,  p.gS,    p.gK,  p.gX,     p.cIst,  p.h,
                               p.r,     p.E,     p.kChem, p.V0,  s.gateX1, s.gateD, s.gateF,
                               s.gateM, s.gateH, s.gateJ, s.CCa, s.Vm};
    for (int i = 0; i < 19; ++i) {
        PutDouble(b, 8 * i, values[i]);
    }
    return b;
}

// A distinct value for the double at each offset of a hand-made block.
double At(int offset) {
    // A field read from the wrong offset gets a different number and fails its check. The fraction
    // .25 is exact in binary, so the tests can compare with EXPECT_EQ.
    return 1000 + offset + 0.25;
}

} // namespace

TEST(PatientFileLayout, NewPatientIsExactlyTheSixteenItems) {
    TempDir dir;
    auto doc = CPacientDoc::CreateNew();
    ASSERT_NE(doc, nullptr);
    // The date is taken from the document itself, because the expected bytes need the very value
    // that the save writes.
    const int32_t date = doc->Personal().DateOfInvestigation.seconds;
    std::string error;
    ASSERT_TRUE(doc->OnSaveDocument(dir / "new.ptn", error)) << error;

    const PatientModel defaults; // what a newly built patient holds
    Bytes expected;
    AppendShortString(expected, "3.0"); // 1 version label
    for (int item = 2; item <= 5; ++item) {
        AppendShortString(expected, ""); // 2-4 address lines, 5 comments
    }
    AppendInt32(expected, date); // 6 date of investigation
    for (int item = 7; item <= 11; ++item) {
        AppendShortString(expected, ""); // 7 ID, 8 insurance, 9 first, 10 last name, 11 age
    }
    // The label takes 4 bytes (a length byte and three characters), the nine empty strings one
    // length byte each and the date 4: 4 + 9 + 4 = 17.
    ASSERT_EQ(expected.size(), 17u);
    // The expected parameters are the Edited set and the expected state is the one at the start of
    // the cycle, not Active and State.
    Append(expected, ModelBlock(defaults.Model.Edited, defaults.Model.CycleStart)); // 12
    for (const CHeartChamber* c : {&defaults.RA, &defaults.RV, &defaults.LA, &defaults.LV}) {
        Append(expected, ChamberBlock(c->Edited, c->CycleStart)); // 13-16
    }
    // Comparing whole vectors also fixes the length, 17 + 880 + 4 * 152 = 1505 bytes, so nothing
    // may follow the LV block.
    EXPECT_EQ(ReadBytes(dir / "new.ptn"), expected);
}

TEST(PatientFileLayout, OlderFileOpensThroughTheFallbackAndIsSavedInTheCurrentLayout) {
    TempDir dir;
    // Items 2 to 16 with the older model block, every double a distinct value.
    Bytes file;
    // The older layout has no version label: the file begins directly with the first address line.
    const char* personal[] = {"Main Street 1", "", "Springfield", "seen twice"};
    for (const char* text : personal) {
        AppendShortString(file, text);
    }
    AppendInt32(file, 946684800); // 2000-01-01
    for (const char* text : {"ID-7", "Mutual", "Anna", "Berg", "42"}) {
        AppendShortString(file, text);
    }
    const std::size_t model = file.size();
    Bytes block(728, 0);
    // Every 8-byte slot gets a double first. The two integers must be written after this loop,
    // since they replace the double at 512.
    for (int offset = 0; offset < 728; offset += 8) {
        PutDouble(block, offset, At(offset));
    }
    PutInt32(block, 512, 5);    // Activate[0]
    PutInt32(block, 516, 3000); // Speed
    Append(file, block);
    for (int chamber = 0; chamber < 4; ++chamber) {
        Bytes c(152, 0);
        for (int offset = 0; offset < 152; offset += 8) {
            // Each chamber has its own range of ten thousand, so RA holds 10000 to 10144 and LV
            // 40000 to 40144, and a mixed-up chamber order shows.
            PutDouble(c, offset, 10000 * (chamber + 1) + offset);
        }
        Append(file, c);
    }
    ASSERT_EQ(file.size(), model + 728 + 4 * 152);
    WriteBytes(dir / "old.ptn", file);

    std::string error;
    auto doc = CPacientDoc::Open(dir / "old.ptn", error);
    ASSERT_NE(doc, nullptr) << error;
    // Version 0 stands for the older layout. The document still reports the label "3.0", which the
    // file itself did not contain.
    EXPECT_EQ(doc->FormatVersion(), 0);
    EXPECT_NE(doc->Thread(), nullptr);
    EXPECT_EQ(doc->VersionLabel(), "3.0");
    const PersonalData& p = doc->Personal();
    EXPECT_EQ(p.AddressLine1, "Main Street 1");
    EXPECT_EQ(p.AddressLine3, "Springfield");
    EXPECT_EQ(p.Comments, "seen twice");
    EXPECT_EQ(p.DateOfInvestigation.seconds, 946684800);
    EXPECT_EQ(p.PatientId, "ID-7");
    EXPECT_EQ(p.Age, "42");

    const CCirculationModel& m = doc->Model();
    // A fresh patient supplies the expected value of each parameter that the older block does not
    // hold.
    const PatientModel fresh;
    const ModelParameters& d = fresh.Model.Edited;
    const ModelParameters& a = m.Active;
    EXPECT_EQ(a.FlowArea[0], At(0));
    EXPECT_EQ(a.FlowArea[1], At(8));
    // The older block has two flow areas, so C starts at 16 instead of 24 and every later offset
    // shifts too.
    EXPECT_EQ(a.FlowArea[2], d.FlowArea[2]);
    for (int k = 0; k < 14; ++k) {
        // Twelve pairs instead of 14: the last VU is at 24 + 16 * 11 = 200, so R follows at 208.
        // Its 17 values end at 344, where the seven of L start.
        EXPECT_EQ(a.C[k], k < 12 ? At(16 + 16 * k) : d.C[k]) << k;
        EXPECT_EQ(a.VU[k], k < 12 ? At(24 + 16 * k) : d.VU[k]) << k;
    }
    for (int k = 0; k < 23; ++k) {
        EXPECT_EQ(a.R[k], k < 17 ? At(208 + 8 * k) : d.R[k]) << k;
    }
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(a.L[k], k < 7 ? At(344 + 8 * k) : d.L[k]) << k;
    }
    EXPECT_EQ(a.InertiaCoef[0], At(400));
    EXPECT_EQ(a.ViscosityCoef[0], At(408));
    EXPECT_EQ(a.InertiaCoef[1], At(416));
    EXPECT_EQ(a.ViscosityCoef[1], At(424));
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(a.ValveTime[v], At(432 + 16 * v));
        EXPECT_EQ(a.Incompetence[v], At(440 + 16 * v));
    }
    EXPECT_EQ(a.Frequency, At(496));
    EXPECT_EQ(a.Consistency, At(504));
    // Only Activate[0] is in the older block, with Speed right behind it at 516; the other two
    // entries keep their defaults.
    EXPECT_EQ(a.Activate, (std::array<int32_t, 3>{5, d.Activate[1], d.Activate[2]}));
    EXPECT_EQ(a.Speed, 3000);
    EXPECT_EQ(a.Weight, At(520));
    EXPECT_EQ(a.Height, At(528));
    EXPECT_EQ(a.PAmpl, d.PAmpl);
    EXPECT_EQ(a.DialysisPeriod, d.DialysisPeriod);
    EXPECT_EQ(m.Edited.R, a.R);
    // The cycle length is not stored but follows from the frequency that was read, 60 / 1496.25,
    // about 0.04.
    EXPECT_EQ(m.State.CycleLength, 60 / At(496));
    const int flows[8] = {1, 2, 7, 8, 12, 15, 16, 24};
    // All three states must start from the same stored values. Unlike missing parameters, the
    // volumes 17 to 19 and the flow F[24], which the older block lacks, become 0 and not the
    // defaults.
    for (const ModelState* s : {&m.CycleStart, &m.State, &m.Initial}) {
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(s->V[i], i < 17 ? At(536 + 8 * i) : 0.0) << i;
        }
        for (int j = 0; j < 8; ++j) {
            EXPECT_EQ(s->F[flows[j]], j < 7 ? At(672 + 8 * j) : 0.0) << j;
        }
    }
    const CHeartChamber& lv = *doc->Chambers()[3];
    EXPECT_EQ(lv.Active.gNa, 40000);
    EXPECT_EQ(lv.Active.V0, 40000 + 80);
    EXPECT_EQ(lv.State.Vm, 40000 + 144);

    // Saved again: the current layout with the label "3.0", the same content.
    ASSERT_TRUE(doc->OnSaveDocument(dir / "new.ptn", error)) << error;
    const Bytes saved = ReadBytes(dir / "new.ptn");
    Bytes expectedStart;
    AppendShortString(expectedStart, "3.0");
    AppendShortString(expectedStart, "Main Street 1");
    ASSERT_GT(saved.size(), expectedStart.size());
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + expectedStart.size()), expectedStart);
    // The new file is longer by the 4 bytes of the label and by 880 - 728 = 152 bytes of model
    // block; the personal data and the chamber blocks keep their size.
    EXPECT_EQ(saved.size(), 4 + model + 880 + 4 * 152);
    auto again = CPacientDoc::Open(dir / "new.ptn", error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(again->FormatVersion(), 1);
    EXPECT_EQ(again->Personal(), doc->Personal());
    // R[17] to R[22] came from the defaults on the first read, and now have to come back from the
    // file itself.
    EXPECT_EQ(again->Model().Edited.R, a.R);
    EXPECT_EQ(again->Model().Edited.PAmpl, d.PAmpl);
}

TEST(PatientFileLayout, AnotherLabelIsKeptOnTheNextSave) {
    TempDir dir;
    auto doc = CPacientDoc::CreateNew();
    std::string error;
    ASSERT_TRUE(doc->OnSaveDocument(dir / "p.ptn", error)) << error;
    Bytes file = ReadBytes(dir / "p.ptn");
    Bytes relabelled;
    AppendShortString(relabelled, "2.7 beta");
    // Skipping 4 bytes drops the old label with its length byte. All that follows is kept as it
    // was, only 5 bytes further on, since the new label takes 9.
    relabelled.insert(relabelled.end(), file.begin() + 4, file.end());
    WriteBytes(dir / "p.ptn", relabelled);

    auto opened = CPacientDoc::Open(dir / "p.ptn", error);
    ASSERT_NE(opened, nullptr) << error;
    // The label need not be "3.0" for the current layout to be recognised.
    EXPECT_EQ(opened->FormatVersion(), 1);
    EXPECT_EQ(opened->VersionLabel(), "2.7 beta");
    ASSERT_TRUE(opened->OnSaveDocument(dir / "p.ptn", error)) << error;
    EXPECT_EQ(ReadBytes(dir / "p.ptn"), relabelled);
}

TEST(PatientFileLayout, TheLengthDependentActivationIsTheClassicLayoutWithATaggedBlockMore) {
    TempDir dir;
    auto doc = CPacientDoc::CreateNew();
    const int32_t date = doc->Personal().DateOfInvestigation.seconds;
    // A nonzero FrankStarling is what calls for the tagged block. LV changes Vref as well, while
    // RV keeps its default of 5e-5, so both an edited and an untouched Vref are covered.
    doc->Patient().LV.EditParameters([](ChamberParameters& p) {
        p.FrankStarling = 1;
        p.Vref = 6e-5;
    });
    doc->Patient().RV.EditParameters([](ChamberParameters& p) { p.FrankStarling = 0.5; });
    std::string error;
    ASSERT_TRUE(doc->OnSaveDocument(dir / "law.ptn", error)) << error;

    Bytes expected;
    AppendShortString(expected, "3.1"); // the label of this layout
    for (int item = 2; item <= 5; ++item) {
        AppendShortString(expected, "");
    }
    AppendInt32(expected, date);
    for (int item = 7; item <= 11; ++item) {
        AppendShortString(expected, "");
    }
    const PatientModel& p = doc->Patient();
    Append(expected, ModelBlock(p.Model.Edited, p.Model.CycleStart));
    for (const CHeartChamber* c : {&p.RA, &p.RV, &p.LA, &p.LV}) {
        Append(expected, ChamberBlock(c->Edited, c->CycleStart));
    }
    const std::size_t classic = expected.size();
    Append(expected, {'L', 'D', 'A', '1'});
    // All four chambers are written, also RA and LA with n = 0. The block is 4 bytes of tag and 8
    // * 8 of doubles, 68 in all.
    const double values[8] = {0, 1.28e-5, 0.5, 5e-5, 0, 1e-5, 1, 6e-5}; // n, Vref of RA to LV
    for (double value : values) {
        // Writing at the current size appends the double.
        PutDouble(expected, expected.size(), value);
    }
    EXPECT_EQ(expected.size(), classic + 68);
    const Bytes file = ReadBytes(dir / "law.ptn");
    EXPECT_EQ(file, expected);

    // A reader of the classic layout alone, which takes a file only where it ends after
    // the LV block, finds the block's 68 bytes left over and refuses it.
    {
        CPacientDoc classicReader;
        MemorySource source(file);
        Archive archive(source);
        std::string text;
        ArchiveTime time;
        // Five strings come before the date: the label, three address lines and the comments. The
        // reads must follow the file's order exactly, as nothing in it marks where a field starts.
        archive >> text >> text >> text >> text >> text >> time;
        for (int item = 7; item <= 11; ++item) {
            archive >> text;
        }
        classicReader.Model().Serialize(archive, 1);
        for (CHeartChamber* c : classicReader.Chambers()) {
            c->Serialize(archive, 1);
        }
        EXPECT_EQ(source.Remaining(), 68u);
    }

    auto again = CPacientDoc::Open(dir / "law.ptn", error);
    ASSERT_NE(again, nullptr) << error;
    // Version 2 is the layout with the tagged block, 1 the classic one.
    EXPECT_EQ(again->FormatVersion(), 2);
    EXPECT_EQ(again->Patient().LV.Active.FrankStarling, 1);
    EXPECT_EQ(again->Patient().LV.Active.Vref, 6e-5);
    EXPECT_EQ(again->Patient().RV.Edited.FrankStarling, 0.5);
    EXPECT_EQ(again->Patient().RV.Active.Vref, 5e-5);
    ASSERT_TRUE(again->OnSaveDocument(dir / "again.ptn", error)) << error;
    EXPECT_EQ(ReadBytes(dir / "again.ptn"), file);

    // Switched off again, the patient is a classic file with the classic label.
    for (CHeartChamber* c : again->Chambers()) {
        // Only FrankStarling is reset. The LV's Vref stays at 6e-5, so the classic size below
        // shows that a changed Vref alone does not bring the block back.
        c->EditParameters([](ChamberParameters& x) { x.FrankStarling = 0; });
    }
    ASSERT_TRUE(again->OnSaveDocument(dir / "off.ptn", error)) << error;
    const Bytes off = ReadBytes(dir / "off.ptn");
    ASSERT_EQ(off.size(), classic);
    // The first byte is the length of the label. The document was opened with "3.1", so the label
    // has to change together with the layout.
    EXPECT_EQ(Bytes(off.begin(), off.begin() + 4), Bytes({3, '3', '.', '0'}));
    auto opened = CPacientDoc::Open(dir / "off.ptn", error);
    ASSERT_NE(opened, nullptr) << error;
    EXPECT_EQ(opened->FormatVersion(), 1);
}

TEST(PatientFileLayout, AClassicFileIsTheSameByteForByteAfterOpenAndSave) {
    TempDir dir;
    auto doc = CPacientDoc::CreateNew();
    doc->Personal().LastName = "Okafor";
    doc->Model().EditParameters([](ModelParameters& p) { p.R[9] = 1.4e8; });
    doc->Patient().LV.EditParameters([](ChamberParameters& p) { p.kChem = 1.2e8; });
    std::string error;
    ASSERT_TRUE(doc->OnSaveDocument(dir / "p.ptn", error)) << error;
    const Bytes file = ReadBytes(dir / "p.ptn");
    // The 17 bytes of an empty header already count the length byte of the last name, so "Okafor"
    // adds just its six characters.
    ASSERT_EQ(file.size(), 17 + 6 + 880 + 4 * 152);

    auto opened = CPacientDoc::Open(dir / "p.ptn", error);
    ASSERT_NE(opened, nullptr) << error;
    EXPECT_EQ(opened->FormatVersion(), 1);
    // The save goes over the very file the document was opened from.
    ASSERT_TRUE(opened->OnSaveDocument(dir / "p.ptn", error)) << error;
    EXPECT_EQ(ReadBytes(dir / "p.ptn"), file);
}

TEST(PatientFileLayout, ALabelledFileWithAWrongTagIsRefused) {
    TempDir dir;
    auto doc = CPacientDoc::CreateNew();
    doc->Patient().LV.EditParameters([](ChamberParameters& p) { p.FrankStarling = 1; });
    std::string error;
    ASSERT_TRUE(doc->OnSaveDocument(dir / "p.ptn", error)) << error;
    Bytes file = ReadBytes(dir / "p.ptn");
    // The block is the last 68 bytes, so this is the first letter of its tag. Length and label
    // stay right, and the tag alone decides the outcome.
    file[file.size() - 68] = 'X';
    WriteBytes(dir / "p.ptn", file);
    EXPECT_EQ(CPacientDoc::Open(dir / "p.ptn", error), nullptr);
    EXPECT_NE(error.find("not a readable patient file"), std::string::npos) << error;
}
