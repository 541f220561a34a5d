#include "AtomicFile.h"

#include "ArchiveException.h"
#include "FileStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

namespace {

using Cause = ArchiveException::Cause;

// A name of its own next to the file; "x" creates it only if no such file exists.
FileHandle CreateTemporaryBeside(const std::filesystem::path& path,
                                 std::filesystem::path& temporary) {
    std::random_device seed;
    std::mt19937_64 random(static_cast<uint64_t>(seed()) << 32 | seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp-%016llx",
                      static_cast<unsigned long long>(random()));
        temporary = path;
        temporary += suffix;
        if (FileHandle file = OpenFile(temporary, "wbx")) {
            return file;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throw ArchiveException(Cause::WriteError, "cannot create a temporary file in its folder: " +
                                                  std::string(std::strerror(errno)));
}

} // namespace

void WriteFileAtomically(const std::filesystem::path& path,
                         const std::function<void(ByteSink&)>& write) {
    std::filesystem::path temporary;
    FileHandle file = CreateTemporaryBeside(path, temporary);
    try {
        FileSink sink(file.get());
        write(sink);
        sink.Flush();
        if (std::fclose(file.release()) != 0) {
            throw ArchiveException(Cause::WriteError,
                                   "write error: " + std::string(std::strerror(errno)));
        }
        std::error_code error;
        const auto status = std::filesystem::status(path, error);
        if (!error && std::filesystem::exists(status)) {
            std::filesystem::permissions(temporary, status.permissions(), error);
        }
        std::filesystem::rename(temporary, path, error);
        if (error) {
            throw ArchiveException(Cause::WriteError,
                                   "cannot replace the file: " + error.message());
        }
    } catch (...) {
        file.reset();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
}
