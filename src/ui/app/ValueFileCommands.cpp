#include "ValueFileCommands.h"

#include "run/ValueFiles.h"

#include <mutex>
#include <system_error>

std::vector<std::string> DeleteValueFilesNamingFailures(const std::filesystem::path& folder) {
    std::vector<std::string> failed;
    // The same lock as a worker's append of a cycle, so no file is deleted half-written.
    const std::lock_guard lock(ValueFilesLock());
    for (const ValueFile& file : kValueFiles) {
        const std::filesystem::path path = folder / file.fileName;
        std::error_code error;
        std::filesystem::remove(path, error);
        if (error) {
            failed.push_back(path.string() + ": " + error.message());
        }
    }
    return failed;
}
