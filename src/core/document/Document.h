#pragma once
// What every document has: a title, the file it belongs to, whether it has unsaved
// changes, and the windows that show it. Reading and writing go through Serialize, on
// the archive of a file that is opened or saved here.

#include <filesystem>
#include <string>
#include <vector>

class Archive;
class DocumentView;

class Document {
public:
    Document() = default;
    virtual ~Document() = default;

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const std::string& Title() const { return m_strTitle; }
    void SetTitle(std::string title) { m_strTitle = std::move(title); }
    // The file the document was read from or last saved to; empty for a new document.
    const std::filesystem::path& PathName() const { return m_pathName; }
    // Also makes the file's name the title.
    void SetPathName(const std::filesystem::path& path);

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    // The windows that show the document, first the one made first.
    void AddView(DocumentView& view);
    void RemoveView(DocumentView& view);
    const std::vector<DocumentView*>& Views() const { return m_views; }

    // A new, empty document: no file, nothing to save. False when it cannot be prepared.
    virtual bool OnNewDocument();
    // Reads the document from path. On failure false, with an error that names the file
    // and says why; the caller discards the document then.
    virtual bool OnOpenDocument(const std::filesystem::path& path, std::string& error);
    // Writes the document to path, replacing the file only once all of it is written and
    // flushed. On failure false, with an error that names the file and says why; the
    // file keeps its previous content.
    virtual bool OnSaveDocument(const std::filesystem::path& path, std::string& error);

    // Writes the whole document to a storing archive or reads it from a loading one;
    // throws ArchiveException when it cannot.
    virtual void Serialize(Archive& archive) = 0;

private:
    std::string m_strTitle;
    std::filesystem::path m_pathName;
    bool m_modified = false;
    std::vector<DocumentView*> m_views;
};
