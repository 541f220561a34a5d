#pragma once
// The ten value files: their names, columns and header lines, the appending of one
// recorded cycle and their deletion. Every file is shared by all workers of the process,
// so a cycle's appends and a deletion hold one process-wide lock; each file's append also
// holds a lock on the file against other processes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// The folder the value files are in, relative to the current directory.
inline constexpr const char* kValueFolder = "Values";

// The arrays of a recorded cycle, in the order of the buffers.
enum class ValueArray : int { Flow, Pressure, Volume, INa, Is, IK, Ix, Ist, Vm, CCa };
inline constexpr int kValueArrayCount = 10;

struct ValueFile {
    const char* fileName;
    ValueArray array;
    int columns;
};

// In the order the files are written and deleted.
extern const std::array<ValueFile, kValueArrayCount> kValueFiles;

// "time;" and the file's column names, without the line end.
const std::string& ValueFileHeader(ValueArray array);

// Every stride-th row of an n-row cycle goes into the files: n / 1000, at least 1.
inline int32_t ValueStride(int32_t n) {
    return n / 1000 > 1 ? n / 1000 : 1;
}
// Rows 0, s, 2s, ... below n.
inline int32_t ValueLineCount(int32_t n) {
    return n > 0 ? (n - 1) / ValueStride(n) + 1 : 0;
}

// Room for the lines of one file, kept from cycle to cycle so that a cycle's text is
// written without growing a string character by character.
class TextBuffer {
public:
    // At least size chars, their content undefined.
    char* Reserve(size_t size);

private:
    std::unique_ptr<char[]> m_data;
    size_t m_capacity = 0;
};

// Held around the appends of one cycle to all ten files, and around a deletion.
std::mutex& ValueFilesLock();

// Appends one cycle to the file at path, creating it when it does not exist; a file that
// is empty gets the header line first. Only a regular file is written: a symbolic link is
// not followed and a FIFO or device is not opened, each reported instead. The append holds
// an advisory lock on the file, so that other processes appending to it (several runners
// recording into one folder) never interleave their lines with it, and is whole or
// nothing: a failed write is cut off again, and a torn end left by a run killed as it
// appended is cut back first (MendValueFile). rows holds the ValueLineCount(n) rows that
// are written, `columns` values each; the time of line i is t0 + i * stride * Dt. text is
// room kept by the caller. Returns an empty text, or what went wrong.
std::string AppendValueFile(const std::filesystem::path& path, std::string_view header, int columns,
                            const double* rows, int32_t n, double t0, TextBuffer& text);

// A value file whose end is not a whole row (a run was killed as it appended) is cut
// back to the end of its last whole cycle, or, torn by something else, to its last whole
// line; every append does so first, and this does it alone, before a run, so that what
// was cut can be told: mended gets one line saying so, empty when nothing was cut.
// Returns an empty text, or one line saying why the file cannot be recorded into.
std::string MendValueFile(const std::filesystem::path& path, std::string_view header, int columns,
                          std::string& mended);

// Empty when path is missing or a regular file, otherwise one line saying why no cycle
// would be appended to it (a symbolic link, a FIFO, a folder); for refusing a run that
// would record there before it starts.
std::string RefuseValueFile(const std::filesystem::path& path);

// Deletes the ten files in folder; one that cannot be deleted is skipped silently.
void DeleteValueFiles(const std::filesystem::path& folder = kValueFolder);
