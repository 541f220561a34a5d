#pragma once
// What can go wrong in the module's engine calls, each mapped to the Python exception a
// user expects: KeyError, ValueError, OSError, RuntimeError.

#include <stdexcept>

struct UnknownName : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct BadValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct FileProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The patient is running on another thread.
struct PatientBusy : std::runtime_error {
    using std::runtime_error::runtime_error;
};
