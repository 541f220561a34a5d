#pragma once
// Results handed to Python as NumPy arrays over the buffers the engine filled: the
// array's base is a capsule that owns the buffer, so no value is copied.

#include "CycleRows.h"

#include <pybind11/numpy.h>

#include <vector>

// The structured type of a cycle report, nested as the runner's JSONL objects are:
// cycle, start, steps, P.min, P.max, V.min, V.max, indices.BSA ... indices.VRI, end.V, end.F.
pybind11::dtype CycleDtype();
pybind11::array CycleArray(std::vector<CycleRow>&& rows);
// Rows of `columns` float64 values as a 2-D array (the package names the columns).
pybind11::array RowArray(std::vector<double>&& rows, size_t columns);
