#pragma once
// The dockable "Lesson" panel beside the info bar: a lesson's title, text and numbered
// steps with their questions, the current one highlighted, Back and Next. A step that
// asks for predictions shows each quantity with up, down and unchanged; its button
// applies the step's change and settles the patient ("Apply and Settle"), or settles the
// change the student made by hand ("Settle and Compare"), and then shows beside each
// prediction what the patient measured before and after, marked right or wrong. The
// teacher edits the title, text and steps as the lesson file writes them ("Edit").

#include "study/Lesson.h"
#include "study/LessonQuantity.h"
#include "study/SettlePatient.h"

#include <QDockWidget>

#include <optional>
#include <vector>

class CPacientDoc;
class PredictionRow;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

class LessonPanel final : public QDockWidget {
    Q_OBJECT

public:
    // The object name a saved layout finds the panel by.
    static constexpr const char* kObjectName = "LessonPanel";

    explicit LessonPanel(QWidget* parent = nullptr);
    ~LessonPanel() override;

    // Shows the lesson at its first step, for the patient doc (its patient settled), and
    // shows the panel.
    void SetLesson(const Lesson& lesson, CPacientDoc* doc);
    // The lesson's patient; none: the steps wait for one.
    void SetDocument(CPacientDoc* doc);
    CPacientDoc* Document() const { return m_pDoc; }
    bool HasLesson() const { return m_bHasLesson; }
    // The lesson given, with its title, text and steps as the panel shows them.
    Lesson LessonText() const { return m_lesson; }
    // The title, text or steps changed since SetLesson or MarkSaved.
    bool IsEdited() const { return m_bEdited; }
    void MarkSaved();
    // No lesson: the panel empties and hides.
    void Clear();

    int CurrentStep() const { return m_current; }
    // The current step's "before" is known: measured as it began, or it is measured when
    // its button is pressed.
    bool MeasuredBefore() const;
    // Settling or measuring the patient.
    bool Busy() const { return m_bBusy; }
    void ShowStep(int index);

    // The parts, for the frame and the tests.
    QPushButton* BackButton() const { return m_pBack; }
    QPushButton* NextButton() const { return m_pNext; }
    QPushButton* EditButton() const { return m_pEdit; }
    // The current step's button, or null where it has none.
    QPushButton* ActionButton() const { return m_pAction; }
    QLabel* StepStatus() const { return m_pStatus; }
    QPlainTextEdit* Editor() const { return m_pEditor; }
    QLabel* EditError() const { return m_pEditError; }
    // The current step's predictions.
    const std::vector<PredictionRow*>& Predictions() const { return m_rows; }

signals:
    // The teacher's edit of the title, text or steps was taken in.
    void Edited();
    // A step applied its change to the patient's parameters.
    void ParametersChanged(CPacientDoc* doc);

private:
    // What a step has been given and has found, kept while the student goes back and on.
    struct StepState {
        std::vector<std::optional<LessonDirection>> predictions;
        std::vector<std::optional<double>> before;
        std::vector<std::optional<double>> after;
        bool measured = false;
        QString status;
    };
    // What the patient measured last, settled: the "before" of the steps that follow until
    // its parameters are applied again.
    struct Baseline {
        CPacientDoc* doc = nullptr;
        int32_t appliedCount = -1;
        std::vector<std::string> quantities;
        std::vector<std::optional<double>> values;
    };

    void Rebuild();
    // Back to the lesson as shown, the editor's text dropped (a new lesson or none replaces it).
    void LeaveEditingUnsaved();
    QWidget* StepFrame(int index);
    void UpdateAction();
    void OnAction();
    void OnEditToggled(bool on);
    // The step's "before" values where the baseline holds them for this patient.
    std::optional<std::vector<std::optional<double>>> BaselineFor(const LessonStep& step,
                                                                  bool unchangedSince) const;
    void MeasureBeforeIfNeeded();
    void KeepBaseline(const std::vector<std::optional<double>>& values);

    Lesson m_lesson;
    Lesson m_saved; // as given or last saved, for IsEdited
    CPacientDoc* m_pDoc = nullptr;
    bool m_bHasLesson = false;
    bool m_bEdited = false;
    int m_current = 0;
    std::vector<StepState> m_states;
    Baseline m_baseline;
    SettleRequest m_settle;
    bool m_bBusy = false;
    // Counts the lessons shown and the edits taken in: a settling that returns into another
    // lesson, or another text of it, keeps what it found to itself.
    int m_shownLesson = 0;
    bool m_bShowStatus = false; // the next rebuild scrolls down to the step's status

    QStackedWidget* m_pPages = nullptr;
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    QVBoxLayout* m_pContentLayout = nullptr;
    QLabel* m_pEmpty = nullptr;
    QPlainTextEdit* m_pEditor = nullptr;
    QLabel* m_pEditError = nullptr;
    QPushButton* m_pBack = nullptr;
    QPushButton* m_pNext = nullptr;
    QLabel* m_pPosition = nullptr;
    QPushButton* m_pEdit = nullptr;
    QPushButton* m_pAction = nullptr;
    QLabel* m_pStatus = nullptr;
    QWidget* m_pCurrentFrame = nullptr;
    std::vector<PredictionRow*> m_rows;
};
