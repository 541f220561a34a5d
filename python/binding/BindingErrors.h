#pragma once
// What can go wrong in the module's engine calls, each mapped to the Python exception a
// user expects: KeyError, ValueError, OSError, RuntimeError.

#include <stdexcept>
#include <string>

struct UnknownName : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct BadValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A value outside what its parameter can hold at all: a ValueError too, which a study
// turns into a refused point instead of refusing the whole study.
struct OutOfLimits : BadValue {
    using BadValue::BadValue;
};
struct FileProblem : std::runtime_error {
    FileProblem(const std::string& what, int errorNumber = 0)
        : std::runtime_error(what), errorNumber(errorNumber) {}
    int errorNumber; // the system's error number where one caused it; 0 otherwise
};
// The patient is running on another thread.
struct PatientBusy : std::runtime_error {
    using std::runtime_error::runtime_error;
};
