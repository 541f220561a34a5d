#pragma once
// Replacing a file whole or not at all.

#include <filesystem>
#include <functional>
#include <string>

class ByteSink;

// Where a save of path writes: through every symbolic link to the file it names, which
// need not exist yet. Throws ArchiveException (WriteError) for a loop of links.
std::filesystem::path SaveTarget(const std::filesystem::path& path);

// Whether a save of path could replace it: the file it names (SaveTarget) must be a
// regular file the user may write, or not exist yet, and its folder must take a new
// file. Empty when it could, otherwise one line saying why not. Checked before a long
// run, so that the run is not thrown away at its end.
std::string CheckSaveTarget(const std::filesystem::path& path);

// write fills a new temporary file in the folder of path's SaveTarget; once it has
// returned and the file is flushed to the disk and closed, the temporary file takes the
// old file's permissions and is renamed over the target, and the folder is flushed to
// the disk too, so that a power loss leaves either the old or the new file. If anything
// fails, the temporary file is removed, the target keeps its previous content and
// ArchiveException is thrown; an exception from write passes through the same way.
void WriteFileAtomically(const std::filesystem::path& path,
                         const std::function<void(ByteSink&)>& write);
