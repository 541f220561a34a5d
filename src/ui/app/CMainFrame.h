#pragma once
// The main window: the patients' windows in an MDI area, the menus (one set while no
// patient window is open, one while there is), the toolbar, the status bar with the
// simulated time of the active patient, and the docked info bar. It owns the document
// manager, so at its end every patient goes before the info bar.

#include "model/RunNumerics.h"

#include <QMainWindow>

#include <array>
#include <filesystem>
#include <memory>

class DocManager;
class HelpWindow;
class LessonCommands;
class CInfoBar;
class LessonPanel;
class CPacientDoc;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class SpeedControls;
class StartPage;
class StatusTimeField;
struct Scenario;

class CMainFrame final : public QMainWindow {
    Q_OBJECT

public:
    // The layout version a saved bar state must carry to be restored.
    static constexpr int kBarStateVersion = 1;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    DocManager& Documents() { return *m_pDocuments; }
    CInfoBar* InfoBar() const { return m_pInfoBar; }
    // The dockable "Lesson" panel beside the info bar, shown while a lesson is open.
    LessonPanel* Lesson() const { return m_pLesson; }
    QMdiArea* Area() const { return m_pArea; }
    StatusTimeField* TimeField() const { return m_pTimeField; }
    // The toolbar's Start/Pause, One Beat and speed, for the patient the status bar shows.
    SpeedControls* Speed() const { return m_pSpeed; }
    // "2 changes wait for Refresh Parameters (F5)", shown while edits wait.
    QLabel* PendingEditsField() const { return m_pPendingEdits; }
    StartPage* Start() const { return m_pStartPage; }
    QAction* RefreshParametersAction() const { return m_pRefreshParameters; }
    bool BlackBackground() const { return m_bBlackBackground; }
    bool RunAtRealSpeed() const { return m_bRealSpeed; }

    // The commands, for the menus, the toolbar and the tests.
    QAction* NewAction() const { return m_pNew; }
    QAction* NewFromScenarioAction() const { return m_pNewFromScenario; }
    QAction* OpenAction() const { return m_pOpen; }
    QAction* OpenLessonAction() const { return m_pOpenLesson; }
    QAction* SaveLessonAction() const { return m_pSaveLesson; }
    LessonCommands& Lessons() { return *m_pLessons; }
    QAction* CloseAction() const { return m_pClose; }
    QAction* SaveAction() const { return m_pSave; }
    QAction* SaveAsAction() const { return m_pSaveAs; }
    QAction* PrintAction() const { return m_pPrint; }
    QAction* PrintPreviewAction() const { return m_pPrintPreview; }
    QAction* SettingsAction() const { return m_pSettings; }
    QAction* ExitAction() const { return m_pExit; }
    QAction* GraphAction() const { return m_pGraph; }
    QMenu* GraphPresetMenu() const { return m_pPresetMenu; }
    // New graph windows on the classroom display (Program Settings, kept in the profile).
    bool Classroom() const { return m_bClassroom; }
    QAction* InfoBarAction() const { return m_pInfoBarToggle; }
    QAction* LessonAction() const { return m_pLessonToggle; }
    QAction* CascadeAction() const { return m_pCascade; }
    QAction* TileAction() const { return m_pTile; }
    QAction* AboutAction() const { return m_pAbout; }
    QAction* ManualAction() const { return m_pManual; }
    QAction* ShortcutsAction() const { return m_pShortcuts; }
    QToolBar* Toolbar() const { return m_pToolbar; }
    // The toolbar's print button, shown while printing is possible.
    QAction* PrintButton() const { return m_pPrintButton; }
    // The user manual's window once Help > User Manual has opened it.
    HelpWindow* Manual() const { return m_pHelpWindow; }
    // A new patient of the scenario, settled, with the graph windows it names, running at
    // real speed; null when it was cancelled or could not be made.
    CPacientDoc* OpenScenario(const Scenario& scenario);
    // A lesson (.qlesson) as Open Lesson opens it, any other file as a patient.
    void OpenFile(const std::filesystem::path& path);
    QAction* RecentFileAction(int index) const {
        return m_recentActions[static_cast<size_t>(index)];
    }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolbar();
    void CreateStatusBar();
    void RestoreBarState();
    void SaveBarStateNow();
    void UpdateMenus();
    // The Window menu: Cascade, Tile and an entry for every open window.
    void UpdateWindowMenu();
    void UpdateRecentFiles();
    // The start page while no patient is open, hidden otherwise.
    void UpdateStartPage();
    void UpdateTitle();
    // Once the window manager has told its frame: the whole window, frame too, inside the
    // screen's free area.
    void FitFrameOnce();
    void FollowWindow(QMdiSubWindow* window);
    void FollowFocus(QWidget* now);
    void OnGraph();
    void OnNewFromScenario();
    void OnGraphPreset(int index);
    void OnSettings();
    void OnPrintSetup();
    void OnAbout();
    void OnManual();
    void OnShortcuts();

    QMdiArea* m_pArea = nullptr;
    CInfoBar* m_pInfoBar = nullptr;
    LessonPanel* m_pLesson = nullptr;
    StatusTimeField* m_pTimeField = nullptr;
    SpeedControls* m_pSpeed = nullptr;
    QLabel* m_pPendingEdits = nullptr;
    StartPage* m_pStartPage = nullptr;
    QAction* m_pRefreshParameters = nullptr;
    QToolBar* m_pToolbar = nullptr;
    std::unique_ptr<DocManager> m_pDocuments;
    LessonCommands* m_pLessons = nullptr;
    bool m_bBlackBackground = true; // for one run only, like the program always did
    bool m_bRealSpeed = false;
    ValveScheme m_valves = ValveScheme::Sealed;
    bool m_bClassroom = false;
    bool m_bClosed = false;
    bool m_bFrameFitted = false;

    QMenu* m_pFileMenuEmpty = nullptr;
    QMenu* m_pViewMenuEmpty = nullptr;
    QMenu* m_pFileMenu = nullptr;
    QMenu* m_pViewMenu = nullptr;
    QMenu* m_pPresetMenu = nullptr;
    QMenu* m_pWindowMenu = nullptr;
    QMenu* m_pHelpMenu = nullptr;
    bool m_bPatientMenus = false;

    QAction* m_pNew = nullptr;
    QAction* m_pNewFromScenario = nullptr;
    QAction* m_pOpen = nullptr;
    QAction* m_pOpenLesson = nullptr;
    QAction* m_pSaveLesson = nullptr;
    QAction* m_pClose = nullptr;
    QAction* m_pSave = nullptr;
    QAction* m_pSaveAs = nullptr;
    QAction* m_pPrint = nullptr;
    QAction* m_pPrintPreview = nullptr;
    QAction* m_pPrintSetup = nullptr;
    QAction* m_pSettings = nullptr;
    QAction* m_pRecentNone = nullptr;
    std::array<QAction*, 4> m_recentActions{};
    QAction* m_pExit = nullptr;
    QAction* m_pGraph = nullptr;
    QAction* m_pInfoBarToggle = nullptr;
    QAction* m_pLessonToggle = nullptr;
    QAction* m_pToolbarToggle = nullptr;
    QAction* m_pStatusBarToggle = nullptr;
    QAction* m_pCascade = nullptr;
    QAction* m_pTile = nullptr;
    QAction* m_pAbout = nullptr;
    QAction* m_pManual = nullptr;
    QAction* m_pShortcuts = nullptr;
    QAction* m_pPrintSeparator = nullptr;
    QAction* m_pPrintButton = nullptr;
    HelpWindow* m_pHelpWindow = nullptr;
    QAction* m_pUndo = nullptr;
    QAction* m_pCut = nullptr;
    QAction* m_pCopy = nullptr;
    QAction* m_pPaste = nullptr;
};
