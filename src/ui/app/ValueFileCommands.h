#pragma once
// What the data window does with the value files besides switching the recorder.

#include <filesystem>
#include <string>
#include <vector>

// Deletes the ten value files in folder. Returns the names of those that are still
// there afterwards, each with the reason.
std::vector<std::string> DeleteValueFilesNamingFailures(const std::filesystem::path& folder);
