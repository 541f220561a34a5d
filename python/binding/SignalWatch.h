#pragma once
// Ctrl-C during a long call: the interpreter's signal handlers run only when it gets the
// GIL back, which a run holding no GIL for minutes never gives it. A watch looks for
// pending signals every twentieth of a second when the run asks (it asks every few
// thousand steps), and keeps
// the exception a handler raised (KeyboardInterrupt) to raise it once the call has
// stopped, with what the call completed attached.

#include <pybind11/pybind11.h>

#include <chrono>
#include <optional>

class SignalWatch {
public:
    // With the GIL held.
    SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Without the GIL: true once a signal handler has raised; it is then kept.
    bool Interrupted();
    // With the GIL, after Interrupted: raises the handler's exception, its attribute
    // `partial` set to what the call completed.
    [[noreturn]] void Raise(const pybind11::object& partial);

private:
    bool m_mainThread; // only the main thread runs signal handlers
    std::chrono::steady_clock::time_point m_next;
    std::optional<pybind11::error_already_set> m_error;
};
