// A save replaces the file whole or leaves it as it was.

#include "HandMadeBytes.h"
#include "TempDir.h"
#include "document/CPacientDoc.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Lets this process write no file beyond `bytes` while it lives: the next write past
// that point fails with "File too large", as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

} // namespace

TEST(PatientSave, ASaveThatFailsHalfWayLeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    const auto path = dir / "p.ptn";
    auto doc = CPacientDoc::CreateNew();
    doc->Personal().LastName = "Before";
    std::string error;
    ASSERT_TRUE(doc->OnSaveDocument(path, error)) << error;
    const Bytes before = ReadBytes(path);
    ASSERT_GT(before.size(), 1000u);

    doc->Personal().LastName = "After";
    doc->Personal().Comments = std::string(20000, 'c');
    doc->SetModifiedFlag();
    bool saved;
    {
        const FileSizeLimit limit(1000); // the new file stops after 1000 of its bytes
        saved = doc->OnSaveDocument(path, error);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(error.rfind("cannot save \"" + path.string() + "\": write error: ", 0), 0u) << error;
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"p.ptn"});
    EXPECT_TRUE(doc->IsModified());

    ASSERT_TRUE(doc->OnSaveDocument(path, error)) << error;
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"p.ptn"});
    auto opened = CPacientDoc::Open(path, error);
    ASSERT_NE(opened, nullptr) << error;
    EXPECT_EQ(opened->Personal().LastName, "After");
}

TEST(PatientSave, ASaveIntoAMissingFolderFailsNamingTheFile) {
    TempDir dir;
    const auto path = dir / "no such folder" / "p.ptn";
    auto doc = CPacientDoc::CreateNew();
    std::string error;
    EXPECT_FALSE(doc->OnSaveDocument(path, error));
    EXPECT_EQ(error.rfind("cannot save \"" + path.string() + "\": ", 0), 0u) << error;
    EXPECT_TRUE(dir.Entries().empty());
}
