#pragma once
// The folder a batch run records its value files into.

#include <filesystem>
#include <functional>
#include <string>

// Makes the folder (and its parents) if missing and checks that files can be created in
// it and that each value file already there is a regular file this program can append to;
// the files are then mended (MendValueFolder), and onMended told in one line each what was
// cut. Returns an empty text, or one line saying why the run cannot record there.
std::string PrepareRecordFolder(const std::filesystem::path& folder,
                                const std::function<void(const std::string&)>& onMended);
