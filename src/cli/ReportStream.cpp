#include "ReportStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

void SayOnStderr(const char* message) {
    std::fprintf(stderr, "quorvan-sim: %s\n", message);
}

bool ReportStream::Check() {
    if (m_failed) {
        return false;
    }
    if (std::ferror(stdout) != 0 || std::fflush(stdout) != 0) {
        Failed(errno);
    }
    return !m_failed;
}

bool ReportStream::Close() {
    if (m_failed) {
        return false;
    }
    if (std::ferror(stdout) != 0 || std::fclose(stdout) != 0) {
        Failed(errno);
    }
    return !m_failed;
}

void ReportStream::Failed(int error) {
    m_failed = true;
    const std::string message =
        std::string("cannot write the report: ") + std::strerror(error != 0 ? error : EIO);
    SayOnStderr(message.c_str());
}
