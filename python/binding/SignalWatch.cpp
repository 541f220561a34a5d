/*
 * Polls for Python signals during a run and holds the raised exception until the run has unwound.
 * Interrupted keeps answering true once it has one, and Raise may be called only after that, since
 * it takes the exception out unchecked.
 */
#include "SignalWatch.h"

namespace py = pybind11;

namespace {

constexpr std::chrono::milliseconds kLookEvery{50};

} // namespace

SignalWatch::SignalWatch()
    : m_mainThread(PyThread_get_thread_ident() == py::module_::import("threading")
                                                      .attr("main_thread")()
                                                      .attr("ident")
                                                      .cast<unsigned long>()),
      m_next(std::chrono::steady_clock::now() + kLookEvery) {}

bool SignalWatch::Interrupted() {
    if (m_error) {
        return true;
    }
    if (!m_mainThread) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    // The clock is tested before the GIL is taken, so most calls cost no wait for it.
    if (now < m_next) {
        return false;
    }
    m_next = now + kLookEvery;
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() != 0) {
        m_error.emplace();
        return true;
    }
    return false;
}

void SignalWatch::Raise(const py::object& partial) {
    py::error_already_set error = std::move(*m_error);
    m_error.reset();
    py::setattr(error.value(), "partial", partial);
    throw error;
}
