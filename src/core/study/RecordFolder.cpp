#include "RecordFolder.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace {

std::string Quoted(const std::filesystem::path& folder) {
    std::string text(1, '"');
    text += folder.string();
    text += '"';
    return text;
}

} // namespace

std::string PrepareRecordFolder(const std::filesystem::path& folder) {
    const std::string name = Quoted(folder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return "cannot make the folder " + name + ": " + error.message();
    }
    if (!std::filesystem::is_directory(folder, error)) {
        return "cannot record into " + name + ": not a folder";
    }
    // Creating a file is the one sure test of being allowed to, whoever runs the program.
    const std::filesystem::path probe = folder / ".quorvan-sim-write-test";
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr) {
        return "cannot write into the folder " + name + ": " +
               std::generic_category().message(errno);
    }
    std::fclose(file);
    std::filesystem::remove(probe, error);
    return {};
}
