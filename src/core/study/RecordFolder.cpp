#include "RecordFolder.h"

#include "run/ValueFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <system_error>
#include <unistd.h>

namespace {

std::string Quoted(const std::filesystem::path& folder) {
    std::string text(1, '"');
    text += folder.string();
    text += '"';
    return text;
}

// Creating a file is the one sure test of being allowed to, whoever runs the program. The
// name is new each time and only ever created, never opened: a link or file planted
// under it is not written through or emptied. 0, or errno.
int TryCreatingAFileIn(const std::filesystem::path& folder) {
    std::random_device seed;
    std::mt19937_64 random(static_cast<uint64_t>(seed()) << 32 | seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[48];
        std::snprintf(name, sizeof name, ".quorvan-sim-write-test-%016llx",
                      static_cast<unsigned long long>(random()));
        const std::filesystem::path probe = folder / name;
        const int fd =
            ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

} // namespace

std::string PrepareRecordFolder(const std::filesystem::path& folder,
                                const std::function<void(const std::string&)>& onMended) {
    const std::string name = Quoted(folder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return "cannot make the folder " + name + ": " + error.message();
    }
    if (!std::filesystem::is_directory(folder, error)) {
        return "cannot record into " + name + ": not a folder";
    }
    if (const int why = TryCreatingAFileIn(folder); why != 0) {
        return "cannot write into the folder " + name + ": " + std::generic_category().message(why);
    }
    for (const ValueFile& file : kValueFiles) {
        if (std::string why = RefuseValueFile(folder / file.fileName); !why.empty()) {
            return why;
        }
    }
    // Only once every file may be recorded into is anything cut.
    std::vector<std::string> told;
    if (std::string why = MendValueFolder(folder, told); !why.empty()) {
        return why;
    }
    for (const std::string& line : told) {
        if (onMended) {
            onMended(line);
        }
    }
    return {};
}
