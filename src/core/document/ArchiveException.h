#pragma once
// The one error of the patient-file archive: every failure to read or write a value of
// the file, whatever its cause, is reported as this exception.

#include <stdexcept>
#include <string>

class ArchiveException : public std::runtime_error {
public:
    enum class Cause {
        EndOfFile,       // the file ended inside a value or a block
        BadLength,       // a string length the encoding does not allow or the file cannot hold
        OutOfMemory,     // a value could not be held in memory
        ReadError,       // the operating system failed to read
        WriteError,      // the operating system failed to write
        TrailingData,    // bytes after the end of what the layout holds
        BadTag,          // a block's tag is not the one the layout has there
        Refused,         // the document declined to be written (its data did not validate)
        NotAPatientFile, // neither layout of the patient file could be read
    };

    ArchiveException(Cause cause, const std::string& detail);

    Cause GetCause() const { return m_cause; }

private:
    Cause m_cause;
};
