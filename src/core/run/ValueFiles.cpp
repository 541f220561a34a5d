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

// What a value file's end was found to be, under its lock, before anything is written.
struct EndFound {
    enum Kind {
        Whole,    // ends in a whole row (or is empty)
        Torn,     // ends in what a killed append leaves: cut back to `keep`
        LastByte, // a cycle that lacks only its last byte
        NotOurs,  // not a value file as this program writes one: left alone
    } kind = Whole;
    off_t keep = 0;     // Torn: the size to cut back to
    bool cycle = false; // Torn: a torn cycle (marked by zero bytes), not a torn line
    std::string why;    // NotOurs: why
};

bool IsRowCharacter(char c) {
    return (c >= '0' && c <= '9') || c == ';' || c == '.' || c == '-' || c == '+' || c == 'e' ||
           c == 'n' || c == 'a' || c == 'i' || c == 'f';
}

// Whether text is the start of a row as this program prints one: numbers and separators
// (at most `columns`), a carriage return only as its last character.
bool IsRowStart(std::string_view text, int columns) {
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    return std::all_of(text.begin(), text.end(), IsRowCharacter) &&
           std::count(text.begin(), text.end(), ';') <= columns;
}

// Whether tail, the end of the file (all of it when whole), ends in "\r\n" after a line
// of `columns` separators. A last line longer than tail is taken as whole.
bool EndsInWholeRow(std::string_view tail, bool whole, int columns) {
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

// The file of one append, locked against every other process appending to it.
//
// A run can be killed inside an append, and the next append must find where that cycle
// began. So a cycle goes in so that every state short of the whole is marked by zero
// bytes, which no value file holds: the file is first lengthened to take the whole cycle
// (the new part reads as zeros), then the cycle's text goes in after its first line,
// then the first line, and its very last byte comes last. An end that is a zero byte is
// then a torn cycle, and the first zero byte of that end lies in the torn cycle's first
// line, unless only the last byte is missing. Only such an end, or a last row cut short
// (as a crash of the machine, or an append of an older version killed, leaves it), is
// ever cut: a file this program cannot read as its own is left exactly as it is.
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

    // What the file's end is (see above), reading only; 0, or errno.
    int Inspect(std::string_view header, int columns, EndFound& found) {
        found = EndFound{};
        if (m_size == 0) {
            return 0;
        }
        const std::string line = std::string(header) + "\r\n";
        std::string head(std::min(static_cast<size_t>(m_size), line.size()), '\0');
        if (const int error = ReadAt(m_fd, head.data(), head.size(), 0); error != 0) {
            return error;
        }
        if (head != line) {
            return InspectHeadless(line, head, found);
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
                                       line.size() + kMostCycleLines * LineMost(columns));
        const off_t base = m_size - static_cast<off_t>(window);
        std::string tail(window, '\0');
        if (const int error = ReadAt(m_fd, tail.data(), window, base); error != 0) {
            return error;
        }
        const size_t zero = tail.find('\0');
        if (zero != std::string::npos) {
            return InspectZeros(tail, base, zero, line.size(), columns, found);
        }
        // No zero byte: a last row cut short is cut back to the row before it.
        const size_t lineEnd = tail.rfind("\r\n");
        const size_t keep = lineEnd == std::string::npos ? 0 : lineEnd + 2;
        if (lineEnd == std::string::npos || keep == window ||
            !IsRowStart(std::string_view(tail).substr(keep), columns) ||
            !EndsInWholeRow(std::string_view(tail).substr(0, keep), base == 0, columns)) {
            return NotOurs(found, keep == window ? "its last line is not a row of " +
                                                       std::to_string(columns + 1) + " values"
                                                 : "it does not end in a whole row of values, "
                                                   "nor in a row cut short");
        }
        found.kind = EndFound::Torn;
        found.keep = base + static_cast<off_t>(keep);
        return 0;
    }

    // Does what Inspect found; says in `mended` what was done. 0, or errno.
    int Mend(const EndFound& found, std::string& mended) {
        mended.clear();
        if (found.kind == EndFound::LastByte) {
            if (const int error = WriteAt(m_fd, "\n", 1, m_size - 1); error != 0) {
                return error;
            }
            mended = "ended one byte short of its last cycle: the cycle was completed";
            return 0;
        }
        if (found.kind != EndFound::Torn) {
            return 0;
        }
        const off_t cut = m_size - found.keep;
        if (::ftruncate(m_fd, found.keep) != 0) {
            return errno;
        }
        m_size = found.keep;
        mended = std::string(found.cycle ? "ended inside a cycle" : "ended inside a line") +
                 ": cut back by " + std::to_string(cut) + " bytes to its last whole " +
                 (found.cycle ? "cycle" : "line");
        return 0;
    }

    // The rows after the header line; 0, or errno.
    int CountRows(uint64_t& rows) const {
        rows = 0;
        std::unique_ptr<char[]> block(new char[kCountBlock]);
        for (off_t at = 0; at < m_size;) {
            const size_t take = static_cast<size_t>(std::min<off_t>(kCountBlock, m_size - at));
            if (const int error = ReadAt(m_fd, block.get(), take, at); error != 0) {
                return error;
            }
            rows += static_cast<uint64_t>(std::count(block.get(), block.get() + take, '\n'));
            at += static_cast<off_t>(take);
        }
        rows -= rows > 0 ? 1 : 0; // the header
        return 0;
    }

    // Where the last `rows` rows begin, and the time field of the row before them (empty
    // when that is the header); for files of fewer rows than a cycle gives. 0, or errno.
    int LastRows(uint64_t rows, off_t& begin, std::string& timeBefore) const {
        const size_t window =
            std::min(static_cast<size_t>(m_size), (kMostCycleLines + 1) * LineMost(kMostColumns));
        const off_t base = m_size - static_cast<off_t>(window);
        std::string tail(window, '\0');
        if (const int error = ReadAt(m_fd, tail.data(), window, base); error != 0) {
            return error;
        }
        // Line i from the end is [start, end); the last `rows` rows begin where line
        // `rows` from the end ends.
        size_t end = window;
        for (uint64_t i = 0; i < rows; ++i) {
            const size_t found = end >= 3 ? tail.rfind("\r\n", end - 3) : std::string::npos;
            if (found == std::string::npos) {
                return EIO; // fewer lines than counted: changed meanwhile
            }
            end = found + 2;
        }
        begin = base + static_cast<off_t>(end);
        const size_t found = end >= 3 ? tail.rfind("\r\n", end - 3) : std::string::npos;
        timeBefore.clear();
        if (found == std::string::npos && base == 0) {
            return 0; // the row before is the header
        }
        if (found == std::string::npos) {
            timeBefore.assign(1, '?'); // begins before the window: no row's time
            return 0;
        }
        const size_t from = found + 2;
        const size_t field = tail.find_first_of(";\r", from);
        timeBefore.assign(tail, from, std::min(field, end) - from);
        return 0;
    }

    int CutTo(off_t size) {
        if (::ftruncate(m_fd, size) != 0) {
            return errno;
        }
        m_size = size;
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
    static constexpr size_t kCountBlock = size_t{1} << 20;
    static constexpr int kMostColumns = kConnectionCount;

    static int NotOurs(EndFound& found, std::string why) {
        found.kind = EndFound::NotOurs;
        found.why = std::move(why);
        return 0;
    }

    // A file whose first line is not its header: a first append killed before that line
    // was whole (a part of it, then zero bytes, and a zero byte last), or not ours.
    int InspectHeadless(const std::string& line, const std::string& head, EndFound& found) {
        const size_t zero = head.find('\0');
        if (zero != std::string::npos && line.compare(0, zero, head, 0, zero) == 0) {
            char last = 0;
            if (const int error = ReadAt(m_fd, &last, 1, m_size - 1); error != 0) {
                return error;
            }
            if (last == '\0') {
                found.kind = EndFound::Torn;
                found.cycle = true;
                found.keep = 0;
                return 0;
            }
        }
        const std::string lf = line.substr(0, line.size() - 2) + "\n";
        return NotOurs(found, head.compare(0, lf.size(), lf) == 0
                                  ? "its lines end in LF alone, not in CR LF as a value file's "
                                    "do (was it converted?)"
                                  : "its first line is not the header line of this value file");
    }

    // An end holding a zero byte: a torn cycle, when the zero lies in the first line of
    // what the append added and the file ends in a zero byte as every torn append does.
    int InspectZeros(const std::string& tail, off_t base, size_t zero, size_t headerLine,
                     int columns, EndFound& found) {
        const size_t window = tail.size();
        if (zero == window - 1 && window >= 2 && tail[window - 2] == '\r') {
            found.kind = EndFound::LastByte;
            return 0;
        }
        const size_t lineEnd = zero >= 2 ? tail.rfind("\r\n", zero - 2) : std::string::npos;
        const size_t keep = lineEnd == std::string::npos ? 0 : lineEnd + 2;
        const std::string_view text(tail);
        if (tail.back() != '\0' || lineEnd == std::string::npos ||
            base + static_cast<off_t>(keep) < static_cast<off_t>(headerLine) ||
            !IsRowStart(text.substr(keep, zero - keep), columns) ||
            !EndsInWholeRow(text.substr(0, keep), base == 0, columns)) {
            return NotOurs(found, "it holds zero bytes where no append of this program leaves "
                                  "them");
        }
        found.kind = EndFound::Torn;
        found.cycle = true;
        found.keep = base + static_cast<off_t>(keep);
        return 0;
    }

    int m_fd;
    int m_error = 0;
    off_t m_size = 0;
};

std::string Quoted(const std::filesystem::path& path) {
    std::string text(1, '"');
    text += path.string();
    text += '"';
    return text;
}

std::string LeftAsItIs(const std::filesystem::path& path, const std::string& why) {
    return "cannot record into " + Quoted(path) + ": " + why +
           "; it is left as it is (move it away, or record into another folder)";
}

} // namespace

std::string AppendValueFile(const std::filesystem::path& path, std::string_view header, int columns,
                            const double* rows, int32_t n, double t0, double dt, TextBuffer& text,
                            std::string* mended) {
    LockedValueFile file(path);
    if (file.Error() != 0) {
        return CannotWrite(path, file.Error());
    }
    // Torn by a run that was killed as it appended, while this one had no lock on it:
    // this cycle goes after the last whole one.
    EndFound found;
    if (const int error = file.Inspect(header, columns, found); error != 0) {
        return CannotWrite(path, error);
    }
    if (found.kind == EndFound::NotOurs) {
        return LeftAsItIs(path, found.why);
    }
    std::string what;
    if (const int error = file.Mend(found, what); error != 0) {
        return CannotWrite(path, error);
    }
    if (!what.empty() && mended != nullptr) {
        *mended = Quoted(path) + " " + what;
    }
    // A file that is empty, new or left so by a failed first append, starts with its
    // header.
    const bool withHeader = file.Size() == 0;

    const int32_t stride = ValueStride(n);
    const int32_t lines = ValueLineCount(n);
    const size_t lineMost = LineMost(columns);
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
        p = FormatValue(t0 + i * dt, p);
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
    EndFound found;
    if (const int error = file.Inspect(header, columns, found); error != 0) {
        return CannotWrite(path, error);
    }
    if (found.kind == EndFound::NotOurs) {
        return LeftAsItIs(path, found.why);
    }
    std::string what;
    if (const int error = file.Mend(found, what); error != 0) {
        return CannotWrite(path, error);
    }
    if (!what.empty()) {
        mended = Quoted(path) + " " + what;
    }
    return {};
}

std::string MendValueFolder(const std::filesystem::path& folder, std::vector<std::string>& told) {
    told.clear();
    std::lock_guard lock(ValueFilesLock());
    // Every file is looked at before any is changed: one that is not ours leaves all ten
    // as they are.
    std::array<std::unique_ptr<LockedValueFile>, kValueArrayCount> files;
    std::array<EndFound, kValueArrayCount> found;
    for (size_t f = 0; f < kValueFiles.size(); ++f) {
        const ValueFile& file = kValueFiles[f];
        const std::filesystem::path path = folder / file.fileName;
        files[f] = std::make_unique<LockedValueFile>(path, false);
        if (files[f]->Error() == ENOENT) {
            files[f].reset();
            continue;
        }
        if (files[f]->Error() != 0) {
            return CannotWrite(path, files[f]->Error());
        }
        if (const int error =
                files[f]->Inspect(ValueFileHeader(file.array), file.columns, found[f]);
            error != 0) {
            return CannotWrite(path, error);
        }
        if (found[f].kind == EndFound::NotOurs) {
            return LeftAsItIs(path, found[f].why);
        }
    }
    bool cut = false;
    for (size_t f = 0; f < kValueFiles.size(); ++f) {
        std::string what;
        if (files[f] == nullptr) {
            continue;
        }
        const std::filesystem::path path = folder / kValueFiles[f].fileName;
        if (const int error = files[f]->Mend(found[f], what); error != 0) {
            return CannotWrite(path, error);
        }
        if (!what.empty()) {
            told.push_back(Quoted(path) + " " + what);
        }
        cut = cut || found[f].kind == EndFound::Torn;
    }
    if (!cut) {
        return {};
    }
    // A run killed inside the appends of one cycle leaves the files before the torn one
    // with that cycle and those after it without: they are cut back to the rows of the
    // file cut most, so that row k of every file is the same step again. More than a
    // cycle's rows apart, the files did not line up before (a cycle that failed to reach
    // one of them), and are left as they are.
    std::array<uint64_t, kValueArrayCount> rows{};
    size_t shortest = kValueFiles.size();
    for (size_t f = 0; f < kValueFiles.size(); ++f) {
        if (files[f] == nullptr) {
            continue;
        }
        if (const int error = files[f]->CountRows(rows[f]); error != 0) {
            return CannotWrite(folder / kValueFiles[f].fileName, error);
        }
        if (found[f].kind == EndFound::Torn &&
            (shortest == kValueFiles.size() || rows[f] < rows[shortest])) {
            shortest = f;
        }
    }
    std::string timeOfLast;
    off_t unused = 0;
    if (const int error = files[shortest]->LastRows(0, unused, timeOfLast); error != 0) {
        return CannotWrite(folder / kValueFiles[shortest].fileName, error);
    }
    std::string names;
    uint64_t fewest = 0;
    uint64_t most = 0;
    std::string apart;
    for (size_t f = 0; f < kValueFiles.size(); ++f) {
        if (files[f] == nullptr || rows[f] <= rows[shortest] || files[f]->Size() == 0) {
            continue;
        }
        const std::filesystem::path path = folder / kValueFiles[f].fileName;
        const uint64_t surplus = rows[f] - rows[shortest];
        off_t begin = 0;
        std::string timeBefore;
        if (surplus < kMostCycleLines) {
            if (const int error = files[f]->LastRows(surplus, begin, timeBefore); error != 0) {
                return CannotWrite(path, error);
            }
        }
        if (surplus >= kMostCycleLines || timeBefore != timeOfLast) {
            apart += (apart.empty() ? "" : ", ") + Quoted(path);
            continue;
        }
        if (const int error = files[f]->CutTo(begin); error != 0) {
            return CannotWrite(path, error);
        }
        names += (names.empty() ? "" : ", ") + Quoted(path);
        fewest = fewest == 0 ? surplus : std::min(fewest, surplus);
        most = std::max(most, surplus);
    }
    const std::string whole = "the " + std::to_string(rows[shortest]) + " whole rows of " +
                              Quoted(folder / kValueFiles[shortest].fileName);
    if (!names.empty()) {
        told.push_back(names + " cut back by " +
                       (fewest == most
                            ? std::to_string(most) + (most == 1 ? " row" : " rows")
                            : std::to_string(fewest) + " to " + std::to_string(most) + " rows") +
                       " to " + whole + ", so that the value files line up row by row");
    }
    if (!apart.empty()) {
        told.push_back(apart + " left as they are: they hold more rows than " + whole +
                       " by more than the cycle it lost, so the value files of " + Quoted(folder) +
                       " do not line up row by row");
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
