/*
 * Takes arbitrary bytes through CPacientDoc::Serialize and back: read, store, read the stored
 * bytes into a second document, store again. Read checks how each load ends and Stored gives the
 * bytes to compare; a broken rule goes to Violated, which ends the process. Bytes refused at the
 * first read end the run without complaint.
 */
#include "PatientFileFuzzEntry.h"

#include "document/Archive.h"
#include "document/ArchiveException.h"
#include "document/CPacientDoc.h"
#include "document/MemoryStream.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void Violated(const char* what) {
    std::fprintf(stderr, "patient file fuzzing: %s\n", what);
    std::abort();
}

// Reads a patient from bytes; true when they gave one, which then has a worker.
bool Read(CPacientDoc& doc, const uint8_t* data, std::size_t size) {
    MemorySource source(data, size);
    Archive archive(source);
    try {
        doc.Serialize(archive);
    } catch (const ArchiveException& e) {
        if (e.GetCause() != ArchiveException::Cause::NotAPatientFile) {
            Violated("a read failed with an error other than \"not a readable patient file\"");
        }
        if (doc.Thread() != nullptr) {
            Violated("a refused file left a worker behind");
        }
        return false;
    }
    if (doc.Thread() == nullptr) {
        Violated("a patient was read without a worker");
    }
    return true;
}

std::vector<uint8_t> Stored(CPacientDoc& doc) {
    MemorySink sink;
    Archive archive(sink);
    doc.Serialize(archive);
    return sink.Bytes();
}

} // namespace

void FuzzPatientFile(const uint8_t* data, std::size_t size) {
    // Kept outside the block so that the bytes outlive the first document, which is destroyed
    // before the second is made.
    std::vector<uint8_t> stored;
    {
        CPacientDoc doc;
        if (!Read(doc, data, size)) {
            return;
        }
        stored = Stored(doc);
    }
    CPacientDoc again;
    if (!Read(again, stored.data(), stored.size())) {
        Violated("a stored patient does not read back");
    }
    if (again.FormatVersion() < 1) {
        Violated("a stored patient reads back only in the oldest layout");
    }
    // The comparison is with the first stored bytes, not the input, which may be laid out
    // differently.
    if (Stored(again) != stored) {
        Violated("a stored patient read back stores different bytes");
    }
}
