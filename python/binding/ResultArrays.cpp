/*
 * Describes the engine's result records to NumPy and hands the result vectors over as arrays. The
 * record type is built once, checked against the size of CycleRow and shared by the cycle arrays,
 * while step rows become a plain two-dimensional float64 table. Both paths move the vector to the
 * heap and let a capsule delete it, and both leave the capsule out when there are no rows. All of
 * it creates Python objects, so callers must hold the GIL.
 */
#include "ResultArrays.h"

namespace py = pybind11;

namespace {

// A count of 1 gives a scalar field and a larger one a subarray field, so Field("VR", 2) becomes
// ("VR", "<f8", (2,)) and takes 16 bytes.
py::tuple Field(const char* name, int count = 1, const char* type = "<f8") {
    if (count == 1) {
        return py::make_tuple(name, type);
    }
    return py::make_tuple(name, type, py::make_tuple(count));
}

py::tuple Group(const char* name, std::initializer_list<py::tuple> fields) {
    py::list list;
    for (const py::tuple& field : fields) {
        list.append(field);
    }
    return py::make_tuple(name, list);
}

py::dtype MakeCycleDtype() {
    constexpr int n = kCompartmentCount;
    py::list fields;
    fields.append(Field("cycle", 1, "<i8"));
    fields.append(Field("start"));
    fields.append(Field("steps", 1, "<i8"));
    // NumPy keeps eight four-byte characters here, 32 bytes of the record.
    fields.append(Field("valves", 1, "<U8"));
    fields.append(Field("step"));
    fields.append(Group("P", {Field("min", n), Field("max", n)}));
    fields.append(Group("V", {Field("min", n), Field("max", n)}));
    fields.append(
        Group("indices", {Field("BSA"), Field("SV", n), Field("EF", n), Field("CO", n),
                          Field("SVI", n), Field("COI", n), Field("MeanP", 4), Field("VR", 2),
                          Field("SW", 2), Field("SWI", 2), Field("VRI", 2)}));
    fields.append(Group("end", {Field("V", n), Field("F", kConnectionCount)}));
    fields.append(Group("measured",
                        {Field("Fmean", kConnectionCount), Field("Pmean", n),
                         Field("backward", kValveCount), Field("forward", kValveCount),
                         Field("regurgitantFraction", kValveCount), Field("forwardCO"),
                         Field("forwardSV", 2), Field("forwardOutput", 2), Field("forwardVR", 2)}));
    py::dtype dtype = py::dtype::from_args(fields);
    // Only the total size is compared: fields swapped for others of the same size pass, so their
    // order here must follow CycleRow by hand.
    if (dtype.itemsize() != static_cast<py::ssize_t>(sizeof(CycleRow))) {
        throw std::logic_error("the cycle report's NumPy type does not match its record");
    }
    return dtype;
}

template <class Value>
py::array OwningArray(const py::dtype& dtype, std::vector<Value>&& values, size_t valuesPerRow) {
    const auto rows = static_cast<py::ssize_t>(values.size() / valuesPerRow);
    if (rows == 0) {
        return py::array(dtype, std::vector<py::ssize_t>{0}, std::vector<py::ssize_t>{});
    }
    auto* owned = new std::vector<Value>(std::move(values));
    // The array holds a reference to the capsule, so the vector lives until the last array or view
    // over it is gone.
    py::capsule base(owned, [](void* p) { delete static_cast<std::vector<Value>*>(p); });
    return py::array(dtype, std::vector<py::ssize_t>{rows},
                     std::vector<py::ssize_t>{dtype.itemsize()}, owned->data(), base);
}

} // namespace

py::dtype CycleDtype() {
    // Made once the module is loaded and kept for its life.
    static py::dtype* dtype = new py::dtype(MakeCycleDtype());
    return *dtype;
}

py::array CycleArray(std::vector<CycleRow>&& rows) {
    return OwningArray(CycleDtype(), std::move(rows), 1);
}

py::array RowArray(std::vector<double>&& rows, size_t columns) {
    // With 12 values and 3 columns there are 4 rows, and the strides below are 24 bytes from row
    // to row and 8 from column to column. The column count must not be zero.
    const auto count = static_cast<py::ssize_t>(rows.size() / columns);
    const auto width = static_cast<py::ssize_t>(columns);
    if (count == 0) {
        return py::array(py::dtype("<f8"), std::vector<py::ssize_t>{0, width},
                         std::vector<py::ssize_t>{});
    }
    auto* owned = new std::vector<double>(std::move(rows));
    py::capsule base(owned, [](void* p) { delete static_cast<std::vector<double>*>(p); });
    return py::array(py::dtype("<f8"), std::vector<py::ssize_t>{count, width},
                     std::vector<py::ssize_t>{width * 8, 8}, owned->data(), base);
}
