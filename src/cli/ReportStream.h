#pragma once
// The report on standard output. Every write is checked: a full disk or a reader that
// has gone is one line on stderr, told once, and the report stops there.

#include <string>

class ReportStream {
public:
    // False once a write has failed.
    bool Check();
    // The last flush and the close; false when any write of the report failed.
    bool Close();
    bool FailedOnce() const { return m_failed; }

private:
    void Failed(int error);

    bool m_failed = false;
};

// One line "quorvan-sim: message" on stderr, whatever characters message holds.
void SayOnStderr(const char* message);
inline void SayOnStderr(const std::string& message) {
    SayOnStderr(message.c_str());
}
