/*
 * Writes and reads the basic values of the patient file: doubles, 32-bit integers, times and
 * strings. Numbers pass through Put and Take, which fix the byte order whatever the machine. A
 * string is its length, in a field that widens as needed, followed by its bytes. Reading also
 * accepts strings of 16-bit characters, which the writer here does not produce.
 */
#include "Archive.h"

#include "ArchiveException.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8,
              "the patient file holds IEEE 754 binary64 doubles");

namespace {

// Escape values in the length field, so a plain length must stay below the mark of its field.
constexpr uint8_t kLongLength = 0xFF;
constexpr uint16_t kWideMark = 0xFFFE;
constexpr uint16_t kHugeLength = 0xFFFF;

// UTF-16 stores a character above U+FFFF as a high unit followed by a low one.
bool IsHighSurrogate(uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

[[noreturn]] void ThrowOutOfMemory() {
    throw ArchiveException(ArchiveException::Cause::OutOfMemory, "string too large for memory");
}

} // namespace

void Archive::Put(uint64_t value, int bytes) {
    uint8_t buffer[8];
    for (int i = 0; i < bytes; ++i) {
        // Lowest byte first: 300 in two bytes is 2C 01. The buffer limits bytes to 8.
        buffer[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    m_sink->Write(buffer, static_cast<std::size_t>(bytes));
}

uint64_t Archive::Take(int bytes) {
    uint8_t buffer[8];
    m_source->Read(buffer, static_cast<std::size_t>(bytes));
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<uint64_t>(buffer[i]) << (8 * i);
    }
    return value;
}

Archive& Archive::operator<<(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Put(bits, 8);
    return *this;
}

Archive& Archive::operator<<(int32_t value) {
    Put(static_cast<uint32_t>(value), 4);
    return *this;
}

Archive& Archive::operator<<(ArchiveTime value) {
    return *this << value.seconds;
}

Archive& Archive::operator<<(const std::string& text) {
    const std::size_t n = text.size();
    // A length of 254 takes one byte and 255 is written as FF FF 00. From 65534 on the four-byte
    // form is used, since FFFE and FFFF are marks.
    if (n < kLongLength) {
        Put(n, 1);
    } else if (n < kWideMark) {
        Put(kLongLength, 1);
        Put(n, 2);
    } else if (n <= std::numeric_limits<uint32_t>::max()) {
        Put(kLongLength, 1);
        Put(kHugeLength, 2);
        Put(n, 4);
    } else {
        throw ArchiveException(ArchiveException::Cause::WriteError,
                               "text too long for the file (4 GiB or more)");
    }
    m_sink->Write(reinterpret_cast<const uint8_t*>(text.data()), n);
    return *this;
}

Archive& Archive::operator>>(double& value) {
    const uint64_t bits = Take(8);
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

Archive& Archive::operator>>(int32_t& value) {
    // Going through the unsigned type keeps the bit pattern, so FF FF FF FF reads as -1.
    value = static_cast<int32_t>(static_cast<uint32_t>(Take(4)));
    return *this;
}

Archive& Archive::operator>>(ArchiveTime& value) {
    return *this >> value.seconds;
}

uint32_t Archive::TakeStringLength(bool& wide) {
    const auto first = static_cast<uint8_t>(Take(1));
    if (first < kLongLength) {
        return first;
    }
    const auto second = static_cast<uint16_t>(Take(2));
    if (second < kWideMark) {
        return second;
    }
    if (second == kWideMark) {
        // The mark of 16-bit characters comes once, in front of the length.
        if (wide) {
            throw ArchiveException(ArchiveException::Cause::BadLength, "impossible string length");
        }
        // The length starts afresh after the mark, from its one-byte form. The flag stops a second
        // mark, so this recurses once at most.
        wide = true;
        return TakeStringLength(wide);
    }
    return static_cast<uint32_t>(Take(4));
}

Archive& Archive::operator>>(std::string& text) {
    bool wide = false;
    const uint64_t length = TakeStringLength(wide);
    // The length counts characters, not bytes. Doubling the largest, 4294967295, needs more than
    // 32 bits.
    const uint64_t bytes = wide ? length * 2 : length;
    // Checked before anything is allocated: a damaged length costs no memory.
    if (bytes > m_source->Remaining()) {
        throw ArchiveException(ArchiveException::Cause::BadLength,
                               "string longer than the rest of the file");
    }
    // Filled apart from text, so a read that throws leaves the caller's string as it was.
    std::string result;
    try {
        if (!wide) {
            result.resize(length);
            m_source->Read(reinterpret_cast<uint8_t*>(result.data()), length);
        } else {
            result.reserve(length);
            uint8_t chunk[512];
            // Lives outside the chunk loop because a pair can be split between two chunks.
            bool afterHighSurrogate = false;
            for (uint64_t done = 0; done < bytes;) {
                const auto n =
                    static_cast<std::size_t>(std::min<uint64_t>(sizeof chunk, bytes - done));
                m_source->Read(chunk, n);
                done += n;
                // Both the chunk size and the byte total are even, so chunk[i + 1] is always a
                // byte just read.
                for (std::size_t i = 0; i < n; i += 2) {
                    const uint32_t unit = chunk[i] | (static_cast<uint32_t>(chunk[i + 1]) << 8);
                    if (afterHighSurrogate && IsLowSurrogate(unit)) {
                        afterHighSurrogate = false; // the pair is one character, already a '?'
                        continue;
                    }
                    afterHighSurrogate = IsHighSurrogate(unit);
                    // Units up to FF are kept as single bytes; D83D DE00 gives one '?', and a low
                    // unit without its high one gives its own.
                    result.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
                }
            }
        }
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory();
    }
    text = std::move(result);
    return *this;
}
