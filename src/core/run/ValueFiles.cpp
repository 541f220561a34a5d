#include "ValueFiles.h"

#include "ValueFormat.h"
#include "model/RunPass.h"
#include "model/Topology.h"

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

std::string Why(int error) {
    switch (error) {
    case ELOOP: // O_NOFOLLOW met a link
        return "a symbolic link, which value files are never written through";
    case kNotARegularFile:
    case ENXIO: // a FIFO nobody reads
        return "not a regular file";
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

// The file of one append, locked against every other process appending to it.
class LockedValueFile {
public:
    // A link is never written through, and a FIFO or device never waited on: only a
    // regular file of the folder itself takes a cycle.
    explicit LockedValueFile(const std::filesystem::path& path)
        : m_fd(::open(path.c_str(),
                      O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666)) {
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

    // All of the text, or nothing: a failed append is cut off again, so the next cycle
    // follows a whole one. 0, or what went wrong.
    int Append(const char* text, size_t size) {
        for (size_t done = 0; done < size;) {
            const ssize_t n = ::write(m_fd, text + done, size - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                const int error = n < 0 ? errno : EIO;
                (void)::ftruncate(m_fd, m_size);
                return error;
            }
            done += static_cast<size_t>(n);
        }
        return 0;
    }

private:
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
