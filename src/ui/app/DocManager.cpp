/*
 * Keeps the list of open patients, each an Entry that joins a document to its data window, its
 * graph windows and the scenario it came from. New, NewFromScenario and Open each prepare a
 * document and hand it to Adopt, which gives it a window and a place in the list. Closing asks
 * about changes through SaveModified; TearDown then unlinks the document from the user interface
 * and moves it to m_closing, where a timer releases it once its worker has ended. Pointers from
 * Find lead into m_docs and hold only until that list changes.
 */
#include "DocManager.h"

#include "AppSettings.h"
#include "CDataFrame.h"
#include "CPersonalDataPage.h"
#include "FileChooser.h"
#include "GraphCommand.h"
#include "UntrustedText.h"
#include "document/CPacientDoc.h"
#include "graph/SubWindowPlacement.h"

#include "common/ScenarioSettling.h"
#include "panels/CInfoBar.h"
#include "run/CQuorvanThread.h"
#include "study/PatientFile.h"
#include "study/Scenario.h"
#include <QPushButton>

#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>

#include <algorithm>
#include <system_error>

namespace {

// How often the documents of closed patients are looked at, to let go of those whose
// workers have ended.
constexpr int kReapMs = 20;

// equivalent compares the files themselves, so two spellings or a link to one file match. It
// cannot do so when a file is missing, for example one deleted while its patient is open; then the
// names are compared, with links resolved as far as the path exists.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) {
        return true;
    }
    const auto absolute = [](const std::filesystem::path& p) {
        std::error_code ignored;
        return std::filesystem::weakly_canonical(p, ignored);
    };
    return absolute(a) == absolute(b);
}

// The initial value of m_chooseFile. Its callers take an empty string to mean that nothing was
// chosen.
QString ChooseWithDialog(QWidget* parent, bool save, const QString& proposal) {
    static const FileKind kPatientFile{QStringLiteral("Open"), QStringLiteral("Save As"),
                                       QStringLiteral("Quorvan Files (*.ptn)"),
                                       QStringLiteral("ptn")};
    return ChooseFile(parent, kPatientFile, save, proposal);
}

} // namespace

// "mitral-stenosis" with number 2 becomes "Mitral stenosis 2": dashes and underscores turn into
// spaces and only the first letter is raised. Digits and bytes outside a to z stay as they are.
std::string ScenarioPatientName(const std::string& scenarioName, int number) {
    std::string name = scenarioName;
    // A short name of one word is an abbreviation: "lvad" is "LVAD".
    const bool abbreviation = name.size() <= 4 && name.find('-') == std::string::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '-' || name[i] == '_') {
            name[i] = ' ';
        } else if ((i == 0 || abbreviation) && name[i] >= 'a' && name[i] <= 'z') {
            name[i] = static_cast<char>(name[i] - 'a' + 'A');
        }
    }
    return name + " " + std::to_string(number);
}

DocManager::DocManager(QMdiArea& area, CInfoBar* infoBar, QWidget* dialogParent)
    : QObject(dialogParent), m_area(area), m_infoBar(infoBar), m_dialogParent(dialogParent),
      m_recent(LoadRecentFiles()), m_chooseFile(ChooseWithDialog), m_settle(SettleWithProgress) {
    // The timer is only prepared here. TearDown starts it when a worker is still ending, and
    // ReapEnded stops it.
    m_reaper.setInterval(kReapMs);
    connect(&m_reaper, &QTimer::timeout, this, &DocManager::ReapEnded);
}

DocManager::~DocManager() {
    // Nobody is asked about unsaved changes here; that has to happen before, in CloseAll. TearDown
    // moves the document out of its entry, so pop_back drops an emptied one.
    while (!m_docs.empty()) {
        TearDown(m_docs.back());
        m_docs.pop_back();
    }
    // At exit every document goes before the main frame and the info bar; each waits
    // for its worker here.
    m_closing.clear();
}

// The common last step of New, NewFromScenario and Open. The list takes ownership, and the
// returned pointer is good until the patient is closed and its worker has ended.
CPacientDoc* DocManager::Adopt(std::unique_ptr<CPacientDoc> doc) {
    doc->SetInfoBar(m_infoBar);
    // Before its worker first starts, which takes the numerics into the model.
    doc->Patient().Numerics.valves = m_valves;
    if (doc->Thread() != nullptr) {
        doc->Thread()->SetRealSpeed(m_realSpeed);
    }
    Entry entry;
    entry.doc = std::move(doc);
    // The connections below capture this pointer and not the entry: entries move when m_docs grows
    // or shrinks, while the document keeps its address on the heap.
    CPacientDoc* const raw = entry.doc.get();
    auto* frame = new CDataFrame(*raw, m_infoBar);
    entry.dataWindow = frame;
    connect(frame, &CDataFrame::CloseRequested, this, [this, raw] { Close(*raw); });
    connect(frame->Page(), &CPersonalDataPage::RunningChanged, this,
            [this, raw](bool running) { emit RunningChanged(raw, running); });
    connect(frame->Page(), &CPersonalDataPage::RunWarning, this,
            [this, raw](const QString& text) { emit RunWarning(raw, text); });
    // Listed before its window is added and activated, so that DocumentOf already finds the
    // patient if it is asked in the course of that.
    m_docs.push_back(std::move(entry));
    m_area.addSubWindow(frame);
    // Wholly in the workspace, its page scrolling where the workspace is the smaller.
    frame->FitInto(m_area.viewport()->size());
    // Placed after FitInto, because the place is worked out from the window's final size.
    frame->move(PlaceInArea(frame->size(), frame->size(), m_area).topLeft());
    // Windows opened later leave its "Start Simulation" in view.
    KeepInView(*frame, frame->Page()->StartStopButton());
    frame->show();
    m_area.setActiveSubWindow(frame);
    frame->Page()->FirstNameEdit()->setFocus();
    // The new window has the focus, even where the window system has not made the main
    // window active yet and so no focus change is told.
    if (m_infoBar != nullptr) {
        m_infoBar->SetDocument(raw);
    }
    // Gives ActiveDocument the right answer while the area does not yet know a current window.
    m_lastActive = frame;
    emit DocumentsChanged();
    return raw;
}

CPacientDoc* DocManager::New() {
    std::unique_ptr<CPacientDoc> doc = CPacientDoc::CreateNew();
    if (!doc) {
        QMessageBox::warning(m_dialogParent, QStringLiteral("Quorvan"),
                             QStringLiteral("A new patient cannot be made."));
        return nullptr;
    }
    // The number goes up only once a document exists, so a failed attempt leaves no gap: the first
    // patient is "Data1".
    doc->SetTitle("Data" + std::to_string(++m_untitledCount));
    return Adopt(std::move(doc));
}

CPacientDoc* DocManager::NewFromScenario(const Scenario& scenario,
                                         const std::vector<ScenarioSetting>& further) {
    std::unique_ptr<CPacientDoc> doc = CPacientDoc::CreateNew();
    std::string error = doc ? ApplyScenario(scenario, doc->Patient()) : std::string();
    // The further settings go in as a second scenario that holds nothing else, applied after the
    // first. They are skipped when the first one failed, which keeps its error text for the
    // message.
    if (doc && error.empty() && !further.empty()) {
        Scenario on;
        on.settings = further;
        error = ApplyScenario(on, doc->Patient());
    }
    if (!doc || !error.empty()) {
        QMessageBox::warning(m_dialogParent, QStringLiteral("Quorvan"),
                             tr("A patient cannot be made from this scenario. %1")
                                 .arg(QString::fromStdString(error)));
        return nullptr;
    }
    // As an opened file is: the edits are what the model runs from the first cycle.
    doc->Patient().TakeEditedParameters();
    // Shown settled, so that its graphs fit what the scenario shows; its worker waits
    // paused meanwhile and runs on from the settled beat.
    const ScenarioSettled settled = m_settle(doc->Patient(), scenario, m_dialogParent);
    // The document has no window or list entry yet, so dropping it here undoes everything. The
    // scenario's number is not used up either, as it is counted further down.
    if (settled.cancelled) {
        return nullptr;
    }
    doc->Personal().Comments = ScenarioComments(scenario);
    doc->SetTitle(ScenarioPatientName(scenario.name, ++m_scenarioCounts[scenario.name]));
    CPacientDoc* raw = Adopt(std::move(doc));
    // The origin is kept on the entry, where ScenarioOriginOf finds it for as long as the patient
    // is neither edited nor saved.
    if (Entry* entry = Find(*raw)) {
        entry->scenario = ScenarioOrigin{scenario.name, further};
    }
    // Not settling is no reason to refuse: the patient is already open and stays so, and the
    // message only tells of it.
    if (!settled.problem.empty()) {
        QMessageBox::warning(m_dialogParent, QStringLiteral("Quorvan"),
                             tr("\"%1\" did not settle: %2.")
                                 .arg(QString::fromStdString(scenario.title),
                                      QString::fromStdString(settled.problem)));
    }
    return raw;
}

CPacientDoc* DocManager::FindOpenFile(const std::filesystem::path& path) const {
    for (const Entry& entry : m_docs) {
        // A patient without a file has an empty path and is passed over, so it never matches.
        if (!entry.doc->PathName().empty() && SameFile(entry.doc->PathName(), path)) {
            return entry.doc.get();
        }
    }
    return nullptr;
}

// A file that is already open is brought to the front instead of being loaded again; two documents
// on one file would overwrite each other's saves. A path that cannot be opened also leaves the
// recent list.
CPacientDoc* DocManager::Open(const std::filesystem::path& path) {
    if (CPacientDoc* open = FindOpenFile(path)) {
        Activate(*Find(*open));
        return open;
    }
    if (!IsOpenableFile(path)) {
        QMessageBox::warning(
            m_dialogParent, QStringLiteral("Quorvan"),
            QStringLiteral("\"%1\" is not a file that can be opened.").arg(PathText(path)));
        RemoveRecentFile(path);
        return nullptr;
    }
    std::string error;
    std::unique_ptr<CPacientDoc> doc = CPacientDoc::Open(path, error);
    if (!doc) {
        QMessageBox::warning(m_dialogParent, QStringLiteral("Quorvan"),
                             QString::fromStdString(error));
        RemoveRecentFile(path);
        return nullptr;
    }
    AddRecentFile(path);
    // The file is the user's: it opens as it is, and says what it holds that cannot be.
    const std::string warning = OutOfLimitsWarning(*doc, PathText(path).toStdString());
    // The move empties doc, which is why the warning was worked out above. It is shown afterwards,
    // with the patient already on screen.
    CPacientDoc* opened = Adopt(std::move(doc));
    if (!warning.empty()) {
        QMessageBox::warning(m_dialogParent, QStringLiteral("Quorvan"),
                             QString::fromStdString(warning));
    }
    return opened;
}

CPacientDoc* DocManager::OpenWithDialog() {
    const QString file = m_chooseFile(m_dialogParent, false, QString());
    if (file.isEmpty()) {
        return nullptr;
    }
    return Open(TextPath(file));
}

// Called before the modified flag is read and before a save, so that a value still open in one of
// the info bar's editors is counted in both.
void DocManager::CommitEditors() {
    if (m_infoBar != nullptr) {
        m_infoBar->CommitOpenEditors();
    }
}

bool DocManager::Save(CPacientDoc& doc) {
    if (doc.PathName().empty()) {
        return SaveAs(doc);
    }
    return SaveTo(doc, doc.PathName());
}

bool DocManager::SaveAs(CPacientDoc& doc) {
    // A patient without a file is proposed under its title, such as "Data1.ptn"; one with a file
    // under its present path.
    const QString proposal = doc.PathName().empty()
                                 ? FromFileName(doc.Title()) + QStringLiteral(".ptn")
                                 : PathText(doc.PathName());
    const QString file = m_chooseFile(m_dialogParent, true, proposal);
    if (file.isEmpty()) {
        return false;
    }
    return SaveToFile(doc, TextPath(file));
}

bool DocManager::SaveToFile(CPacientDoc& doc, const std::filesystem::path& path) {
    // Saving a patient under its own path finds the patient itself, which is allowed. Another
    // patient's file is refused, since both would then write to the same place. Save skips this
    // test because it keeps the document's own path.
    if (CPacientDoc* other = FindOpenFile(path); other != nullptr && other != &doc) {
        QMessageBox::warning(m_dialogParent, QStringLiteral("Quorvan"),
                             QStringLiteral("\"%1\" is the file of another open patient. "
                                            "Close that patient first or choose another name.")
                                 .arg(PathText(path)));
        return false;
    }
    return SaveTo(doc, path);
}

// The result points into the patient's entry, so it must not be kept across opening or closing a
// patient.
const DocManager::ScenarioOrigin* DocManager::ScenarioOriginOf(const CPacientDoc& doc) const {
    const Entry* entry = Find(doc);
    // An edit marks the patient modified until it is saved, and a save gives it a file.
    if (entry == nullptr || !entry->scenario || doc.IsModified() || !doc.PathName().empty()) {
        return nullptr;
    }
    return &*entry->scenario;
}

bool DocManager::SaveTo(CPacientDoc& doc, const std::filesystem::path& path) {
    CommitEditors();
    // A copy, because saving under another name can change the title, and the captions are
    // rewritten only if it did. A failed save returns before the recent list or any caption is
    // touched.
    const std::string oldTitle = doc.Title();
    std::string error;
    if (!doc.OnSaveDocument(path, error)) {
        QMessageBox::warning(m_dialogParent, QStringLiteral("Quorvan"),
                             QString::fromStdString(error));
        return false;
    }
    AddRecentFile(path);
    if (doc.Title() != oldTitle) {
        if (Entry* entry = Find(doc)) {
            entry->dataWindow->UpdateCaption(doc);
            for (const QPointer<QMdiSubWindow>& graph : entry->graphWindows) {
                // A graph window that was closed by itself leaves a null pointer in the list.
                if (graph) {
                    UpdateGraphTitle(*graph);
                }
            }
        }
        emit TitleChanged(&doc);
    }
    return true;
}

// True means that closing may go on. No gives true and leaves the changes unsaved; Cancel gives
// false, and so does Yes when the save fails or its file dialog is cancelled.
bool DocManager::SaveModified(CPacientDoc& doc) {
    CommitEditors();
    if (!doc.IsModified()) {
        return true;
    }
    // Brings the patient to the front, so that the user sees which one the question is about.
    if (const Entry* entry = Find(doc)) {
        Activate(*entry);
    }
    const QMessageBox::StandardButton answer = QMessageBox::question(
        m_dialogParent, QStringLiteral("Quorvan"),
        QStringLiteral("Save changes to %1?").arg(FromFileName(doc.Title())),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) {
        return Save(doc);
    }
    return answer == QMessageBox::No;
}

bool DocManager::Close(CPacientDoc& doc) {
    if (Find(doc) == nullptr || !SaveModified(doc)) {
        return false;
    }
    // The prompt ran an event loop: the patient may have gone meanwhile.
    const auto at = std::find_if(m_docs.begin(), m_docs.end(),
                                 [&](const Entry& e) { return e.doc.get() == &doc; });
    if (at == m_docs.end()) {
        return false;
    }
    TearDown(*at);
    // Erased before ActiveDocument is asked below, as TearDown leaves the entry with neither
    // document nor window.
    m_docs.erase(at);
    // The bar goes over to the patient active now; with none left it stays empty.
    if (m_infoBar != nullptr && m_infoBar->ShownDocument() == nullptr) {
        m_infoBar->SetDocument(ActiveDocument());
    }
    emit DocumentsChanged();
    return true;
}

// Asks about every patient before closing the first, so that Cancel at the third of three leaves
// all three open. What was saved on the way stays saved.
bool DocManager::CloseAll() {
    std::vector<CPacientDoc*> docs = Documents();
    for (CPacientDoc* doc : docs) {
        // The event loop of an earlier prompt may have closed this patient. Find compares
        // addresses with the present list, so such a one is passed over.
        if (Find(*doc) != nullptr && !SaveModified(*doc)) {
            return false;
        }
    }
    while (!m_docs.empty()) {
        TearDown(m_docs.back());
        m_docs.pop_back();
    }
    emit DocumentsChanged();
    return true;
}

// Empties the entry but leaves it in m_docs, so the caller must remove it next. The links are cut
// before the worker is told to stop and before ownership moves, because the document may be
// deleted as early as the ReapEnded call below.
void DocManager::TearDown(Entry& entry) {
    CPacientDoc& doc = *entry.doc;
    // Every graph window's link at once, so the worker touches no plot from here on.
    ReleaseGraphLinks(doc);
    if (m_infoBar != nullptr && m_infoBar->ShownDocument() == &doc) {
        m_infoBar->SetDocument(nullptr);
    }
    doc.SetInfoBar(nullptr);
    // The page lives on until the event loop deletes its window, which can be after the document
    // has gone. Without this its timer and handlers would still reach for the document.
    entry.dataWindow->Page()->DetachDocument();
    if (doc.Thread() != nullptr) {
        // Only asks the worker to stop. Its end is looked for in ReapEnded, so the user interface
        // does not wait for it here.
        doc.Thread()->BeginStop();
    }
    m_closing.push_back(std::move(entry.doc));
    for (const QPointer<QMdiSubWindow>& graph : entry.graphWindows) {
        if (graph) {
            // removeSubWindow takes the window out of the area without deleting it. deleteLater
            // does that from the event loop, since this call can come from a signal of the very
            // window being closed.
            m_area.removeSubWindow(graph);
            graph->deleteLater();
        }
    }
    m_area.removeSubWindow(entry.dataWindow);
    entry.dataWindow->deleteLater();
    entry.dataWindow = nullptr;
    // A document whose worker has already ended, or that has none, goes at once. The timer is
    // needed only if some document remains.
    ReapEnded();
    if (!m_closing.empty()) {
        m_reaper.start();
    }
}

void DocManager::ReapEnded() {
    std::erase_if(m_closing, [](const std::unique_ptr<CPacientDoc>& doc) {
        return doc->Thread() == nullptr || doc->Thread()->HasEnded();
    });
    if (m_closing.empty()) {
        m_reaper.stop();
    }
}

void DocManager::Activate(const Entry& entry) {
    m_area.setActiveSubWindow(entry.dataWindow);
    m_lastActive = entry.dataWindow;
}

void DocManager::WindowActivated(QMdiSubWindow* window) {
    // A null window leaves the last one standing, so that ActiveDocument still has it to fall back
    // on.
    if (window != nullptr) {
        m_lastActive = window;
    }
}

DocManager::Entry* DocManager::Find(const CPacientDoc& doc) {
    for (Entry& entry : m_docs) {
        if (entry.doc.get() == &doc) {
            return &entry;
        }
    }
    return nullptr;
}

const DocManager::Entry* DocManager::Find(const CPacientDoc& doc) const {
    // Shares the loop of the other overload, which changes nothing; the result becomes const again
    // on return.
    return const_cast<DocManager*>(this)->Find(doc);
}

// A patient is found by its data window or by any of its graph windows. A window that belongs to
// no entry gives null.
CPacientDoc* DocManager::DocumentOf(const QMdiSubWindow* window) const {
    if (window == nullptr) {
        return nullptr;
    }
    for (const Entry& entry : m_docs) {
        if (entry.dataWindow == window) {
            return entry.doc.get();
        }
        for (const QPointer<QMdiSubWindow>& graph : entry.graphWindows) {
            if (graph == window) {
                return entry.doc.get();
            }
        }
    }
    return nullptr;
}

CPacientDoc* DocManager::ActiveDocument() const {
    // The area knows a current window only once the main window has been active.
    // A window being closed may still be current for a moment: it has no patient.
    if (CPacientDoc* doc = DocumentOf(m_area.currentSubWindow())) {
        return doc;
    }
    if (CPacientDoc* doc = DocumentOf(m_lastActive)) {
        return doc;
    }
    // With no window to go by, the patient opened last is taken, or null when none is open.
    return m_docs.empty() ? nullptr : m_docs.back().doc.get();
}

CDataFrame* DocManager::DataWindowOf(const CPacientDoc& doc) const {
    const Entry* entry = Find(doc);
    return entry != nullptr ? entry->dataWindow : nullptr;
}

void DocManager::AddGraphWindow(CPacientDoc& doc, QMdiSubWindow& window) {
    if (Entry* entry = Find(doc)) {
        // Pointers to closed graph windows are cleared out only when a new one is added, so loops
        // over the list have to test for null.
        std::erase_if(entry->graphWindows, [](const QPointer<QMdiSubWindow>& w) { return !w; });
        entry->graphWindows.emplace_back(&window);
    }
}

// A copy of the list in the order of opening, which stays usable while m_docs changes. The
// pointers own nothing, so a patient may be gone before its pointer is used.
std::vector<CPacientDoc*> DocManager::Documents() const {
    std::vector<CPacientDoc*> docs;
    for (const Entry& entry : m_docs) {
        docs.push_back(entry.doc.get());
    }
    return docs;
}

// The absolute, tidied text is what entries are compared by: adding "/p/x/../b.ptn" moves an
// existing "/p/b.ptn" to the front instead of listing it twice. Links are not resolved, so a file
// reached by two names can appear twice.
void DocManager::AddRecentFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const QString text = PathText(error ? path : absolute.lexically_normal());
    m_recent.removeAll(text);
    m_recent.prepend(text);
    // The newest entry is in front, so those dropped from the end are the ones used longest ago.
    while (m_recent.size() > kRecentFileCount) {
        m_recent.removeLast();
    }
    SaveRecentFiles(m_recent);
    emit RecentFilesChanged();
}

void DocManager::RemoveRecentFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // Must be formed just as in AddRecentFile, or the entry would not be found. The list is saved
    // and announced only if something was removed.
    const QString text = PathText(error ? path : absolute.lexically_normal());
    if (m_recent.removeAll(text) != 0) {
        SaveRecentFiles(m_recent);
        emit RecentFilesChanged();
    }
}
