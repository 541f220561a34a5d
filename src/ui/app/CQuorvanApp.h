#pragma once
// The application object: the profile the program keeps its settings in, the main
// frame, and the files named on the command line.

#include <QStringList>

#include <memory>

class CMainFrame;
class QApplication;

class CQuorvanApp {
public:
    // Names the application for its profile. Call once, after QApplication is made.
    static void SetUpApplication(QApplication& app);

    CQuorvanApp();
    ~CQuorvanApp();

    CQuorvanApp(const CQuorvanApp&) = delete;
    CQuorvanApp& operator=(const CQuorvanApp&) = delete;

    CMainFrame& Frame() { return *m_pFrame; }
    // Shows the main window, then opens every file among arguments (the first is the
    // program; options, which start with "-", are Qt's).
    void Start(const QStringList& arguments);

private:
    std::unique_ptr<CMainFrame> m_pFrame;
};
