/*
 * Opens and saves a document by putting an archive over the file and passing it to the derived
 * class's Serialize. A std::exception on the way becomes false with an error text. The path, title
 * and modified flag are set here only after success.
 */
#include "Document.h"

#include "Archive.h"
#include "ArchiveException.h"
#include "AtomicFile.h"
#include "FileStream.h"

#include <algorithm>

namespace {

std::string Quoted(const std::filesystem::path& path) {
    std::string quoted = path.string();
    quoted.insert(quoted.begin(), '"');
    quoted.push_back('"');
    return quoted;
}

} // namespace

void Document::SetPathName(const std::filesystem::path& path) {
    m_pathName = path;
    // Replaces a title given through SetTitle: "a/b.ptn" gives "b.ptn".
    m_strTitle = path.filename().string();
}

void Document::AddView(DocumentView& view) {
    m_views.push_back(&view);
}

void Document::RemoveView(DocumentView& view) {
    // The remaining views keep their order; a view not in the list changes nothing.
    m_views.erase(std::remove(m_views.begin(), m_views.end(), &view), m_views.end());
}

bool Document::OnNewDocument() {
    m_pathName.clear();
    m_modified = false;
    return true;
}

bool Document::OnOpenDocument(const std::filesystem::path& path, std::string& error) {
    std::string why;
    // Declared outside the try block so that it outlives the source, which does not own the file.
    const FileHandle file = OpenRegularFileForReading(path, why);
    if (!file) {
        error = "cannot open " + Quoted(path) + ": " + why;
        return false;
    }
    try {
        FileSource source(file.get());
        Archive archive(source);
        Serialize(archive);
    } catch (const std::exception& e) {
        error = Quoted(path) + ": " + e.what();
        return false;
    }
    SetPathName(path);
    m_modified = false;
    return true;
}

bool Document::OnSaveDocument(const std::filesystem::path& path, std::string& error) {
    try {
        WriteFileAtomically(path, [this](ByteSink& sink) {
            // An archive over a sink stores, one over a source loads, so one Serialize serves both
            // directions.
            Archive archive(sink);
            Serialize(archive);
        });
    } catch (const std::exception& e) {
        error = "cannot save " + Quoted(path) + ": " + e.what();
        return false;
    }
    SetPathName(path);
    m_modified = false;
    return true;
}
