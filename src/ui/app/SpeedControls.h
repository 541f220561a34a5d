#pragma once
// The toolbar's run controls for the active patient: Start/Pause, One Beat, and how fast
// it runs ("Real speed", "x2", "x5", "Fastest"). They act on the patient they are given
// (the main window gives them the one its status bar shows) and show its state; each
// patient keeps its own speed. One Beat lets the worker run to the end of the heart cycle
// in hand, where it pauses itself; the controls see it within a tick and show the patient
// paused, as its data window does.

#include <QObject>
#include <QTimer>

#include <array>
#include <vector>

class CPacientDoc;
class DocManager;
class QAction;
class QActionGroup;
class QComboBox;
class QToolBar;
class QWidget;

class SpeedControls final : public QObject {
    Q_OBJECT

public:
    // The speeds offered, in the order shown: simulated seconds per wall-clock second.
    static constexpr int kSpeedCount = 4;
    static const std::array<double, kSpeedCount> kSpeeds;

    // The commands' keys work anywhere in window (and in its floating bars).
    SpeedControls(DocManager& documents, QWidget* window);

    // Puts the controls at the end of the toolbar, after a separator.
    void AddTo(QToolBar& toolbar);
    // The patient the controls act on, or none (they are disabled then). It must stay
    // open while given; the main window gives the next one when it closes.
    void SetDocument(CPacientDoc* doc);
    CPacientDoc* Document() const { return m_doc; }

    // "Start/Pause"; its button shows "Start" or "Pause" (the icon text).
    QAction* StartPauseAction() const { return m_pStartPause; }
    QAction* OneBeatAction() const { return m_pOneBeat; }
    // "Speed: Real speed", "Speed: x2", ...: exclusive, with their keys; the box shows
    // "Real speed", "x2", "x5", "Fastest".
    QAction* SpeedAction(int index) const { return m_speedActions[static_cast<size_t>(index)]; }
    QComboBox* SpeedBox() const { return m_pSpeedBox; }
    // The commands with keys, for the list of keyboard shortcuts.
    QList<QAction*> Commands() const;

private:
    void OnStartPause();
    void OnOneBeat();
    void OnSpeed(int index);
    // Shows the patient's state: running or not, its speed.
    void Refresh();
    // Patients whose beat has ended are shown paused, as their data window shows them.
    void TakeEndedBeats();
    bool Running() const;

    DocManager& m_documents;
    CPacientDoc* m_doc = nullptr;
    QAction* m_pStartPause = nullptr;
    QAction* m_pOneBeat = nullptr;
    QActionGroup* m_pSpeedGroup = nullptr;
    std::array<QAction*, kSpeedCount> m_speedActions{};
    QComboBox* m_pSpeedBox = nullptr;
    int m_shownRunning = -1;             // what Start/Pause shows: 1 running, 0 not, -1 nothing yet
    std::vector<CPacientDoc*> m_beating; // asked for one beat, not yet seen paused
    QTimer m_timer;
};
