/*
 * Carries archive bytes over C stdio streams. OpenRegularFileForReading supplies a stream,
 * FileSource measures it once on construction and then counts what it has read, and FileSink
 * writes into the stream's buffer until Flush. Stream failures are thrown as ArchiveException,
 * while the opening functions return an empty handle.
 */
#include "FileStream.h"

#include "ArchiveException.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kReadBufferSize = 4096;

[[noreturn]] void ThrowSystemError(ArchiveException::Cause cause, const char* what, int error) {
    throw ArchiveException(cause, std::string(what) + ": " + std::strerror(error));
}

} // namespace

FileHandle OpenFile(const std::filesystem::path& path, const char* mode) {
    return FileHandle(std::fopen(path.string().c_str(), mode));
}

FileHandle OpenRegularFileForReading(const std::filesystem::path& path, std::string& why) {
    // Not blocking: opening a FIFO would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    struct stat file {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        // The struct starts zeroed, so a zero mode means fstat itself failed and errno says why.
        why = !S_ISREG(file.st_mode) && file.st_mode != 0 ? "not a regular file"
                                                          : std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // Non-blocking mode was needed only for the open; it is taken off before any read.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    FileHandle handle(::fdopen(fd, "rb"));
    // Without a stream nothing else owns the descriptor, so it is closed here.
    if (!handle) {
        why = std::strerror(errno);
        ::close(fd);
    }
    return handle;
}

FileSource::FileSource(std::FILE* file) : m_file(file) {
    // setvbuf must come before any other operation on the stream.
    std::setvbuf(m_file, nullptr, _IOFBF, kReadBufferSize);
    if (std::fseek(m_file, 0, SEEK_END) != 0) {
        ThrowSystemError(ArchiveException::Cause::ReadError, "cannot read", errno);
    }
    const long size = std::ftell(m_file);
    if (size < 0) {
        ThrowSystemError(ArchiveException::Cause::ReadError, "cannot read", errno);
    }
    m_size = static_cast<uint64_t>(size);
    Rewind();
}

void FileSource::Read(uint8_t* out, std::size_t n) {
    const std::size_t got = std::fread(out, 1, n, m_file);
    // Counted before the check, so the position stays right after a short read.
    m_position += got;
    if (got == n) {
        return;
    }
    // A short count means an error or the end of the file; only the error flag tells them apart.
    if (std::ferror(m_file)) {
        ThrowSystemError(ArchiveException::Cause::ReadError, "read error", errno);
    }
    throw ArchiveException(ArchiveException::Cause::EndOfFile, "unexpected end of file");
}

void FileSource::Rewind() {
    if (std::fseek(m_file, 0, SEEK_SET) != 0) {
        ThrowSystemError(ArchiveException::Cause::ReadError, "cannot read", errno);
    }
    // fseek leaves the error flag set, and Read would then report a plain end of file as a
    // ReadError.
    std::clearerr(m_file);
    m_position = 0;
}

void FileSink::Write(const uint8_t* data, std::size_t n) {
    if (n > 0 && std::fwrite(data, 1, n, m_file) != n) {
        ThrowSystemError(ArchiveException::Cause::WriteError, "write error", errno);
    }
}

// fwrite can succeed while the bytes only sit in the buffer, so a full disk may first show here.
void FileSink::Flush() {
    if (std::fflush(m_file) != 0) {
        ThrowSystemError(ArchiveException::Cause::WriteError, "write error", errno);
    }
}
