// A save replaces the file whole or leaves it as it was.

#include "FileSizeLimit.h"
#include "HandMadeBytes.h"
#include "TempDir.h"
#include "document/AtomicFile.h"
#include "document/CPacientDoc.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

// The first save sets a baseline and the second is made to fail under a size limit. A third save
// of the same document then shows that the failure harmed neither the file nor the document.
TEST(PatientSave, ASaveThatFailsHalfWayLeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    const auto path = dir / "p.ptn";
    auto doc = CPacientDoc::CreateNew();
    doc->Personal().LastName = "Before";
    std::string error;
    ASSERT_TRUE(doc->OnSaveDocument(path, error)) << error;
    const Bytes before = ReadBytes(path);
    // The old file must be longer than the 1000-byte limit below, so that a file overwritten in
    // place and cut off there could not pass for it.
    ASSERT_GT(before.size(), 1000u);

    doc->Personal().LastName = "After";
    // 20000 characters of comments take the new file far past 1000 bytes, so the write has to fail
    // partway.
    doc->Personal().Comments = std::string(20000, 'c');
    doc->SetModifiedFlag();
    // Declared outside the block so that the limit is gone before the checks read files and
    // report.
    bool saved;
    {
        const FileSizeLimit limit(1000); // the new file stops after 1000 of its bytes
        saved = doc->OnSaveDocument(path, error);
    }
    EXPECT_FALSE(saved);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The system's own error text after the prefix is left open.
    EXPECT_EQ(error.rfind("cannot save \"" + path.string() + "\": write error: ", 0), 0u) << error;
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"p.ptn"});
    // A failed save must keep the flag set, or the unsaved change would look stored.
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
    // The missing folder must not be created on the way to failing.
    EXPECT_TRUE(dir.Entries().empty());
}

namespace {

// What a save found at the target and what it must leave there.
struct TargetCase {
    const char* what;
    // Runs in a fresh folder for each case. The path it returns may be a link and not the file
    // behind it.
    std::function<std::filesystem::path(const TempDir&)> make; // returns the path saved to
    // Expected of both CheckSaveTarget, as an empty message, and OnSaveDocument, as true.
    bool saves;
};

// symlink_status does not follow links, so a link to a regular file gives false. Used on
// SaveTarget's result, this shows that the links were resolved down to the file itself.
bool IsRegular(const std::filesystem::path& path) {
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(path));
}

} // namespace

TEST(PatientSave, ASaveWritesThroughLinksAndRefusesWhatIsNotAWritableRegularFile) {
    const TargetCase cases[] = {
        {"a FIFO",
         [](const TempDir& dir) {
             // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda must
             // return a path. Opening a FIFO for writing normally blocks until a reader comes, so
             // a save that simply opened it would hang the test.
             EXPECT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
             return dir / "fifo";
         },
         false},
        {"a folder",
         [](const TempDir& dir) {
             std::filesystem::create_directory(dir / "folder");
             return dir / "folder";
         },
         false},
        {"a read-only file",
         [](const TempDir& dir) {
             WriteBytes(dir / "ro.ptn", Bytes{1, 2, 3});
             // A rename needs write permission on the folder, not on the file it replaces, so a
             // read-only file is refused only if the save checks for it.
             std::filesystem::permissions(dir / "ro.ptn", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::group_read);
             return dir / "ro.ptn";
         },
         false},
        {"a link to a FIFO",
         [](const TempDir& dir) {
             EXPECT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
             // A relative link target is resolved from the link's own folder, so "fifo" means the
             // one just made beside it.
             std::filesystem::create_symlink("fifo", dir / "link");
             return dir / "link";
         },
         false},
        {"a new file", [](const TempDir& dir) { return dir / "new.ptn"; }, true},
        {"a link to a file",
         [](const TempDir& dir) {
             WriteBytes(dir / "real.ptn", Bytes{1, 2, 3});
             std::filesystem::create_symlink("real.ptn", dir / "link.ptn");
             return dir / "link.ptn";
         },
         true},
        {"a link to a link to a file in another folder",
         [](const TempDir& dir) {
             std::filesystem::create_directory(dir / "sub");
             WriteBytes(dir / "sub" / "real.ptn", Bytes{1, 2, 3});
             // The chain mixes both kinds of target: second.ptn names first.ptn relatively, and
             // that names sub/real.ptn by the path built from dir.
             std::filesystem::create_symlink(dir / "sub" / "real.ptn", dir / "first.ptn");
             std::filesystem::create_symlink("first.ptn", dir / "second.ptn");
             return dir / "second.ptn";
         },
         true},
        {"a link to a file not there yet",
         [](const TempDir& dir) {
             // The link dangles until the save creates later.ptn behind it.
             std::filesystem::create_symlink("later.ptn", dir / "link.ptn");
             return dir / "link.ptn";
         },
         true},
    };
    for (const TargetCase& c : cases) {
        TempDir dir;
        const std::filesystem::path path = c.make(dir);
        // Taken from the entry itself, so even the dangling link counts as a link. Only the new
        // file gives not_found and skips the comparison after the save.
        const auto kindBefore = std::filesystem::symlink_status(path).type();
        const std::vector<std::string> entriesBefore = dir.Entries();
        auto doc = CPacientDoc::CreateNew();
        std::string error;
        // Asked before the save, while the target is still as the case made it; its verdict must
        // match what the save then does.
        const std::string check = CheckSaveTarget(path);
        EXPECT_EQ(check.empty(), c.saves) << c.what << ": " << check;
        EXPECT_EQ(doc->OnSaveDocument(path, error), c.saves) << c.what << ": " << error;
        // Whatever was there is still of its kind: a link stays a link.
        if (kindBefore != std::filesystem::file_type::not_found) {
            EXPECT_EQ(std::filesystem::symlink_status(path).type(), kindBefore) << c.what;
        }
        if (c.saves) {
            EXPECT_EQ(error, "");
            EXPECT_TRUE(IsRegular(SaveTarget(path))) << c.what;
            std::string openError;
            EXPECT_NE(CPacientDoc::Open(path, openError), nullptr) << c.what << ": " << openError;
        } else {
            EXPECT_EQ(error.rfind("cannot save \"" + path.string() + "\": ", 0), 0u) << error;
            // The message has to stay on one line.
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            EXPECT_EQ(dir.Entries(), entriesBefore) << c.what; // no temporary file left
        }
    }
}

TEST(PatientSave, ACharacterDeviceIsNotReplaced) {
    TempDir dir;
    const auto path = dir / "null";
    // Making a device node usually takes root privileges, so an ordinary run skips the test
    // instead of failing it.
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node here";
    }
    auto doc = CPacientDoc::CreateNew();
    std::string error;
    EXPECT_NE(CheckSaveTarget(path), "");
    EXPECT_FALSE(doc->OnSaveDocument(path, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    // A save that renamed its new file over the node would have left a regular file here.
    EXPECT_TRUE(std::filesystem::is_character_file(path));
}

TEST(PatientSave, ASaveKeepsTheTargetsPermissionsAndLeavesTheLinkAndItsTargetApart) {
    TempDir dir;
    WriteBytes(dir / "real.ptn", Bytes{1, 2, 3});
    // 0640 is neither the 0644 a new file gets under a umask of 022 nor the 0600 of mkstemp, so
    // permissions not copied from the old file would show.
    std::filesystem::permissions(dir / "real.ptn", std::filesystem::perms(0640));
    std::filesystem::create_symlink("real.ptn", dir / "link.ptn");
    auto doc = CPacientDoc::CreateNew();
    doc->Personal().LastName = "Through the link";
    std::string error;
    ASSERT_TRUE(doc->OnSaveDocument(dir / "link.ptn", error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ptn"));
    // read_symlink returns the stored text, so this also catches a link rewritten to a full path.
    EXPECT_EQ(std::filesystem::read_symlink(dir / "link.ptn"), "real.ptn");
    EXPECT_EQ(std::filesystem::status(dir / "real.ptn").permissions(),
              std::filesystem::perms(0640));
    // Opened by its real name, to prove that the data went to the file behind the link.
    auto opened = CPacientDoc::Open(dir / "real.ptn", error);
    ASSERT_NE(opened, nullptr) << error;
    EXPECT_EQ(opened->Personal().LastName, "Through the link");
}

// With a NAME_MAX of 255 the name is 251 letters plus ".ptn". A temporary file named by adding a
// suffix to it would be too long to create.
TEST(PatientSave, ALongButValidNameSaves) {
    TempDir dir;
    // The longest name a folder entry can have.
    const auto path = dir / (std::string(NAME_MAX - 4, 'p') + ".ptn");
    auto doc = CPacientDoc::CreateNew();
    std::string error;
    EXPECT_EQ(CheckSaveTarget(path), "");
    ASSERT_TRUE(doc->OnSaveDocument(path, error)) << error;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{path.filename().string()});
    ASSERT_TRUE(doc->OnSaveDocument(path, error)) << error; // and replaces itself
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{path.filename().string()});
}
