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
#include <vector>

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
// appended is cut back first (MendValueFile; what was done then goes to mended, when
// given). A file that is not a value file as this program writes one (another program's,
// or one whose line ends were converted) is left as it is and reported. rows holds the
// ValueLineCount(n) rows that are written, `columns` values each; the time of line i is
// t0 + i * stride * dt. text is room kept by the caller. Returns an empty text, or what
// went wrong.
std::string AppendValueFile(const std::filesystem::path& path, std::string_view header, int columns,
                            const double* rows, int32_t n, double t0, double dt, TextBuffer& text,
                            std::string* mended = nullptr);

// A value file whose end is what a run killed as it appended leaves (a torn cycle, marked
// by zero bytes, or a last row cut short) is cut back to its last whole cycle or row; a
// cycle that lacks only its last byte is completed. Nothing else is ever cut: a file that
// does not begin with its header line, or ends in anything else, is left as it is and
// refused. Every append does this first; done alone, before a run, what was cut can be
// told: mended gets one line saying so, empty when nothing was cut. Returns an empty
// text, or one line saying why the file cannot be recorded into.
std::string MendValueFile(const std::filesystem::path& path, std::string_view header, int columns,
                          std::string& mended);

// The ten files of folder as MendValueFile mends each, all of them looked at before any is
// changed, so that one that is refused leaves every file as it was. Where a torn end was
// cut, the files are then cut back to the same whole rows (a run killed between the
// appends of one cycle leaves it in some files only), so that row k of every file is the
// same step; files more than a cycle apart did not line up before and are left as they
// are. told gets one line for each thing done. Returns an empty text, or one line saying
// why the folder cannot be recorded into.
std::string MendValueFolder(const std::filesystem::path& folder, std::vector<std::string>& told);

// Empty when path is missing or a regular file, otherwise one line saying why no cycle
// would be appended to it (a symbolic link, a FIFO, a folder); for refusing a run that
// would record there before it starts.
std::string RefuseValueFile(const std::filesystem::path& path);

// Deletes the ten files in folder; one that cannot be deleted is skipped silently.
void DeleteValueFiles(const std::filesystem::path& folder = kValueFolder);
