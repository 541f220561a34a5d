// The archive's encoding, byte for byte, and its refusal of damaged input.

#include "document/Archive.h"
#include "document/ArchiveException.h"
#include "document/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Each call uses a fresh sink, so the result holds this one value's encoding and nothing that was
// written before it.
template <class T>
Bytes Stored(const T& value) {
    MemorySink sink;
    Archive archive(sink);
    archive << value;
    return sink.Bytes();
}

std::string LoadString(const Bytes& bytes) {
    MemorySource source(bytes);
    Archive archive(source);
    std::string text;
    archive >> text;
    // The whole input must be used up: a decoder that returned the right text but left bytes
    // behind would put every later field of a file out of step.
    EXPECT_EQ(source.Remaining(), 0u);
    return text;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(Archive, NumbersAreLittleEndianWithNoPadding) {
    MemorySink sink;
    Archive archive(sink);
    // 1.0 has the bits 0x3FF0000000000000, so F0 3F come last; -2 is 0xFFFFFFFE, stored FE FF FF
    // FF; -0.0 differs from zero in its top bit alone, which ends up as the final 0x80. 8 + 4 + 4
    // + 8 gives 24 bytes with no gaps.
    archive << 1.0 << int32_t{-2} << ArchiveTime{0x01020304} << -0.0;
    const Bytes expected = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0xFE, 0xFF, 0xFF, 0xFF,
                            4, 3, 2, 1, 0, 0, 0,    0,    0,    0,    0,    0x80};
    EXPECT_EQ(sink.Bytes(), expected);

    MemorySource source(sink.Bytes());
    Archive reader(source);
    double one, minusZero;
    int32_t minusTwo;
    ArchiveTime time;
    reader >> one >> minusTwo >> time >> minusZero;
    EXPECT_EQ(one, 1.0);
    EXPECT_EQ(minusTwo, -2);
    EXPECT_EQ(time.seconds, 0x01020304);
    // -0.0 == 0.0 holds, so an equality check would miss a lost sign.
    EXPECT_TRUE(std::signbit(minusZero));
}

TEST(Archive, StringLengthPrefixesByLength) {
    struct Case {
        std::size_t length;
        Bytes prefix;
    };
    // The cases sit on both sides of each change of prefix. Up to 254 the length is one byte; from
    // 255 an FF leads to a 16-bit length, so 300 = 0x012C gives FF 2C 01. 65534 would come out as
    // FF FE FF, which is the mark for 16-bit text, so it already moves to the 32-bit form after FF
    // FF FF.
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        std::string text(c.length, 'x');
        // A running alphabet instead of equal letters makes a lost or shifted character show.
        for (std::size_t i = 0; i < c.length; ++i) {
            text[i] = static_cast<char>('a' + i % 26);
        }
        const Bytes expected = Concat(c.prefix, Bytes(text.begin(), text.end()));
        const Bytes stored = Stored(text);
        EXPECT_EQ(stored, expected) << c.length;
        EXPECT_EQ(LoadString(stored), text) << c.length;
    }
}

TEST(Archive, ReadsEveryBytePatternOfEightBitText) {
    std::string text;
    for (int c = 0; c < 256; ++c) {
        text.push_back(static_cast<char>(c));
    }
    EXPECT_EQ(LoadString(Stored(text)), text);
}

TEST(Archive, ReadsSixteenBitCharactersAsEightBitText) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::string text;
    };
    // After the mark FF FE FF comes a length on the same scale as before, counting 16-bit units
    // and not bytes: 03 is followed by six bytes. Units up to 0xFF are kept as one byte, while
    // 0x263A becomes '?'. The surrogate pair D83D DE00 counts as two units but gives a single '?',
    // so four units load as three characters.
    const Case cases[] = {
        {"empty", {0xFF, 0xFE, 0xFF, 0x00}, ""},
        {"Latin-1 kept, others become '?'",
         {0xFF, 0xFE, 0xFF, 0x03, 'A', 0x00, 0xE9, 0x00, 0x3A, 0x26},
         "A\xE9?"},
        {"a surrogate pair is one character",
         {0xFF, 0xFE, 0xFF, 0x04, 'a', 0x00, 0x3D, 0xD8, 0x00, 0xDE, 'b', 0x00},
         "a?b"},
        {"16-bit length after the mark",
         Concat({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}, Concat(Bytes(300 * 2 - 2, 0), {'z', 0})),
         std::string(299, '\0') + "z"},
        {"32-bit length after the mark",
         Concat({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00}, {'o', 0, 'k', 0}),
         "ok"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadString(c.bytes), c.text) << c.what;
    }
}

TEST(Archive, DamagedInputThrowsTheArchiveError) {
    using Cause = ArchiveException::Cause;
    struct Case {
        const char* what;
        Bytes bytes;
        Cause cause;
    };
    // The cause depends on where reading stops. A prefix that is itself incomplete is EndOfFile; a
    // complete length that the remaining bytes can't satisfy is BadLength, as with two 16-bit
    // characters needing four bytes where three are left.
    const Case cases[] = {
        {"nothing at all", {}, Cause::EndOfFile},
        {"prefix cut short", {0xFF, 0x01}, Cause::EndOfFile},
        {"length beyond the end", {0x05, 'a', 'b'}, Cause::BadLength},
        {"32-bit length of 4 GiB",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'},
         Cause::BadLength},
        {"16-bit characters beyond the end",
         {0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b'},
         Cause::BadLength},
        {"the 16-bit mark twice", {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00}, Cause::BadLength},
    };
    for (const Case& c : cases) {
        MemorySource source(c.bytes);
        Archive archive(source);
        // A failed load must leave its target as it was, which this preset text makes visible.
        std::string text = "unchanged";
        try {
            archive >> text;
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ArchiveException& e) {
            EXPECT_EQ(e.GetCause(), c.cause) << c.what;
        }
        EXPECT_EQ(text, "unchanged") << c.what;
    }

    MemorySource shortDouble(Bytes{1, 2, 3});
    Archive archive(shortDouble);
    double value;
    EXPECT_THROW(archive >> value, ArchiveException);
}
