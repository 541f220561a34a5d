/*
 * Keeps one line on the terminal that is redrawn in place. Update draws it and Clear erases it,
 * with shown_ telling whether there is anything to erase.
 */
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace {
constexpr auto kQuietStart = std::chrono::seconds(2);
constexpr auto kRefresh = std::chrono::milliseconds(250);
} // namespace

Progress::Progress(int total, const char* noun)
    : total_(total), noun_(noun), terminal_(isatty(STDERR_FILENO) != 0), start_(Clock::now()) {}

Progress::~Progress() {
    Clear();
}

void Progress::Clear() {
    if (shown_) {
        // Returns to the start of the line and erases to its end.
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown_ = false;
    }
}

void Progress::Update(double done) {
    if (!terminal_) {
        return;
    }
    const auto now = Clock::now();
    // A line taken off by Clear comes back at once; one on show is redrawn a few times a
    // second at most.
    if (now - start_ < kQuietStart || (shown_ && now - lastShown_ < kRefresh)) {
        return;
    }
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // Assumes the pace so far holds: 2.5 of 10 done after 5 s leaves 5 * 7.5 / 2.5 = 15 s.
    const double remaining = done > 0 ? elapsed * (total_ - done) / done : 0;
    // Names the item in progress, so 2.5 done shows as 3.
    const int current = done < total_ ? static_cast<int>(done) + 1 : total_;
    std::fprintf(stderr, "\r%s %d of %d (%.1f%%), %.0f s so far, about %.0f s left\033[K", noun_,
                 current, total_, 100.0 * done / total_, elapsed, remaining);
    std::fflush(stderr);
    shown_ = true;
    lastShown_ = now;
}
