#include "ReportStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

void SayOnStderr(const char* message) {
    // A line end or other control character from an argument or a file name would split
    // the message or garble the terminal: it is shown as an escape instead.
    std::string line = "quorvan-sim: ";
    for (const char* c = message; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte == '\n') {
            line += "\\n";
        } else if (byte == '\r') {
            line += "\\r";
        } else if (byte < 0x20 && byte != '\t') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            line += escape;
        } else {
            line += *c;
        }
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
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
