#include "ValueFiles.h"

#include "ValueFormat.h"
#include "model/RunPass.h"
#include "model/Topology.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr int kChamberColumns = 4;

std::string JoinHeader(const char* const* names, int count) {
    std::string header = "time";
    for (int i = 0; i < count; ++i) {
        header += ';';
        header += names[i];
    }
    return header;
}

// An error of our own beside errno's: the name is there, but not as a regular file.
constexpr int kNotARegularFile = -1;
// A torn end longer than any cycle: not a value file this program wrote, and not cut.
constexpr int kTornBeyondACycle = -2;

std::string Why(int error) {
    switch (error) {
    case ELOOP: // O_NOFOLLOW met a link
        return "a symbolic link, which value files are never written through";
    case kNotARegularFile:
    case ENXIO: // a FIFO nobody reads
        return "not a regular file";
    case kTornBeyondACycle:
        return "it does not end in a whole line of values, and no cycle's worth of its end does";
    default:
        return std::generic_category().message(error);
    }
}

std::string CannotWrite(const std::filesystem::path& path, int error) {
    return "cannot write \"" + path.string() + "\": " + Why(error);
}

} // namespace

const std::array<ValueFile, kValueArrayCount> kValueFiles = {{
    {"flow.dat", ValueArray::Flow, kConnectionCount},
    {"volume.dat", ValueArray::Volume, kCompartmentCount},
    {"pressure.dat", ValueArray::Pressure, kCompartmentCount},
    {"INa.dat", ValueArray::INa, kChamberColumns},
    {"Is.dat", ValueArray::Is, kChamberColumns},
    {"Ik.dat", ValueArray::IK, kChamberColumns},
    {"Ix.dat", ValueArray::Ix, kChamberColumns},
    {"Ist.dat", ValueArray::Ist, kChamberColumns},
    {"Vm.dat", ValueArray::Vm, kChamberColumns},
    {"cca.dat", ValueArray::CCa, kChamberColumns},
}};

const std::string& ValueFileHeader(ValueArray array) {
    static const char* const kChambers[kChamberColumns] = {"RA", "RV", "LA", "LV"};
    static const std::string kFlow = JoinHeader(ConnectionShortNames.data(), kConnectionCount);
    static const std::string kCompartments =
        JoinHeader(CompartmentShortNames.data(), kCompartmentCount);
    static const std::string kChamber = JoinHeader(kChambers, kChamberColumns);
    switch (array) {
    case ValueArray::Flow:
        return kFlow;
    case ValueArray::Pressure:
    case ValueArray::Volume:
        return kCompartments;
    default:
        return kChamber;
    }
}

std::mutex& ValueFilesLock() {
    static std::mutex lock;
    return lock;
}

char* TextBuffer::Reserve(size_t size) {
    if (size > m_capacity) {
        m_data.reset(new char[size]);
        m_capacity = size;
    }
    return m_data.get();
}

namespace {

// Most lines a cycle gives: ValueLineCount(n) stays below 2000.
constexpr size_t kMostCycleLines = 2000;

size_t LineMost(int columns) {
    return static_cast<size_t>(columns + 1) * (kValueTextMax + 1) + 2;
}

// pread or pwrite until all of size is done. 0, or errno.
template <class Io, class Buffer>
int Whole(Io io, int fd, Buffer data, size_t size, off_t at) {
    for (size_t done = 0; done < size;) {
        const ssize_t n = io(fd, data + done, size - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

int WriteAt(int fd, const char* text, size_t size, off_t at) {
    return Whole(::pwrite, fd, text, size, at);
}

int ReadAt(int fd, char* text, size_t size, off_t at) {
    return Whole(::pread, fd, text, size, at);
}

// The file of one append, locked against every other process appending to it.
//
// A run can be killed inside an append, and the next append must find where that cycle
// began. So a cycle goes in so that every state short of the whole is marked by zero
// bytes, which no value file holds: the file is first lengthened to take the whole cycle
// (the new part reads as zeros), then the cycle's text goes in after its first line,
// then the first line, and its very last byte comes last. An end that is a zero byte is
// then a torn cycle, and the first zero byte of that end lies in the torn cycle's first
// line, unless only the last byte is missing.
class LockedValueFile {
public:
    // A link is never written through, and a FIFO or device never waited on: only a
    // regular file of the folder itself takes a cycle. With create false a missing file
    // is left missing (Error() is ENOENT).
    explicit LockedValueFile(const std::filesystem::path& path, bool create = true)
        : m_fd(::open(path.c_str(),
                      O_RDWR | (create ? O_CREAT : 0) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                      0666)) {
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        // Advisory, so all writers of the files take it: one process's cycle goes in
        // whole before another's, lines never interleave.
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                return;
            }
        }
        struct stat file {};
        if (::fstat(m_fd, &file) != 0) {
            m_error = errno;
            return;
        }
        if (!S_ISREG(file.st_mode)) {
            m_error = kNotARegularFile;
            return;
        }
        m_size = file.st_size;
    }
    ~LockedValueFile() {
        if (m_fd >= 0) {
            ::close(m_fd); // also releases the lock
        }
    }
    LockedValueFile(const LockedValueFile&) = delete;
    LockedValueFile& operator=(const LockedValueFile&) = delete;

    // 0, or why the file cannot be appended to.
    int Error() const { return m_error; }
    // Its size before this append: 0 for a new file and for one left empty.
    off_t Size() const { return m_size; }

    // A file that does not end in a whole row of `columns` values is cut back to where
    // its torn cycle began (a zero byte marks it, see above), or, torn some other way
    // (cut by hand, or by a run of an older version), to its last whole line. A cycle
    // that lacks only its last byte is completed. Says in `mended` what was done, and
    // returns 0, or errno.
    int MendEnd(int columns, size_t headerSize, std::string& mended) {
        mended.clear();
        if (m_size == 0) {
            return 0;
        }
        // Most appends look at the last line alone, without allocating.
        char last[8192];
        const size_t take = std::min(static_cast<size_t>(m_size), sizeof last);
        if (const int error = ReadAt(m_fd, last, take, m_size - static_cast<off_t>(take));
            error != 0) {
            return error;
        }
        if (EndsInWholeRow(std::string_view(last, take), m_size == static_cast<off_t>(take),
                           columns)) {
            return 0;
        }
        const size_t window = std::min(static_cast<size_t>(m_size),
                                       headerSize + 2 + kMostCycleLines * LineMost(columns));
        const off_t base = m_size - static_cast<off_t>(window);
        std::string tail(window, '\0');
        if (const int error = ReadAt(m_fd, tail.data(), window, base); error != 0) {
            return error;
        }
        const size_t zero = tail.find('\0');
        if (tail.back() == '\0' && zero == window - 1 && window >= 2 && tail[window - 2] == '\r') {
            if (const int error = WriteAt(m_fd, "\n", 1, m_size - 1); error != 0) {
                return error;
            }
            mended = "ended one byte short of its last cycle: the cycle was completed";
            return 0;
        }
        // The line holding the first zero byte, or else the torn last line: one cut
        // short, or ending in a line end but not a whole row.
        const bool ours = zero != std::string::npos;
        const bool lineEnds = window >= 2 && tail.compare(window - 2, 2, "\r\n") == 0;
        const size_t from = ours ? zero : lineEnds ? window - 2 : window;
        const size_t lineEnd = from >= 2 ? tail.rfind("\r\n", from - 2) : std::string::npos;
        const size_t keep = lineEnd == std::string::npos ? 0 : lineEnd + 2;
        if (lineEnd == std::string::npos && base > 0) {
            return kTornBeyondACycle;
        }
        const off_t cut = m_size - (base + static_cast<off_t>(keep));
        if (::ftruncate(m_fd, base + static_cast<off_t>(keep)) != 0) {
            return errno;
        }
        m_size = base + static_cast<off_t>(keep);
        mended = std::string(ours ? "ended inside a cycle" : "ended inside a line") +
                 ": cut back by " + std::to_string(cut) + " bytes to its last whole " +
                 (ours ? "cycle" : "line");
        return 0;
    }

    // All of the text, or nothing: a failed append is cut off again, so the next cycle
    // follows a whole one. 0, or what went wrong.
    int Append(const char* text, size_t size) {
        if (size == 0) {
            return 0;
        }
        const char* const lineEnd = static_cast<const char*>(std::memchr(text, '\n', size));
        const size_t first = std::min(static_cast<size_t>(lineEnd - text) + 1, size - 1);
        // In this order: room, the rest, the first line, the last byte (see above).
        int error = ::ftruncate(m_fd, m_size + static_cast<off_t>(size)) != 0 ? errno : 0;
        if (error == 0 && size - 1 > first) {
            error = WriteAt(m_fd, text + first, size - 1 - first, m_size + first);
        }
        if (error == 0) {
            error = WriteAt(m_fd, text, first, m_size);
        }
        if (error == 0) {
            error = WriteAt(m_fd, text + size - 1, 1, m_size + size - 1);
        }
        if (error != 0) {
            (void)::ftruncate(m_fd, m_size);
        }
        return error;
    }

private:
    // Whether tail, the end of the file (all of it when whole), ends in "\r\n" after a
    // line of `columns` separators. A last line longer than tail is taken as whole.
    static bool EndsInWholeRow(std::string_view tail, bool whole, int columns) {
        if (tail.size() < 2 || tail.substr(tail.size() - 2) != "\r\n") {
            return false;
        }
        const size_t before =
            tail.size() >= 3 ? tail.rfind("\r\n", tail.size() - 3) : std::string_view::npos;
        if (before == std::string_view::npos && !whole) {
            return true;
        }
        const size_t start = before == std::string_view::npos ? 0 : before + 2;
        const std::string_view line = tail.substr(start, tail.size() - 2 - start);
        return line.find('\0') == std::string_view::npos &&
               std::count(line.begin(), line.end(), ';') == columns;
    }

    int m_fd;
    int m_error = 0;
    off_t m_size = 0;
};

} // namespace

std::string AppendValueFile(const std::filesystem::path& path, std::string_view header, int columns,
                            const double* rows, int32_t n, double t0, TextBuffer& text) {
    LockedValueFile file(path);
    if (file.Error() != 0) {
        return CannotWrite(path, file.Error());
    }
    // Torn by a run that was killed as it appended, while this one had no lock on it:
    // this cycle goes after the last whole one.
    std::string mended;
    if (const int error = file.MendEnd(columns, header.size(), mended); error != 0) {
        return CannotWrite(path, error);
    }
    // A file that is empty, new or left so by a failed first append, starts with its
    // header.
    const bool withHeader = file.Size() == 0;

    const int32_t stride = ValueStride(n);
    const int32_t lines = ValueLineCount(n);
    const size_t lineMost = static_cast<size_t>(columns + 1) * (kValueTextMax + 1) + 2;
    char* const begin = text.Reserve(header.size() + 2 + static_cast<size_t>(lines) * lineMost);
    char* p = begin;
    if (withHeader) {
        std::memcpy(p, header.data(), header.size());
        p += header.size();
        *p++ = '\r';
        *p++ = '\n';
    }
    for (int32_t line = 0; line < lines; ++line) {
        const double* row = rows + static_cast<std::ptrdiff_t>(line) * columns;
        const int32_t i = line * stride;
        p = FormatValue(t0 + i * kRunStepLength, p);
        for (int c = 0; c < columns; ++c) {
            *p++ = ';';
            p = FormatValue(row[c], p);
        }
        *p++ = '\r';
        *p++ = '\n';
    }

    const int error = file.Append(begin, static_cast<size_t>(p - begin));
    return error != 0 ? CannotWrite(path, error) : std::string();
}

std::string MendValueFile(const std::filesystem::path& path, std::string_view header, int columns,
                          std::string& mended) {
    mended.clear();
    LockedValueFile file(path, false);
    if (file.Error() == ENOENT) {
        return {};
    }
    if (file.Error() != 0) {
        return CannotWrite(path, file.Error());
    }
    std::string what;
    if (const int error = file.MendEnd(columns, header.size(), what); error != 0) {
        return CannotWrite(path, error);
    }
    if (!what.empty()) {
        mended = '"';
        mended += path.string();
        mended += "\" ";
        mended += what;
    }
    return {};
}

std::string RefuseValueFile(const std::filesystem::path& path) {
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        return errno == ENOENT ? std::string() : CannotWrite(path, errno);
    }
    if (S_ISLNK(entry.st_mode)) {
        return CannotWrite(path, ELOOP);
    }
    return S_ISREG(entry.st_mode) ? std::string() : CannotWrite(path, kNotARegularFile);
}

void DeleteValueFiles(const std::filesystem::path& folder) {
    std::lock_guard lock(ValueFilesLock());
    for (const ValueFile& file : kValueFiles) {
        std::error_code ignored;
        std::filesystem::remove(folder / file.fileName, ignored);
    }
}
