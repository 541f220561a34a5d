#pragma once
// Where the files shipped with the program (scenarios, lessons) are found.

#include <filesystem>

// $variable when it is set; otherwise share/quorvan/NAME beside the installed program
// (its folder's parent), else the source tree's folder.
std::filesystem::path ShippedFolder(const char* variable, const char* name,
                                    const std::filesystem::path& programFolder,
                                    const std::filesystem::path& sourceFolder);
