#pragma once
// Results handed to Python as NumPy arrays over the buffers the engine filled: the
// array's base is a capsule that owns the buffer, so no value is copied.

#include "CycleRows.h"

#include <pybind11/numpy.h>

#include <vector>

// The structured type of a cycle report, nested as the runner's JSONL objects are:
// cycle, start, steps, P.min, P.max, V.min, V.max, indices.BSA ... indices.VRI, end.V, end.F.
pybind11::dtype CycleDtype();
// The structured type of a trace row: one float64 field per trace column, by its name.
pybind11::dtype TraceDtype();

pybind11::array CycleArray(std::vector<CycleRow>&& rows);
pybind11::array TraceArray(std::vector<double>&& rows);
