// A save is on the disk before it takes the target's name, and the new name is on the
// disk before the save returns: this program puts its own fsync and rename in front of
// the system's and writes down what a save calls, in order.

#include "TempDir.h"
#include "document/CPacientDoc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd) {
    struct stat entry {};
    ::fstat(fd, &entry);
    Calls().push_back(S_ISDIR(entry.st_mode) ? "fsync folder" : "fsync file");
    static const auto real = Next<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    Calls().push_back("rename");
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

TEST(SaveSync, TheFileIsFlushedBeforeTheRenameAndTheFolderAfterIt) {
    TempDir dir;
    auto doc = CPacientDoc::CreateNew();
    std::string error;
    for (int save = 0; save < 2; ++save) { // a new file, then one replaced
        Calls().clear();
        ASSERT_TRUE(doc->OnSaveDocument(dir / "p.ptn", error)) << error;
        EXPECT_EQ(Calls(), (std::vector<std::string>{"fsync file", "rename", "fsync folder"}))
            << "save " << save;
    }
}
