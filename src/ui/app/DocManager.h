#pragma once
// The open patients and their windows: New, Open, Save, Save As and Close, the save
// prompts, the untitled names and the recent-file list. A closing patient gives up its
// windows and the info bar at once; the document itself goes once its worker has ended,
// so a close never waits for a worker that may not get a processor for a while.

#include "common/ScenarioSettling.h"
#include "model/RunNumerics.h"
#include "study/Scenario.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDataFrame;
class CInfoBar;
class CPacientDoc;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The title of the number-th patient made from the scenario of that name in this run:
// "heart-failure", 1 gives "Heart failure 1".
std::string ScenarioPatientName(const std::string& scenarioName, int number);

class DocManager final : public QObject {
    Q_OBJECT

public:
    // dialogParent is the window the prompts and file dialogs belong to.
    DocManager(QMdiArea& area, CInfoBar* infoBar, QWidget* dialogParent);
    // Closes what is left without asking and waits for every worker to end.
    ~DocManager() override;

    // A new patient Data1, Data2, ... (never a name given before in this run) with its
    // data window; null when it cannot be made.
    CPacientDoc* New();
    // New, changed as the scenario says (and then as `further` says) and settled
    // (SettleWithProgress), with its paragraph as the patient's comments, named after the
    // scenario; null when the settling was cancelled or no patient could be made.
    CPacientDoc* NewFromScenario(const Scenario& scenario,
                                 const std::vector<ScenarioSetting>& further = {});
    // The scenario a patient was made from and the further settings, while nobody has
    // changed or saved it since; null otherwise.
    struct ScenarioOrigin {
        std::string name;
        std::vector<ScenarioSetting> further;
    };
    const ScenarioOrigin* ScenarioOriginOf(const CPacientDoc& doc) const;
    // Opens the file as a patient with its data window, or activates the window of the
    // patient that already has it open. Null with a message when it cannot be opened.
    CPacientDoc* Open(const std::filesystem::path& path);
    // The file dialog, then Open.
    CPacientDoc* OpenWithDialog();
    // Save writes to the patient's file, or asks for one like Save As. False when
    // nothing was saved (cancelled, refused or failed, the user told why).
    bool Save(CPacientDoc& doc);
    bool SaveAs(CPacientDoc& doc);
    // Saves to that file, which becomes the patient's; refused (the user told) when it is
    // another open patient's file.
    bool SaveToFile(CPacientDoc& doc, const std::filesystem::path& path);
    // Asks to save a modified patient, then closes it with all its windows; the info bar
    // then shows the patient active now, or none. False when the patient stays open
    // (Cancel, or a save that failed).
    bool Close(CPacientDoc& doc);
    // Exit: asks for every modified patient first; closes every patient only when no
    // answer was Cancel and every save asked for succeeded.
    bool CloseAll();

    // The patient a window of the area belongs to, or null.
    CPacientDoc* DocumentOf(const QMdiSubWindow* window) const;
    // The patient of the area's current window (or of the one made or activated last, or
    // the last one made), or null when none is open.
    CPacientDoc* ActiveDocument() const;
    // The area activated window.
    void WindowActivated(QMdiSubWindow* window);
    CDataFrame* DataWindowOf(const CPacientDoc& doc) const;
    // A graph window of doc, closed with it.
    void AddGraphWindow(CPacientDoc& doc, QMdiSubWindow& window);
    std::vector<CPacientDoc*> Documents() const;
    // Closed patients whose workers have not ended yet.
    size_t ClosingCount() const { return m_closing.size(); }

    // The speed of the patients opened or made from now on: real speed, or as fast as the
    // processor allows; each open patient keeps its own (the toolbar's).
    void SetRunAtRealSpeed(bool on) { m_realSpeed = on; }
    // The valve scheme of the patients opened or made from now on.
    void SetValveScheme(ValveScheme valves) { m_valves = valves; }
    ValveScheme Valves() const { return m_valves; }

    QStringList RecentFiles() const { return m_recent; }
    // Other files the program opens or saves (lessons) in the same list.
    void AddRecentFile(const std::filesystem::path& path);
    void RemoveRecentFile(const std::filesystem::path& path);

    // Asks for the file to open (save false) or to save to (save true, proposal the name
    // offered); empty when the user cancelled. The file dialog unless replaced.
    using FileChooser = std::function<QString(QWidget* parent, bool save, const QString& proposal)>;
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // Settles a scenario's patient before it is shown; SettleWithProgress unless replaced.
    using ScenarioSettler =
        std::function<ScenarioSettled(PatientModel&, const Scenario&, QWidget* parent)>;
    void SetScenarioSettler(ScenarioSettler settle) { m_settle = std::move(settle); }

signals:
    void DocumentsChanged();
    void RecentFilesChanged();
    // A patient's title changed (Save As).
    void TitleChanged(CPacientDoc* doc);
    // A patient's running state changed by its data window.
    void RunningChanged(CPacientDoc* doc, bool running);
    // A patient started with parameters that can be seen to fail (CPersonalDataPage).
    void RunWarning(CPacientDoc* doc, const QString& text);

private:
    struct Entry {
        std::unique_ptr<CPacientDoc> doc;
        CDataFrame* dataWindow = nullptr;
        std::vector<QPointer<QMdiSubWindow>> graphWindows;
        std::optional<ScenarioOrigin> scenario;
    };

    CPacientDoc* Adopt(std::unique_ptr<CPacientDoc> doc);
    Entry* Find(const CPacientDoc& doc);
    const Entry* Find(const CPacientDoc& doc) const;
    CPacientDoc* FindOpenFile(const std::filesystem::path& path) const;
    // Yes saves; false for Cancel or a failed save.
    bool SaveModified(CPacientDoc& doc);
    bool SaveTo(CPacientDoc& doc, const std::filesystem::path& path);
    void TearDown(Entry& entry);
    void Activate(const Entry& entry);
    void ReapEnded();
    void CommitEditors();

    QMdiArea& m_area;
    CInfoBar* m_infoBar;
    QWidget* m_dialogParent;
    std::vector<Entry> m_docs;
    std::vector<std::unique_ptr<CPacientDoc>> m_closing;
    QTimer m_reaper;
    int m_untitledCount = 0;
    bool m_realSpeed = false;
    ValveScheme m_valves = ValveScheme::Sealed;
    QStringList m_recent;
    QPointer<QMdiSubWindow> m_lastActive;
    FileChooser m_chooseFile;
    ScenarioSettler m_settle;
    std::map<std::string, int> m_scenarioCounts;
};
