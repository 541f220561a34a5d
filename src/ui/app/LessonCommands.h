#pragma once
// Lessons as the main window opens and saves them. Open makes the lesson's patient (its
// scenario settled, or the patient file beside it), opens its graph windows at their
// places with their axes and references, starts it at real speed and hands the lesson to
// the Lesson panel; a file that cannot be read is refused naming its line, and nothing is
// left half-opened. Save writes the active patient's windows and the panel's text as a
// lesson, with the patient as its scenario where nobody changed it, else as a patient file
// beside the lesson. Before the program closes it asks where a lesson or windows arranged
// since the last save would be lost.

#include "study/Lesson.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CGrafFrame;
class CMainFrame;
class CPacientDoc;

class LessonCommands final : public QObject {
    Q_OBJECT

public:
    explicit LessonCommands(CMainFrame& frame);

    // What the Lesson panel does for the lessons: shows one with its patient, gives the
    // title, text and steps as they are now, tells whether they were edited since shown or
    // saved, takes note of a save, and empties once the lesson's patient has closed.
    // Without it a lesson keeps the text it opened with.
    struct Panel {
        std::function<void(const Lesson&, CPacientDoc*)> show;
        std::function<Lesson()> text;
        std::function<bool()> edited;
        std::function<void()> saved;
        std::function<void()> clear;
    };
    void SetPanel(Panel panel) { m_panel = std::move(panel); }

    // The lesson of the file opened (see above); the patient made, or null when nothing was
    // opened (the user told why).
    CPacientDoc* Open(const std::filesystem::path& path);
    CPacientDoc* Open(const Lesson& lesson);
    // The file dialog, then Open.
    CPacientDoc* OpenWithDialog();
    // Save Lesson: the file dialog, then SaveTo; false when nothing was saved.
    bool SaveWithDialog(CPacientDoc& doc);
    // The patient's windows and lesson to that file, and the patient where it is no
    // scenario's own; false (the user told why) when it could not be written.
    bool SaveTo(CPacientDoc& doc, const std::filesystem::path& path);
    // Before the program closes: asks to save each patient's lesson whose windows or text
    // would be lost; false when the user chose Cancel or a save failed.
    bool AskBeforeClosing();
    // The patient's windows as they are now count as saved (a scenario's own graphs).
    void KeepAsSaved(const CPacientDoc& doc);

    // The lesson as Save would write it for the patient at that file (its patient line too).
    Lesson LessonOf(CPacientDoc& doc, const std::filesystem::path& file) const;
    // The lesson open now and its patient; null when none is.
    const Lesson* OpenLesson() const { return m_lesson ? &*m_lesson : nullptr; }
    CPacientDoc* LessonPatient() const { return m_lesson ? m_pLessonDoc : nullptr; }

    // Asks for the lesson file to open (save false) or to save to (save true, proposal the
    // name offered); empty when the user cancelled. The file dialog unless replaced.
    using FileChooser = std::function<QString(QWidget* parent, bool save, const QString& proposal)>;
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

private:
    // What a patient's graph windows show and where, to tell a change since the last save.
    std::string Arrangement(const CPacientDoc& doc) const;
    bool Changed(CPacientDoc& doc) const;
    void Refuse(const QString& text) const;
    // Lets go of what belongs to patients that have closed.
    void ForgetClosed();
    // The lesson's reference curves computed from their scenarios, off the user-interface
    // thread; false when cancelled or one could not be (error says why).
    bool ComputeReferences(Lesson& lesson, CPacientDoc& doc, std::string& error);
    CGrafFrame* OpenWindow(CPacientDoc& doc, const LessonWindow& window);

    CMainFrame& m_frame;
    Panel m_panel;
    FileChooser m_chooseFile;
    std::optional<Lesson> m_lesson;
    CPacientDoc* m_pLessonDoc = nullptr;
    std::map<const CPacientDoc*, std::string> m_saved;
};
