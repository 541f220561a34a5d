/*
 * Replaces a file by filling a temporary one in the same folder and renaming it over the target.
 * WriteFileAtomically follows links with SaveTarget, asks WhyNotReplaceable, then creates, fills,
 * flushes, closes and renames, in that order. CheckSaveTarget runs only the first two steps.
 * Failures found here are thrown through Fail as WriteError, which CheckSaveTarget turns back into
 * text.
 */
#include "AtomicFile.h"

#include "ArchiveException.h"
#include "FileStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Cause = ArchiveException::Cause;

// As many links as the system itself follows before it gives up.
constexpr int kMostLinks = 40;

[[noreturn]] void Fail(const std::string& why) {
    throw ArchiveException(Cause::WriteError, why);
}

std::string SystemMessage(int error) {
    return std::strerror(error);
}

// A bare name such as "a.ptn" has an empty parent path, which no system call accepts as a folder,
// so it becomes ".".
std::filesystem::path FolderOf(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Empty when target (links already followed) can be replaced, otherwise why not.
std::string WhyNotReplaceable(const std::filesystem::path& target) {
    struct stat file {};
    if (::stat(target.c_str(), &file) == 0) {
        if (!S_ISREG(file.st_mode)) {
            return "not a regular file";
        }
        // No write permission at all is a read-only file, for root too.
        if ((file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
            ::access(target.c_str(), W_OK) != 0) {
            return "the file is read-only";
        }
    } else if (errno != ENOENT) {
        // Only a missing target goes on to the folder checks, since a first save creates it.
        return SystemMessage(errno);
    }
    const std::filesystem::path folder = FolderOf(target);
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) {
        return SystemMessage(errno);
    }
    if (!S_ISDIR(dir.st_mode)) {
        return SystemMessage(ENOTDIR);
    }
    // Creating and renaming change the folder's entries, which takes write and search permission
    // on the folder itself.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "cannot write into its folder: " + SystemMessage(errno);
    }
    return {};
}

// A short name of its own in folder, whatever the length of the target's name; "x"
// creates it only if no such file exists.
FileHandle CreateTemporaryIn(const std::filesystem::path& folder,
                             std::filesystem::path& temporary) {
    std::random_device seed;
    std::mt19937_64 random(static_cast<uint64_t>(seed()) << 32 | seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Nine characters of prefix, 16 hex digits and four of suffix make 29, which fits with its
        // terminator.
        char name[40];
        std::snprintf(name, sizeof name, ".quorvan-%016llx.tmp",
                      static_cast<unsigned long long>(random()));
        temporary = folder / name;
        if (FileHandle file = OpenFile(temporary, "wbx")) {
            return file;
        }
        // Only a name already taken is worth another draw; any other error ends the loop with
        // errno still telling why.
        if (errno != EEXIST) {
            break;
        }
    }
    Fail("cannot create a temporary file in its folder: " + SystemMessage(errno));
}

// A rename changes the folder, not the file, so the file's own fsync does not cover it.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Fail("cannot flush its folder to the disk: " + SystemMessage(errno));
    }
    const int result = ::fsync(fd);
    // Kept before close, which may change errno.
    const int error = errno;
    ::close(fd);
    // A folder that cannot be flushed at all (some file systems) has nothing to flush.
    if (result != 0 && error != EINVAL && error != ENOTSUP) {
        Fail("cannot flush its folder to the disk: " + SystemMessage(error));
    }
}

} // namespace

std::filesystem::path SaveTarget(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    for (int links = 0;; ++links) {
        struct stat entry {};
        // lstat looks at the link itself, not at what it names. A missing entry ends the walk too,
        // so a dangling link yields the name it points to.
        if (::lstat(target.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
            return target;
        }
        // Forty links have been followed by now and target is yet another one.
        if (links == kMostLinks) {
            Fail(SystemMessage(ELOOP));
        }
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error) {
            Fail(error.message());
        }
        // A relative link counts from the folder that holds it: /a/b pointing to c gives /a/c.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
}

std::string CheckSaveTarget(const std::filesystem::path& path) {
    try {
        return WhyNotReplaceable(SaveTarget(path));
    } catch (const ArchiveException& e) {
        return e.what();
    }
}

void WriteFileAtomically(const std::filesystem::path& path,
                         const std::function<void(ByteSink&)>& write) {
    const std::filesystem::path target = SaveTarget(path);
    if (const std::string why = WhyNotReplaceable(target); !why.empty()) {
        Fail(why);
    }
    const std::filesystem::path folder = FolderOf(target);
    std::filesystem::path temporary;
    FileHandle file = CreateTemporaryIn(folder, temporary);
    try {
        FileSink sink(file.get());
        write(sink);
        // Moves the stream's buffered bytes to the system first; fsync would not see them
        // otherwise.
        sink.Flush();
        // On the disk before its name is: a power loss cannot leave an empty file
        // under the target's name.
        if (::fsync(::fileno(file.get())) != 0) {
            Fail("cannot flush the file to the disk: " + SystemMessage(errno));
        }
        // fclose ends the stream even when it fails, so the handle gives it up first; the reset
        // below would otherwise close it twice.
        if (std::fclose(file.release()) != 0) {
            Fail("write error: " + SystemMessage(errno));
        }
        struct stat old {};
        // Without an old file the new one keeps the mode it was created with. The mask drops the
        // file type: 0100644 becomes 0644.
        if (::stat(target.c_str(), &old) == 0 &&
            ::chmod(temporary.c_str(), old.st_mode & 07777) != 0) {
            Fail("cannot give the new file the old one's permissions: " + SystemMessage(errno));
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            Fail("cannot replace the file: " + SystemMessage(errno));
        }
    } catch (...) {
        file.reset();
        ::unlink(temporary.c_str());
        throw;
    }
    SyncFolder(folder);
}
