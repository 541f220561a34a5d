/*
 * Builds expected bytes with shifts, so the result is little-endian on any host and owes nothing
 * to the archive under test. The Put functions write at a fixed offset of a block and the Append
 * functions add to the end; doubles and integers both pass through PutLittleEndian.
 */
#pragma once
// Patient-file bytes written out by hand from the layout tables, without the archive.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void PutLittleEndian(Bytes& out, std::size_t offset, uint64_t value, int size) {
    // The vector grows when needed and never shrinks, which lets AppendInt32 pass the current size
    // as its offset.
    if (out.size() < offset + size) {
        out.resize(offset + size);
    }
    for (int i = 0; i < size; ++i) {
        out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline void PutDouble(Bytes& block, std::size_t offset, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    PutLittleEndian(block, offset, bits, 8);
}

inline void PutInt32(Bytes& block, std::size_t offset, int32_t value) {
    PutLittleEndian(block, offset, static_cast<uint32_t>(value), 4);
}

inline void AppendInt32(Bytes& out, int32_t value) {
    PutInt32(out, out.size(), value);
}

// Strings below 255 characters: a one-byte length, then the text.
inline void AppendShortString(Bytes& out, const std::string& text) {
    out.push_back(static_cast<uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

inline void Append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}
