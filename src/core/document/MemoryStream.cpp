/*
 * Serves archive reads from a byte buffer and collects archive writes in a growing vector.
 */
#include "MemoryStream.h"

#include "ArchiveException.h"

#include <cstring>

void MemorySource::Read(uint8_t* out, std::size_t n) {
    // The subtraction cannot wrap, as m_position never passes m_size, whereas m_position + n could
    // overflow.
    if (n > m_size - m_position) {
        throw ArchiveException(ArchiveException::Cause::EndOfFile, "unexpected end of file");
    }
    if (n > 0) {
        std::memcpy(out, m_data + m_position, n);
    }
    m_position += n;
}

void MemorySink::Write(const uint8_t* data, std::size_t n) {
    m_bytes.insert(m_bytes.end(), data, data + n);
}
