#pragma once
// Replacing a file whole or not at all.

#include <filesystem>
#include <functional>

class ByteSink;

// write fills a new temporary file in the same folder as path; once it has returned and
// the file is flushed and closed, the temporary file is renamed over path (keeping the
// old file's permissions). If anything fails, the temporary file is removed, path keeps
// its previous content and ArchiveException is thrown; an exception from write passes
// through the same way.
void WriteFileAtomically(const std::filesystem::path& path,
                         const std::function<void(ByteSink&)>& write);
