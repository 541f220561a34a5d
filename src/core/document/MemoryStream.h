#pragma once
// Archive streams over bytes in memory: for tests, for the fuzzer and for checking what
// a store would write.

#include "ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MemorySource : public ByteSource {
public:
    // The bytes are not copied and must outlive the source.
    MemorySource(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    explicit MemorySource(const std::vector<uint8_t>& bytes)
        : MemorySource(bytes.data(), bytes.size()) {}

    void Read(uint8_t* out, std::size_t n) override;
    uint64_t Remaining() const override { return m_size - m_position; }
    void Rewind() override { m_position = 0; }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

class MemorySink : public ByteSink {
public:
    void Write(const uint8_t* data, std::size_t n) override;
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};
