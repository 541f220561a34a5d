#pragma once
// Progress of a long run on stderr, only when stderr is a terminal and only once the
// run has taken a few seconds, so that short runs and pipes stay quiet.

#include <chrono>

class Progress {
public:
    // noun names what is counted: "cycle" or "point".
    explicit Progress(int total, const char* noun = "cycle");
    ~Progress();

    // done: cycles completed, with the fraction of the cycle in progress, so that a long
    // cycle moves the line too.
    void Update(double done);
    // Takes the progress line off the terminal, so that a report line printed next does
    // not land behind it; the next Update draws it again.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    int total_;
    const char* noun_;
    bool terminal_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point lastShown_;
};
