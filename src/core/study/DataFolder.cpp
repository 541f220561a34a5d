/*
 * Picks the folder by trying three places in turn, and checks that it exists just for the
 * installed one.
 */
#include "DataFolder.h"

#include <cstdlib>
#include <system_error>

std::filesystem::path ShippedFolder(const char* variable, const char* name,
                                    const std::filesystem::path& programFolder,
                                    const std::filesystem::path& sourceFolder) {
    if (const char* folder = std::getenv(variable); folder != nullptr && *folder) {
        return folder;
    }
    std::error_code ignored;
    const std::filesystem::path installed =
        programFolder.parent_path() / "share" / "quorvan" / name;
    // With an error code is_directory does not throw; a failed look counts as not installed.
    if (!programFolder.empty() && std::filesystem::is_directory(installed, ignored)) {
        return installed;
    }
    return sourceFolder;
}
