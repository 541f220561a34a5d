/*
 * Hands the detail text to std::runtime_error, so what() returns it unchanged.
 */
#include "ArchiveException.h"

ArchiveException::ArchiveException(Cause cause, const std::string& detail)
    : std::runtime_error(detail), m_cause(cause) {}
