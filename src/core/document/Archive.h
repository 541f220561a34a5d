#pragma once
// The patient file's binary archive: a plain sequence of values with no header, tag or
// padding. Doubles are 8-byte IEEE 754 and integers two's complement, both
// little-endian; strings are 8-bit text behind a length prefix; times are 32-bit
// seconds. Every reading failure throws ArchiveException.

#include "ByteStream.h"

#include <cstdint>
#include <string>

// Seconds since 1970-01-01 00:00 UTC, as the file holds a date.
struct ArchiveTime {
    int32_t seconds = 0;
    friend bool operator==(ArchiveTime, ArchiveTime) = default;
};

class Archive {
public:
    explicit Archive(ByteSink& sink) : m_sink(&sink) {}
    explicit Archive(ByteSource& source) : m_source(&source) {}

    bool IsStoring() const { return m_sink != nullptr; }
    bool IsLoading() const { return m_source != nullptr; }
    // The stream a loading archive reads, for reading the same bytes again.
    ByteSource& Source() { return *m_source; }

    Archive& operator<<(double value);
    Archive& operator<<(int32_t value);
    Archive& operator<<(ArchiveTime value);
    // Length prefix: one byte below 255; 0xFF and a 16-bit length below 0xFFFE; 0xFF,
    // 0xFFFF and a 32-bit length beyond. Longer text cannot be stored and throws.
    Archive& operator<<(const std::string& text);

    Archive& operator>>(double& value);
    Archive& operator>>(int32_t& value);
    Archive& operator>>(ArchiveTime& value);
    // Also reads the 16-bit-character form (0xFF, 0xFFFE, then the length in the same
    // scheme counted in characters, two bytes each), keeping characters up to U+00FF and
    // putting '?' for any other.
    Archive& operator>>(std::string& text);

private:
    void Put(uint64_t value, int bytes);
    uint64_t Take(int bytes);
    uint32_t TakeStringLength(bool& wide);

    ByteSink* m_sink = nullptr;
    ByteSource* m_source = nullptr;
};
