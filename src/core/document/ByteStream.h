#pragma once
// Where an archive takes its bytes from and puts them to.

#include <cstddef>
#include <cstdint>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads exactly n bytes or throws ArchiveException (EndOfFile, ReadError).
    virtual void Read(uint8_t* out, std::size_t n) = 0;
    // Bytes left before the end; a reader checks every length against it before it
    // allocates, so a damaged length never costs more memory than the file holds.
    virtual uint64_t Remaining() const = 0;
    // Back to the first byte, for reading the same bytes again in another layout.
    virtual void Rewind() = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all n bytes or throws ArchiveException (WriteError).
    virtual void Write(const uint8_t* data, std::size_t n) = 0;
};
