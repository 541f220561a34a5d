#include "CPacientDoc.h"

#include "Archive.h"
#include "ArchiveException.h"
#include "DocumentView.h"
#include "LoadRollback.h"
#include "PersonalDataPage.h"
#include "model/ModelArchive.h"
#include "run/CQuorvanThread.h"

#include <ctime>
#include <new>
#include <optional>

namespace {

ArchiveTime Now() {
    return ArchiveTime{static_cast<int32_t>(std::time(nullptr))};
}

// Holds the worker between two steps for as long as it lives, and lets it go on
// afterwards if it was running.
class PauseWhileWriting {
public:
    explicit PauseWhileWriting(CQuorvanThread* thread)
        : m_thread(thread), m_wasRunning(thread != nullptr && thread->IsRunning()) {
        if (m_thread != nullptr) {
            m_thread->Pause();
        }
    }
    ~PauseWhileWriting() {
        if (m_wasRunning) {
            m_thread->Resume();
        }
    }
    PauseWhileWriting(const PauseWhileWriting&) = delete;
    PauseWhileWriting& operator=(const PauseWhileWriting&) = delete;

private:
    CQuorvanThread* m_thread;
    bool m_wasRunning;
};

// The newer layout's own label, or the label read; but a label read from a file of the
// newer layout does not go into one of the classic.
std::string LabelToWrite(bool lengthActivation, const std::string& labelRead) {
    if (lengthActivation) {
        return kLengthActivationVersionLabel;
    }
    return labelRead == kLengthActivationVersionLabel ? kPatientVersionLabel : labelRead;
}

} // namespace

CPacientDoc::CPacientDoc() {
    ResetPersonalData();
}

CPacientDoc::~CPacientDoc() {
    if (m_pInfoBar != nullptr && m_pInfoBar->ShownDocument() == this) {
        m_pInfoBar->SetDocument(nullptr);
    }
    if (m_pThread) {
        // The stop comes before a pause is released, and recording ends first: a paused
        // worker must not run on to another cycle start and append that cycle.
        m_pThread->SetStoreValues(false);
        m_pThread->RequestStop();
        m_pThread.reset();
    }
}

std::unique_ptr<CPacientDoc> CPacientDoc::CreateNew() {
    auto doc = std::make_unique<CPacientDoc>();
    if (!doc->OnNewDocument()) {
        return nullptr;
    }
    return doc;
}

std::unique_ptr<CPacientDoc> CPacientDoc::Open(const std::filesystem::path& path,
                                               std::string& error) {
    auto doc = std::make_unique<CPacientDoc>();
    if (!doc->OnOpenDocument(path, error)) {
        return nullptr;
    }
    return doc;
}

bool CPacientDoc::OnOpenDocument(const std::filesystem::path& path, std::string& error) {
    // One patient per document: a second one would need a second worker.
    if (m_pThread) {
        error = "cannot open \"" + path.string() + "\" into a document that holds a patient";
        return false;
    }
    // Every open tries the current layout first, whatever an earlier failed one left.
    m_nFormatVersion = kCurrentFormatVersion;
    return Document::OnOpenDocument(path, error);
}

bool CPacientDoc::OnNewDocument() {
    if (!Document::OnNewDocument()) {
        return false;
    }
    CreateThread();
    return true;
}

void CPacientDoc::ResetPersonalData() {
    m_strVersion = kPatientVersionLabel;
    m_personal = PersonalData{};
    m_personal.DateOfInvestigation = Now();
}

void CPacientDoc::CreateThread() {
    m_pThread.reset();
    m_pThread = std::make_unique<CQuorvanThread>(m_patient);
    if (!Views().empty()) {
        m_pInfoBar = Views().front()->FrameInfoBar();
    }
    m_pThread->SetInfoBar(m_pInfoBar != nullptr ? &m_pInfoBar->CycleTarget() : nullptr);
}

void CPacientDoc::SetInfoBar(DocumentInfoBar* bar) {
    if (m_pInfoBar != nullptr && m_pInfoBar != bar && m_pInfoBar->ShownDocument() == this) {
        m_pInfoBar->SetDocument(nullptr);
    }
    m_pInfoBar = bar;
    if (m_pThread) {
        m_pThread->SetInfoBar(bar != nullptr ? &bar->CycleTarget() : nullptr);
    }
}

void CPacientDoc::Resume() {
    if (m_pThread) {
        m_pThread->Resume();
    }
}

void CPacientDoc::Pause() {
    if (m_pThread) {
        m_pThread->Pause();
    }
}

void CPacientDoc::RunOneBeat() {
    if (m_pThread) {
        m_pThread->RunOneBeat();
    }
}

void CPacientDoc::Serialize(Archive& archive) {
    if (archive.IsStoring()) {
        Store(archive);
    } else {
        Load(archive);
    }
}

void CPacientDoc::Store(Archive& archive) {
    if (m_pPersonalPage != nullptr && !m_pPersonalPage->TakePersonalData(m_personal)) {
        throw ArchiveException(ArchiveException::Cause::Refused,
                               "the personal data did not pass validation");
    }
    // The worker rewrites the stored cycle start at every cycle start.
    const PauseWhileWriting pause(m_pThread.get());
    const PersonalData& p = m_personal;
    const bool lengthActivation = model_archive::UsesLengthActivation(m_patient.FileOrder());
    archive << LabelToWrite(lengthActivation, m_strVersion) << p.AddressLine1 << p.AddressLine2
            << p.AddressLine3 << p.Comments << p.DateOfInvestigation << p.PatientId
            << p.InsuranceCompany << p.FirstName << p.LastName << p.Age;
    m_patient.Model.Serialize(archive, kClassicFormatVersion);
    for (CHeartChamber* chamber : m_patient.FileOrder()) {
        chamber->Serialize(archive, kClassicFormatVersion);
    }
    if (lengthActivation) {
        model_archive::SerializeLengthActivation(archive, m_patient.FileOrder(), [] {});
    }
}

void CPacientDoc::ReadOnce(Archive& archive) {
    const int32_t version = m_nFormatVersion;
    PersonalData& p = m_personal;
    if (version >= 1) {
        archive >> m_strVersion;
    }
    archive >> p.AddressLine1 >> p.AddressLine2 >> p.AddressLine3 >> p.Comments >>
        p.DateOfInvestigation >> p.PatientId >> p.InsuranceCompany >> p.FirstName >> p.LastName >>
        p.Age;
    // The newer layout is the classic one with a block more.
    const int32_t blocks = version >= kClassicFormatVersion ? kClassicFormatVersion : version;
    m_patient.Model.Serialize(archive, blocks);
    for (CHeartChamber* chamber : m_patient.FileOrder()) {
        chamber->Serialize(archive, blocks);
    }
    if (version == kCurrentFormatVersion) {
        model_archive::SerializeLengthActivation(archive, m_patient.FileOrder(), [] {
            throw ArchiveException(ArchiveException::Cause::BadTag,
                                   "no length-dependent activation block after the chambers");
        });
    }
    // Neither layout has a label to go by: random bytes read as a patient, and a newer
    // file cut short reads as an older one with every field shifted. Only a file that
    // ends exactly where the layout ends is taken for one.
    if (archive.Source().Remaining() != 0) {
        throw ArchiveException(ArchiveException::Cause::TrailingData,
                               "bytes after the end of a patient file");
    }
}

void CPacientDoc::Load(Archive& archive) {
    if (m_nFormatVersion < 0) {
        return;
    }
    if (m_pPersonalPage != nullptr) {
        // Reading overwrites whatever the page held, valid or not.
        (void)m_pPersonalPage->TakePersonalData(m_personal);
    }
    const LoadRollback rollback(m_patient);
    if (m_nFormatVersion >= 1) {
        m_strVersion.clear(); // so that only a label read from this file counts below
    }
    bool read = false;
    std::optional<ArchiveException> systemError; // the file system failed, not the layout
    try {
        ReadOnce(archive);
        read = true;
    } catch (const ArchiveException& e) {
        if (e.GetCause() == ArchiveException::Cause::ReadError) {
            systemError = e;
        }
    } catch (const std::bad_alloc&) {
    }
    if (read) {
        if (m_pPersonalPage != nullptr) {
            m_pPersonalPage->RefreshPersonalData(m_personal);
        }
        CreateThread();
        return;
    }

    // A file that begins with the label this program writes for the layout just tried is
    // of that layout: cut short, it could still read as an older one, with every field
    // shifted or without the length-dependent activation.
    const bool labelled =
        (m_nFormatVersion == kCurrentFormatVersion &&
         m_strVersion == kLengthActivationVersionLabel) ||
        (m_nFormatVersion == kClassicFormatVersion && m_strVersion == kPatientVersionLabel);

    // Back to what the document held before the attempt, then the same bytes again in
    // the older layout.
    ResetPersonalData();
    rollback.Undo(m_patient);
    m_patient.Model.DiscardLoad();
    for (CHeartChamber* chamber : m_patient.FileOrder()) {
        chamber->DiscardLoad();
    }
    if (systemError) {
        throw *systemError;
    }
    m_nFormatVersion -= 1;
    if (m_nFormatVersion < 0 || labelled) {
        throw ArchiveException(ArchiveException::Cause::NotAPatientFile,
                               "not a readable patient file");
    }
    ByteSource& source = archive.Source();
    source.Rewind();
    Archive again(source);
    Load(again);
}
