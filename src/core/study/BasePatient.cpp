#include "BasePatient.h"

#include "PatientFile.h"
#include "document/Archive.h"
#include "document/MemoryStream.h"

#include <stdexcept>

std::optional<BasePatient> BasePatient::Open(const std::string& file, std::string& error) {
    const std::unique_ptr<CPacientDoc> doc = OpenPatient(file, error);
    if (!doc) {
        return std::nullopt;
    }
    BasePatient base;
    if (!file.empty()) {
        // Kept as a save would write it, which holds everything a read takes, so each
        // point reads back the values the file held.
        MemorySink sink;
        Archive archive(sink);
        doc->Serialize(archive);
        base.m_bytes = sink.Bytes();
    }
    return base;
}

std::unique_ptr<CPacientDoc> BasePatient::Make() const {
    if (m_bytes.empty()) {
        std::string error;
        auto doc = OpenPatient({}, error);
        if (!doc) {
            throw std::runtime_error(error);
        }
        return doc;
    }
    auto doc = std::make_unique<CPacientDoc>();
    MemorySource source(m_bytes);
    Archive archive(source);
    doc->Serialize(archive);
    return doc;
}
