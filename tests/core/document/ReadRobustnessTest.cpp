// Damaged files: cut short at every length, or corrupted at random. A read must fail
// cleanly or give a working patient, never crash or hang, and never allocate more than
// the file could hold.

#include "AllocationWatch.h"
#include "HandMadeBytes.h"
#include "TempDir.h"
#include "document/Archive.h"
#include "document/ArchiveException.h"
#include "document/CPacientDoc.h"
#include "document/MemoryStream.h"

#include <gtest/gtest.h>

#include <random>

namespace {

Bytes SavedPatient(const TempDir& dir) {
    auto doc = CPacientDoc::CreateNew();
    PersonalData& p = doc->Personal();
    p.AddressLine1 = "Lindenweg 4";
    p.Comments = "follow-up in May";
    p.DateOfInvestigation = ArchiveTime{1700000000};
    p.FirstName = "Jonas";
    p.LastName = "Keller";
    p.Age = "58";
    std::string error;
    EXPECT_TRUE(doc->OnSaveDocument(dir / "p.ptn", error)) << error;
    return ReadBytes(dir / "p.ptn");
}

// Loads bytes as a file would be loaded; true when they gave a patient.
bool Loads(const Bytes& bytes) {
    CPacientDoc doc;
    MemorySource source(bytes);
    Archive archive(source);
    try {
        doc.Serialize(archive);
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.GetCause(), ArchiveException::Cause::NotAPatientFile);
        EXPECT_EQ(doc.Thread(), nullptr);
        return false;
    }
    EXPECT_NE(doc.Thread(), nullptr);
    return true;
}

} // namespace

TEST(ReadRobustness, AFileCutShortAtAnyLengthIsRefused) {
    TempDir dir;
    const Bytes full = SavedPatient(dir);
    std::string error;
    for (std::size_t length = 0; length < full.size(); ++length) {
        WriteBytes(dir / "cut.ptn", Bytes(full.begin(), full.begin() + length));
        EXPECT_EQ(CPacientDoc::Open(dir / "cut.ptn", error), nullptr) << length;
        EXPECT_NE(error.find("not a readable patient file"), std::string::npos) << length;
    }
    WriteBytes(dir / "cut.ptn", full);
    EXPECT_NE(CPacientDoc::Open(dir / "cut.ptn", error), nullptr) << error;
}

TEST(ReadRobustness, ANewerFileCutShortIsNeverTakenForAnOlderOne) {
    // Comments of three characters and a date whose low byte is 3 make the older
    // layout's reading line up again after one shifted field: read that way, the file
    // is the newer header without its last string, then the older blocks, which are 152
    // bytes shorter. Cut short there, it would read as an older patient with every field
    // shifted; it begins with the newer layout's label, so it is not read as the older.
    TempDir dir;
    auto doc = CPacientDoc::CreateNew();
    doc->Personal().Comments = "abc";
    doc->Personal().DateOfInvestigation = ArchiveTime{(1700000000 & ~0xFF) | 3};
    doc->Personal().Age = "58";
    std::string error;
    ASSERT_TRUE(doc->OnSaveDocument(dir / "p.ptn", error)) << error;
    const Bytes full = ReadBytes(dir / "p.ptn");
    const std::size_t header = full.size() - 880 - 4 * 152;
    const std::size_t olderEnd = header - 3 + 728 + 4 * 152; // without the age string
    ASSERT_LT(olderEnd, full.size());
    for (std::size_t length = 0; length < full.size(); ++length) {
        EXPECT_FALSE(Loads(Bytes(full.begin(), full.begin() + length))) << length;
    }
    EXPECT_TRUE(Loads(full));
}

TEST(ReadRobustness, AFileWithTheLengthDependentActivationCutShortAnywhereIsRefused) {
    // Also where it ends with the LV block, as a classic file does: its label says which
    // layout it is.
    auto doc = CPacientDoc::CreateNew();
    doc->Patient().LV.EditParameters([](ChamberParameters& p) { p.FrankStarling = 1; });
    doc->Personal().LastName = "Keller";
    MemorySink sink;
    Archive archive(sink);
    doc->Serialize(archive);
    const Bytes full = sink.Bytes();
    for (std::size_t length = 0; length < full.size(); ++length) {
        EXPECT_FALSE(Loads(Bytes(full.begin(), full.begin() + length))) << length;
    }
    EXPECT_TRUE(Loads(full));
}

TEST(ReadRobustness, CorruptedFilesFailCleanlyWithinTheMemoryTheFileCouldHold) {
    TempDir dir;
    const Bytes original = SavedPatient(dir);
    std::mt19937 random(20260417);
    auto pick = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const Bytes hugeLength = {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF};
    int loaded = 0;
    ResetLargestAllocation();
    for (int i = 0; i < 3000; ++i) {
        Bytes bytes = original;
        switch (i % 4) {
        case 0: // a few bytes anywhere
            for (std::size_t n = 1 + pick(8); n > 0; --n) {
                bytes[pick(bytes.size())] = static_cast<uint8_t>(pick(256));
            }
            break;
        case 1: // a byte in the personal data, where the lengths are
            bytes[pick(48)] = static_cast<uint8_t>(pick(2) ? 0xFF : pick(256));
            break;
        case 2: { // a huge string length where one might be read
            const std::size_t at = pick(48);
            std::copy(hugeLength.begin(), hugeLength.end(), bytes.begin() + at);
            break;
        }
        case 3: // bytes dropped or added in the middle
            if (pick(2)) {
                const std::size_t at = pick(bytes.size());
                bytes.erase(bytes.begin() + at,
                            bytes.begin() + std::min(bytes.size(), at + 1 + pick(200)));
            } else {
                bytes.insert(bytes.begin() + pick(bytes.size()), 1 + pick(200),
                             static_cast<uint8_t>(pick(256)));
            }
            break;
        }
        loaded += Loads(bytes) ? 1 : 0;
    }
    // Byte changes inside the numbers still give a patient; the rest is refused.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 3000);
    EXPECT_LT(LargestAllocation(), std::size_t{64 * 1024});
}
