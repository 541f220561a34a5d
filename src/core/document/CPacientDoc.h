#pragma once
// One patient: the personal data, the whole circulation model with its four heart
// chambers, and the worker that simulates them. Kept in a .ptn file: the version label,
// the personal data, then the model's and the chambers' blocks (model/ModelArchive.h).

#include "Document.h"
#include "PersonalData.h"
#include "model/PatientModel.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class CQuorvanThread;
class DocumentInfoBar;
class PersonalDataPage;

// The label of every document this program makes.
inline constexpr const char* kPatientVersionLabel = "3.0";
// The label of a file in the layout with the length-dependent activation: a file cut
// short there could otherwise read as the older layout, which ends where its LV block
// ends, and lose the law.
inline constexpr const char* kLengthActivationVersionLabel = "3.1";
// The layout of a patient whose chambers all have the length-dependent activation off,
// written exactly as before, and the newer one of a patient with it (the same with a
// tagged block after the chambers'); a read tries the newer one first.
inline constexpr int32_t kClassicFormatVersion = 1;
inline constexpr int32_t kCurrentFormatVersion = 2;

class CPacientDoc : public Document {
public:
    // Defaults for the model and the chambers, empty personal data dated now, no worker.
    CPacientDoc();
    // Detaches the info bar if it shows this document, stops the worker and waits for it
    // to end before the model goes. Every graph window must have gone by then.
    ~CPacientDoc() override;

    // A new patient with the built-in defaults, its worker created paused.
    static std::unique_ptr<CPacientDoc> CreateNew();
    // The patient of a file, its worker created paused; null with a message naming the
    // file when the file cannot be read.
    static std::unique_ptr<CPacientDoc> Open(const std::filesystem::path& path, std::string& error);

    // Reads the patient of path into a document that holds none yet (no worker), trying
    // the current layout first; false with a message naming the file otherwise.
    bool OnOpenDocument(const std::filesystem::path& path, std::string& error) override;
    // Prepares the new document and creates its worker.
    bool OnNewDocument() override;
    // Writes the classic layout, or the newer one where a chamber has the
    // length-dependent activation; reads the newest layout or, failing that, the next
    // older one, and creates the worker once a read succeeds. A file readable in neither
    // throws ArchiveException (NotAPatientFile), one the file system fails to read throws
    // its ReadError; both leave the document as it was, without a worker.
    void Serialize(Archive& archive) override;

    // The data window's Start/Stop.
    void Resume();
    void Pause();
    // Runs to the end of the heart cycle in hand (a whole one from a cycle start), where
    // the worker pauses itself.
    void RunOneBeat();

    PatientModel& Patient() { return m_patient; }
    CCirculationModel& Model() { return m_patient.Model; }
    // RA, RV, LA, LV.
    std::array<CHeartChamber*, 4> Chambers() { return m_patient.FileOrder(); }
    // Null until the document is new or read.
    CQuorvanThread* Thread() { return m_pThread.get(); }

    PersonalData& Personal() { return m_personal; }
    const PersonalData& Personal() const { return m_personal; }
    const std::string& VersionLabel() const { return m_strVersion; }
    // The layout the next read tries, or that the last one read: 2, 1, the oldest 0, or
    // -1 once all have failed.
    int32_t FormatVersion() const { return m_nFormatVersion; }

    // The main frame's info bar, or none: the worker posts its cycle messages to it from
    // the next cycle start on, and the document detaches it when it goes. For a document
    // made before any window showed it.
    void SetInfoBar(DocumentInfoBar* bar);
    DocumentInfoBar* InfoBar() const { return m_pInfoBar; }

    // Set by the data window when it makes its Personal Data page, cleared when the page
    // goes.
    void SetPersonalDataPage(PersonalDataPage* page) { m_pPersonalPage = page; }

private:
    void Store(Archive& archive);
    void Load(Archive& archive);
    void ReadOnce(Archive& archive);
    void ResetPersonalData();
    void CreateThread();

    std::string m_strVersion;
    int32_t m_nFormatVersion = kCurrentFormatVersion;
    PatientModel m_patient;
    PersonalDataPage* m_pPersonalPage = nullptr;
    PersonalData m_personal;
    DocumentInfoBar* m_pInfoBar = nullptr; // the bar the worker was given
    std::unique_ptr<CQuorvanThread> m_pThread;
};
