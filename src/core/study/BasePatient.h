#pragma once
// The patient every point of a study starts from, read once before anything runs: a
// patient file replaced or removed while a study runs changes none of its points, so one
// table never mixes two patients.

#include "document/CPacientDoc.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BasePatient {
public:
    // The patient of file, or the built-in default patient when file is empty; none when
    // the file cannot be read, with one line saying why in error.
    static std::optional<BasePatient> Open(const std::string& file, std::string& error);

    // A fresh patient equal to the base, for one point.
    std::unique_ptr<CPacientDoc> Make() const;

private:
    BasePatient() = default;

    // The patient as its file stores it; empty for the built-in patient.
    std::vector<uint8_t> m_bytes;
};
