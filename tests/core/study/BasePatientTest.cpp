// The base patient of a study: read once, so that the file may change or go while the
// points run.

#include "study/BasePatient.h"

#include "document/Archive.h"
#include "document/MemoryStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<uint8_t> StoredBytes(CPacientDoc& doc) {
    MemorySink sink;
    Archive archive(sink);
    doc.Serialize(archive);
    return sink.Bytes();
}

TEST(BasePatientTest, EveryPointIsThePatientOfTheFileAsItWasWhenTheStudyBegan) {
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                       ("base_patient_" + std::to_string(::getpid()) + ".ptn");
    std::vector<uint8_t> saved;
    {
        const auto doc = CPacientDoc::CreateNew();
        doc->Patient().Model.EditParameters([](ModelParameters& p) { p.Frequency = 61; });
        doc->Personal().LastName = "Base";
        std::string error;
        ASSERT_TRUE(doc->OnSaveDocument(file, error)) << error;
        std::ifstream in(file, std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string error;
    const std::optional<BasePatient> base = BasePatient::Open(file.string(), error);
    ASSERT_TRUE(base) << error;
    std::filesystem::remove(file);
    for (int point = 0; point < 2; ++point) {
        const auto doc = base->Make();
        EXPECT_EQ(doc->Patient().Model.Active.Frequency, 61);
        EXPECT_EQ(doc->Personal().LastName, "Base");
        // Byte for byte the file: nothing of it is lost on the way to a point.
        EXPECT_EQ(StoredBytes(*doc), saved);
        // A point's edits are its own.
        doc->Patient().Model.EditParameters([](ModelParameters& p) { p.Frequency = 90; });
    }

    EXPECT_FALSE(BasePatient::Open(file.string(), error));
    EXPECT_NE(error.find("base_patient_"), std::string::npos) << error;
    const std::optional<BasePatient> builtIn = BasePatient::Open({}, error);
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(builtIn->Make()->Patient().Model.Active.Frequency,
              CPacientDoc::CreateNew()->Patient().Model.Active.Frequency);
}

} // namespace
