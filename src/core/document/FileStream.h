#pragma once
// Archive streams over an open file.

#include "ByteStream.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// fopen for a path; null (with errno set) when the file cannot be opened.
FileHandle OpenFile(const std::filesystem::path& path, const char* mode);

// Opens a regular file for binary reading, without waiting: anything else (a FIFO that
// would block until someone writes to it, a device, a folder) is refused. Null with why
// set when the file cannot be read.
FileHandle OpenRegularFileForReading(const std::filesystem::path& path, std::string& why);

// Reads a file opened for binary reading, through a buffer of 4096 bytes. The file is
// not owned; its size is taken once, when the source is made.
class FileSource : public ByteSource {
public:
    explicit FileSource(std::FILE* file);

    void Read(uint8_t* out, std::size_t n) override;
    uint64_t Remaining() const override { return m_position < m_size ? m_size - m_position : 0; }
    void Rewind() override;

private:
    std::FILE* m_file;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
};

// Writes to a file opened for binary writing; the file is not owned.
class FileSink : public ByteSink {
public:
    explicit FileSink(std::FILE* file) : m_file(file) {}

    void Write(const uint8_t* data, std::size_t n) override;
    // Hands everything written so far to the operating system.
    void Flush();

private:
    std::FILE* m_file;
};
