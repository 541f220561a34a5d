/*
 * Leads a student through a lesson step by step: predict, change the patient, settle it, compare.
 * What is shown comes from m_lesson, m_current and m_states (one entry per step), from which
 * Rebuild makes the scrolled content anew after a change. MeasureBeforeIfNeeded takes the starting
 * values of a step the student changes by hand, and OnAction applies, settles and compares. The
 * baseline carries the values one step ended with over to the next. Settling serves events, so
 * both methods check on return that document, step and m_shownLesson are still the ones they began
 * with.
 */
#include "LessonPanel.h"

#include "EditableLessonText.h"
#include "LessonStepSettling.h"
#include "PredictionRow.h"

#include "document/CPacientDoc.h"
#include "panels/SettingInWords.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Page numbers in m_pPages, given by the order in which the constructor adds the pages: the
// scrolled lesson first, the editor second.
constexpr int kViewPage = 0;
constexpr int kEditPage = 1;

QLabel* TextLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // A lesson file's words are shown as written, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// Every quantity the lesson's steps ask for, each once, in the order they first come.
std::vector<std::string> LessonQuantities(const Lesson& lesson) {
    std::vector<std::string> names;
    for (const LessonStep& step : lesson.steps) {
        for (const std::string& name : step.predict) {
            // A search through the names found so far keeps their order, which the measured values
            // share: steps asking for A, B and then B, C give A, B, C.
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
        }
    }
    return names;
}

// The values of names out of values measured for all.
std::vector<std::optional<double>> ValuesOf(const std::vector<std::string>& names,
                                            const std::vector<std::string>& all,
                                            const std::vector<std::optional<double>>& values) {
    // The result has one entry for each name, in the order of names, so callers can index it like
    // a step's predict list. A name that is not in all, or has no value at its place, gets an
    // empty entry: B, D out of A, B, C with 1, 2, 3 gives 2 and empty.
    std::vector<std::optional<double>> picked;
    for (const std::string& name : names) {
        const auto at = std::find(all.begin(), all.end(), name);
        const auto index = static_cast<size_t>(at - all.begin());
        picked.push_back(at != all.end() && index < values.size() ? values[index] : std::nullopt);
    }
    return picked;
}

// Compares pair by pair, so the same settings in another order count as different. With both ends
// given, std::equal also returns false where the lengths differ.
bool SameChanges(const std::vector<ScenarioSetting>& a, const std::vector<ScenarioSetting>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ScenarioSetting& x, const ScenarioSetting& y) {
                          return x.name == y.name && x.value == y.value;
                      });
}

// Only the parts that the editor can alter are compared; the patient and the graph windows are
// left out.
bool SameParts(const Lesson& a, const Lesson& b) {
    return a.title == b.title && a.text == b.text && a.steps == b.steps;
}

// The panel's client area: wide enough for a step's sentence and a prediction's three
// choices side by side, and no more than a third of a small screen.
class PanelClient final : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override {
        // With characters 7 pixels wide this asks for 308 pixels; on a screen with 900 available
        // it is held to 300.
        int width = fontMetrics().averageCharWidth() * 44;
        if (const QScreen* shown = screen()) {
            width = std::min(width, shown->availableGeometry().width() / 3);
        }
        return QSize(width, fontMetrics().lineSpacing() * 30);
    }
};

} // namespace

// Builds the parts that last as long as the panel: the two pages, the buttons and their
// connections. The lesson's own widgets come from Rebuild, called last because it uses the buttons
// and the scroll area made here.
LessonPanel::LessonPanel(QWidget* parent) : QDockWidget(tr("Lesson"), parent) {
    setObjectName(QLatin1String(kObjectName));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);

    auto* client = new PanelClient(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(4, 4, 4, 4);

    m_pPages = new QStackedWidget(client);
    m_pScroll = new QScrollArea(m_pPages);
    m_pScroll->setWidgetResizable(true);
    // The content is as wide as the viewport and its labels wrap, so a long sentence makes the
    // panel scroll down rather than sideways.
    m_pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScroll->setFrameShape(QFrame::NoFrame);
    m_pContent = new QWidget(m_pScroll);
    m_pContentLayout = new QVBoxLayout(m_pContent);
    m_pContentLayout->setContentsMargins(2, 2, 2, 2);
    m_pScroll->setWidget(m_pContent);
    m_pPages->addWidget(m_pScroll);

    auto* editPage = new QWidget(m_pPages);
    auto* editLayout = new QVBoxLayout(editPage);
    editLayout->setContentsMargins(0, 0, 0, 0);
    m_pEditor = new QPlainTextEdit(editPage);
    m_pEditor->setObjectName(QStringLiteral("lessonEditor"));
    m_pEditor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves the focus on instead of typing a tab, so the editor can be left by keyboard.
    m_pEditor->setTabChangesFocus(true);
    m_pEditError = new QLabel(editPage);
    m_pEditError->setObjectName(QStringLiteral("lessonEditError"));
    m_pEditError->setTextFormat(Qt::PlainText);
    m_pEditError->setWordWrap(true);
    QPalette errorPalette = m_pEditError->palette();
    errorPalette.setColor(QPalette::WindowText, QColor(0xb0, 0x20, 0x20));
    m_pEditError->setPalette(errorPalette);
    m_pEditError->hide();
    editLayout->addWidget(m_pEditor, 1);
    editLayout->addWidget(m_pEditError);
    m_pPages->addWidget(editPage);
    layout->addWidget(m_pPages, 1);

    auto* buttons = new QHBoxLayout;
    m_pBack = new QPushButton(tr("< &Back"), client);
    m_pNext = new QPushButton(tr("&Next >"), client);
    m_pPosition = new QLabel(client);
    m_pPosition->setAlignment(Qt::AlignCenter);
    m_pEdit = new QPushButton(tr("&Edit"), client);
    m_pEdit->setCheckable(true);
    m_pEdit->setToolTip(tr("Edit the lesson's title, text and steps as the lesson file "
                           "writes them; Done takes the text in"));
    buttons->addWidget(m_pBack);
    buttons->addWidget(m_pPosition, 1);
    buttons->addWidget(m_pNext);
    buttons->addSpacing(6);
    buttons->addWidget(m_pEdit);
    layout->addLayout(buttons);
    setWidget(client);

    // ShowStep clamps the index, so neither button can step past the first or last step.
    connect(m_pBack, &QPushButton::clicked, this, [this] { ShowStep(m_current - 1); });
    connect(m_pNext, &QPushButton::clicked, this, [this] { ShowStep(m_current + 1); });
    // Connected to toggled and not clicked, so a setChecked in the code would also run
    // OnEditToggled. The places that only set the button's state block its signals for that
    // reason.
    connect(m_pEdit, &QPushButton::toggled, this, &LessonPanel::OnEditToggled);

    // A prediction's three choices side by side, on the smallest screen too.
    int least = fontMetrics().averageCharWidth() * 30;
    if (const QScreen* shown = screen()) {
        least = std::min(least, shown->availableGeometry().width() / 4);
    }
    // Characters 7 pixels wide give a minimum of 210 pixels, or a quarter of the available screen
    // width where that is less.
    setMinimumWidth(least);
    Rebuild();
}

LessonPanel::~LessonPanel() = default;

// Replaces everything kept about the earlier lesson. The raised m_shownLesson tells a settling
// still under way that its result belongs to a lesson no longer shown, even if document and step
// number happen to be the same.
void LessonPanel::SetLesson(const Lesson& lesson, CPacientDoc* doc) {
    ++m_shownLesson;
    m_lesson = lesson;
    m_saved = lesson;
    m_pDoc = doc;
    m_bHasLesson = true;
    m_bEdited = false;
    m_current = 0;
    // One fresh state per step: m_states is indexed by step number throughout, so its size must
    // follow that of the steps.
    m_states.assign(lesson.steps.size(), StepState{});
    m_baseline = Baseline{};
    m_settle = LessonSettleRequest(lesson.scenario);
    // Must come before Rebuild, which reads the Edit button to decide what is enabled and what the
    // button says.
    LeaveEditingUnsaved();
    Rebuild();
    show();
    raise();
    // Measuring may open a dialog that serves events, so it waits for the event loop and SetLesson
    // returns to its caller first.
    QTimer::singleShot(0, this, &LessonPanel::MeasureBeforeIfNeeded);
}

// Drops the text being edited and goes back to the lesson's page.
void LessonPanel::LeaveEditingUnsaved() {
    if (!m_pEdit->isChecked()) {
        return;
    }
    // Without the block, unchecking would run OnEditToggled, which would take the abandoned text
    // into the lesson just set.
    const QSignalBlocker block(m_pEdit);
    m_pEdit->setChecked(false);
    m_pPages->setCurrentIndex(kViewPage);
    m_pEditError->hide();
}

// Values measured in one document say nothing about another, so the baseline goes. The steps'
// predictions and results stay, as the lesson is the same.
void LessonPanel::SetDocument(CPacientDoc* doc) {
    if (doc == m_pDoc) {
        return;
    }
    m_pDoc = doc;
    m_baseline = Baseline{};
    UpdateAction();
}

// The lesson as it is now becomes what later edits are compared with. Edited is emitted only where
// the edited state really changes, here from true to false.
void LessonPanel::MarkSaved() {
    m_saved = m_lesson;
    if (m_bEdited) {
        m_bEdited = false;
        emit Edited();
    }
}

// Returns to the state without a lesson. Raising m_shownLesson makes a settling under way discard
// its result, and the empty m_states then has no entry it could write to.
void LessonPanel::Clear() {
    ++m_shownLesson;
    m_lesson = Lesson{};
    m_saved = Lesson{};
    m_pDoc = nullptr;
    m_bHasLesson = false;
    m_bEdited = false;
    m_current = 0;
    m_states.clear();
    m_baseline = Baseline{};
    LeaveEditingUnsaved();
    Rebuild();
    hide();
}

void LessonPanel::ShowStep(int index) {
    if (m_lesson.steps.empty()) {
        return;
    }
    // The early return above matters here: with no steps the upper bound would be -1, below the
    // lower one, which std::clamp does not allow.
    m_current = std::clamp(index, 0, static_cast<int>(m_lesson.steps.size()) - 1);
    Rebuild();
    QTimer::singleShot(0, this, &LessonPanel::MeasureBeforeIfNeeded);
}

// Tells whether the current step waits for no measurement of its starting values: it makes its own
// change, predicts nothing, or has the values already. False as well while a settling runs and
// where there is no current step.
bool LessonPanel::MeasuredBefore() const {
    if (m_current >= static_cast<int>(m_lesson.steps.size())) {
        return false;
    }
    const LessonStep& step = m_lesson.steps[static_cast<size_t>(m_current)];
    const StepState& state = m_states[static_cast<size_t>(m_current)];
    return !m_bBusy && (!step.changes.empty() || step.predict.empty() || !state.before.empty());
}

// Makes the scrolled content anew from the lesson and its states, then brings the buttons into
// line. Whatever must outlive this call has to be in m_states, since the rows and labels are
// deleted.
void LessonPanel::Rebuild() {
    // These point into the content deleted below and are cleared first, so that none is left
    // dangling. StepFrame sets them again for the current step; without one they stay null, which
    // UpdateAction checks for.
    m_rows.clear();
    m_pAction = nullptr;
    m_pStatus = nullptr;
    m_pCurrentFrame = nullptr;
    // The old content goes at once: its buttons must not be found by a test or the focus.
    QWidget* old = m_pScroll->takeWidget();
    delete old;
    m_pContent = new QWidget;
    m_pContentLayout = new QVBoxLayout(m_pContent);
    m_pContentLayout->setContentsMargins(2, 2, 2, 2);
    m_pContentLayout->setSpacing(6);

    if (!m_bHasLesson) {
        QLabel* empty = TextLabel(tr("No lesson is open. File > Open Lesson... opens one, and "
                                     "the start page lists the lessons that come with Quorvan."),
                                  m_pContent);
        empty->setObjectName(QStringLiteral("noLesson"));
        m_pContentLayout->addWidget(empty);
    } else {
        QLabel* title = TextLabel(FromStd(m_lesson.title), m_pContent);
        title->setObjectName(QStringLiteral("lessonTitle"));
        QFont big = title->font();
        big.setBold(true);
        big.setPointSizeF(big.pointSizeF() * 1.2);
        title->setFont(big);
        m_pContentLayout->addWidget(title);
        if (!m_lesson.text.empty()) {
            QLabel* text = TextLabel(FromStd(m_lesson.text), m_pContent);
            text->setObjectName(QStringLiteral("lessonText"));
            m_pContentLayout->addWidget(text);
        }
        for (int i = 0; i < static_cast<int>(m_lesson.steps.size()); ++i) {
            m_pContentLayout->addWidget(StepFrame(i));
        }
    }
    m_pContentLayout->addStretch(1);
    m_pScroll->setWidget(m_pContent);
    // Tab goes on from the panel's buttons into the current step's choices and its button,
    // not through every window made since the panel was.
    QWidget* previous = m_pEdit;
    // Each widget that takes Tab is chained after the one before it, starting from the Edit
    // button.
    for (QWidget* widget : m_pContent->findChildren<QWidget*>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            setTabOrder(previous, widget);
            previous = widget;
        }
    }

    const int steps = static_cast<int>(m_lesson.steps.size());
    const bool editing = m_pEdit->isChecked();
    // While the text is edited the steps cannot be changed, as the page with the steps is hidden
    // and the edit may alter their number.
    m_pBack->setEnabled(!editing && m_current > 0);
    m_pNext->setEnabled(!editing && m_current + 1 < steps);
    m_pEdit->setEnabled(m_bHasLesson);
    // While the text is edited the same button takes it in.
    m_pEdit->setText(editing ? tr("&Done") : tr("&Edit"));
    m_pPosition->setText(steps > 0 ? tr("Step %1 of %2").arg(m_current + 1).arg(steps) : QString());
    UpdateAction();
    // m_bShowStatus is good for one rebuild: the exchange resets it, so that a later move to
    // another step shows that step from its top again.
    if (m_pCurrentFrame != nullptr) {
        // Once laid out: the current step in view, from its first line; once measured,
        // down to what it found.
        const bool toStatus = std::exchange(m_bShowStatus, false);
        // Another Rebuild may delete this frame before the timer fires; the guarded pointers are
        // then null and the scrolling is left to that later call.
        QTimer::singleShot(0, this,
                           [this, toStatus, frame = QPointer<QWidget>(m_pCurrentFrame),
                            status = QPointer<QWidget>(m_pStatus)] {
                               if (frame == nullptr) {
                                   return;
                               }
                               if (toStatus && status != nullptr) {
                                   m_pScroll->ensureWidgetVisible(status, 0, 0);
                               } else if (frame->height() > m_pScroll->viewport()->height()) {
                                   // A step taller than the view cannot be shown whole, so its top
                                   // is put at the top of the view.
                                   m_pScroll->verticalScrollBar()->setValue(frame->y());
                               } else {
                                   m_pScroll->ensureWidgetVisible(frame, 0, 0);
                               }
                           });
    }
}

// Makes the frame of one step. Every step shows its text and questions; only the current one goes
// on to its changes, predictions, button and status, and sets the members that point to them.
QWidget* LessonPanel::StepFrame(int index) {
    const LessonStep& step = m_lesson.steps[static_cast<size_t>(index)];
    const bool current = index == m_current;
    auto* frame = new QFrame(m_pContent);
    frame->setObjectName(current ? QStringLiteral("currentStep") : QStringLiteral("step"));
    if (current) {
        // The border is tied to the object name: QLabel is itself a QFrame, and a rule for plain
        // QFrame would draw a border round each label inside as well.
        frame->setStyleSheet(
            QStringLiteral("QFrame#currentStep { background: palette(alternate-base);"
                           " border: 2px solid palette(highlight); border-radius: 4px; }"));
    }
    auto* grid = new QHBoxLayout(frame);
    grid->setContentsMargins(6, 6, 6, 6);
    QLabel* number = TextLabel(QStringLiteral("%1.").arg(index + 1), frame);
    number->setObjectName(QStringLiteral("stepNumber"));
    number->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QFont bold = number->font();
    bold.setBold(true);
    number->setFont(bold);
    grid->addWidget(number, 0, Qt::AlignTop);
    auto* body = new QVBoxLayout;
    body->setSpacing(4);
    grid->addLayout(body, 1);

    // The panel numbers the steps: a text that numbers itself the same is not numbered twice.
    QString shownText = FromStd(step.text);
    // For the second step "2. Give fluid" is shown as "Give fluid", while a text starting with "3.
    // " is left whole.
    if (const QString own = QStringLiteral("%1. ").arg(index + 1); shownText.startsWith(own)) {
        shownText.remove(0, own.size());
    }
    QLabel* text = TextLabel(shownText, frame);
    text->setObjectName(QStringLiteral("stepText"));
    body->addWidget(text);
    for (const std::string& question : step.questions) {
        QLabel* asked = TextLabel(FromStd(question), frame);
        asked->setObjectName(QStringLiteral("stepQuestion"));
        QFont italic = asked->font();
        italic.setItalic(true);
        asked->setFont(italic);
        body->addWidget(asked);
    }
    if (!current) {
        return frame;
    }
    m_pCurrentFrame = frame;
    for (const ScenarioSetting& change : step.changes) {
        QLabel* shown = TextLabel(tr("Change: %1").arg(ScenarioSettingInWords(change)), frame);
        shown->setToolTip(FromStd(change.name + "=" + change.value));
        shown->setObjectName(QStringLiteral("stepChange"));
        body->addWidget(shown);
    }

    StepState& state = m_states[static_cast<size_t>(index)];
    // Gives each prediction a place before the rows and their handlers index into it. Predictions
    // made earlier are kept, and new places start empty, which UpdateAction reads as not yet
    // chosen.
    state.predictions.resize(step.predict.size());
    if (!step.predict.empty()) {
        QLabel* ask =
            TextLabel(tr("Predict: will each of these go up, down or stay unchanged?"), frame);
        body->addWidget(ask);
    }
    for (size_t i = 0; i < step.predict.size(); ++i) {
        auto* row = new PredictionRow(step.predict[i], frame);
        row->SetPrediction(state.predictions[i]);
        // The state may hold fewer values than the step has predictions; the missing ones are
        // passed as empty.
        if (state.measured) {
            row->ShowResult(i < state.before.size() ? state.before[i] : std::nullopt,
                            i < state.after.size() ? state.after[i] : std::nullopt);
        }
        // The choice goes into m_states at once because the row itself does not survive the next
        // Rebuild. The index is checked since the list of states can be replaced while the panel
        // lives.
        connect(row, &PredictionRow::PredictionChanged, this, [this, index, i, row] {
            if (index < static_cast<int>(m_states.size())) {
                m_states[static_cast<size_t>(index)].predictions[i] = row->Prediction();
            }
            UpdateAction();
        });
        m_rows.push_back(row);
        body->addWidget(row);
    }
    // A step that neither changes nor predicts anything has nothing to settle for, so m_pAction
    // stays null.
    if (!step.changes.empty() || !step.predict.empty()) {
        m_pAction = new QPushButton(
            step.changes.empty() ? tr("Settle and Compare") : tr("Apply and Settle"), frame);
        m_pAction->setObjectName(QStringLiteral("stepAction"));
        m_pAction->setToolTip(
            step.changes.empty()
                ? tr("Settle the patient after the change you made and compare it with "
                     "the patient before this step")
                : tr("Apply this step's change, as Refresh Parameters would, settle the "
                     "patient and compare it with the patient before"));
        connect(m_pAction, &QPushButton::clicked, this, &LessonPanel::OnAction);
        auto* actionRow = new QHBoxLayout;
        actionRow->addWidget(m_pAction);
        actionRow->addStretch(1);
        body->addLayout(actionRow);
    }
    m_pStatus = TextLabel(state.status, frame);
    m_pStatus->setObjectName(QStringLiteral("stepStatus"));
    body->addWidget(m_pStatus);
    return frame;
}

// Sets whether the current step's button can be pressed and, where the step has no status of its
// own, what hint stands below it. Called after anything these depend on: the document, the busy
// flag, a prediction or a rebuild.
void LessonPanel::UpdateAction() {
    if (m_pAction == nullptr || m_current >= static_cast<int>(m_states.size())) {
        return;
    }
    const StepState& state = m_states[static_cast<size_t>(m_current)];
    // True for an empty list, so a step with a change but no predictions can be applied at once.
    const bool predicted = std::all_of(state.predictions.begin(), state.predictions.end(),
                                       [](const auto& p) { return p.has_value(); });
    m_pAction->setEnabled(m_pDoc != nullptr && !m_bBusy && !state.measured && predicted &&
                          !m_pEdit->isChecked());
    // A stored status, such as the result of a comparison, takes precedence over the hints below.
    if (m_pStatus == nullptr || !state.status.isEmpty()) {
        return;
    }
    if (m_pDoc == nullptr) {
        m_pStatus->setText(tr("The lesson's patient is not open."));
    } else if (!predicted) {
        m_pStatus->setText(
            tr("Choose a prediction for each quantity, then press %1.").arg(m_pAction->text()));
    } else {
        m_pStatus->clear();
    }
}

// Gives the step's starting values out of the last measurement, or nothing where they cannot be
// relied on: another document, a quantity that was not measured or, with unchangedSince, a model
// whose AppliedCount has moved on since. An engaged result can still hold empty values for single
// quantities.
std::optional<std::vector<std::optional<double>>>
LessonPanel::BaselineFor(const LessonStep& step, bool unchangedSince) const {
    if (m_pDoc == nullptr || m_baseline.doc != m_pDoc) {
        return std::nullopt;
    }
    if (unchangedSince && m_baseline.appliedCount != m_pDoc->Model().AppliedCount()) {
        return std::nullopt;
    }
    for (const std::string& name : step.predict) {
        if (std::find(m_baseline.quantities.begin(), m_baseline.quantities.end(), name) ==
            m_baseline.quantities.end()) {
            return std::nullopt;
        }
    }
    return ValuesOf(step.predict, m_baseline.quantities, m_baseline.values);
}

// The values must be in the order of LessonQuantities for the present lesson, since the names are
// taken from it here and not passed along. AppliedCount is read now, so a settling's changes must
// already be in the model.
void LessonPanel::KeepBaseline(const std::vector<std::optional<double>>& values) {
    m_baseline.doc = m_pDoc;
    m_baseline.appliedCount = m_pDoc != nullptr ? m_pDoc->Model().AppliedCount() : -1;
    m_baseline.quantities = LessonQuantities(m_lesson);
    m_baseline.values = values;
}

void LessonPanel::MeasureBeforeIfNeeded() {
    // A step the student changes by hand needs the patient as it is when the step begins;
    // a step with a change of its own is measured when its button is pressed.
    if (!m_bHasLesson || m_pDoc == nullptr || m_bBusy || m_pEdit->isChecked() ||
        m_current >= static_cast<int>(m_lesson.steps.size())) {
        return;
    }
    // A copy: the settling's dialog serves events, and the lesson may change meanwhile.
    const LessonStep step = m_lesson.steps[static_cast<size_t>(m_current)];
    // Used only until the settling starts. The dialog's events may replace m_states, so the result
    // is written through a fresh lookup afterwards.
    StepState& state = m_states[static_cast<size_t>(m_current)];
    if (step.predict.empty() || !step.changes.empty() || state.measured || !state.before.empty()) {
        return;
    }
    // After a comparison in one step its final values serve as the start of the next, and no
    // second settling is needed unless AppliedCount has moved.
    if (auto known = BaselineFor(step, true)) {
        state.before = *known;
        return;
    }
    StepSettling settling;
    // Measures the quantities of the whole lesson, not just this step's, so that later steps can
    // find theirs in the same baseline.
    settling.quantities = LessonQuantities(m_lesson);
    settling.measureBefore = true;
    settling.settleAfter = false;
    settling.settle = m_settle;
    settling.what = FromStd(m_pDoc->Title());
    // Set before the dialog opens: events served meanwhile can reach this method or OnAction
    // again, and both return at once while it is set.
    m_bBusy = true;
    UpdateAction();
    CPacientDoc* doc = m_pDoc;
    const int current = m_current;
    const int shown = m_shownLesson;
    const StepMeasured measured = SettleLessonStep(*doc, settling, window());
    m_bBusy = false;
    // The busy flag is cleared above this check, so that leaving here does not keep the button
    // disabled for the step now shown.
    if (doc != m_pDoc || current != m_current || shown != m_shownLesson) {
        UpdateAction();
        return; // the lesson moved on meanwhile
    }
    if (!measured.cancelled && measured.problem.empty()) {
        KeepBaseline(measured.before);
        m_states[static_cast<size_t>(current)].before =
            ValuesOf(step.predict, settling.quantities, measured.before);
    } else if (m_pStatus != nullptr) {
        m_pStatus->setText(
            measured.cancelled
                ? tr("The patient was not measured before this step: its "
                     "values then will be those when you press %1.")
                      .arg(m_pAction != nullptr ? m_pAction->text() : QString())
                : tr("The patient could not be measured: %1.").arg(FromStd(measured.problem)));
    }
    UpdateAction();
}

// Runs the current step: checks its changes, settles the patient with them and stores the
// comparison in the step's state. A step without changes settles the patient as the student has
// left it.
void LessonPanel::OnAction() {
    if (m_pDoc == nullptr || m_bBusy || m_current >= static_cast<int>(m_lesson.steps.size())) {
        return;
    }
    const int current = m_current;
    const LessonStep step = m_lesson.steps[static_cast<size_t>(current)];
    StepState& state = m_states[static_cast<size_t>(current)];
    // Checked before anything is applied or settled. The reason is stored in the state as well as
    // shown, so it is still there after a rebuild.
    if (const std::string wrong = CheckStepChanges(*m_pDoc, step.changes); !wrong.empty()) {
        state.status = tr("This step's change cannot be made: %1.").arg(FromStd(wrong));
        m_pStatus->setText(state.status);
        return;
    }
    StepSettling settling;
    settling.quantities = LessonQuantities(m_lesson);
    settling.changes = step.changes;
    settling.settle = m_settle;
    settling.what = FromStd(m_pDoc->Title());
    // The starting values come from the first source that has them: those taken when the step
    // began, then the baseline if the patient is unchanged since, and last a measurement made as
    // part of this settling.
    std::vector<std::optional<double>> before = state.before;
    if (!step.predict.empty() && before.empty()) {
        if (auto known = BaselineFor(step, true)) {
            before = *known;
        } else {
            settling.measureBefore = true;
        }
    }
    m_bBusy = true;
    UpdateAction();
    CPacientDoc* doc = m_pDoc;
    const int shown = m_shownLesson;
    const StepMeasured measured = SettleLessonStep(*doc, settling, window());
    m_bBusy = false;
    // Comes before the check below because the document has changed even if the settling was
    // cancelled or the lesson moved on. It uses doc, the document that was settled, as m_pDoc may
    // be another by now.
    if (measured.changed) {
        doc->SetModifiedFlag(true);
        emit ParametersChanged(doc);
    }
    if (doc != m_pDoc || current != m_current || shown != m_shownLesson) {
        UpdateAction();
        return; // the lesson moved on meanwhile
    }
    StepState& now = m_states[static_cast<size_t>(current)];
    // Cancelling is looked at first, and whether the change had already been applied decides what
    // the student is told. Only the last branch sets measured, after which UpdateAction keeps the
    // button disabled.
    if (measured.cancelled) {
        now.status = measured.changed
                         ? tr("Cancelled: the change is applied, the patient runs on unsettled "
                              "and nothing was compared.")
                         : tr("Cancelled: nothing was changed or compared.");
    } else if (!measured.problem.empty()) {
        now.status = tr("The patient could not be compared: %1.").arg(FromStd(measured.problem));
    } else {
        if (settling.measureBefore) {
            // The settling measured the whole lesson's quantities; this picks this step's, in the
            // order of its rows.
            before = ValuesOf(step.predict, settling.quantities, measured.before);
        }
        now.before = before;
        now.after = ValuesOf(step.predict, settling.quantities, measured.after);
        now.measured = true;
        // Keeps the whole list, not only this step's values, as the next step may ask for other
        // quantities.
        KeepBaseline(measured.after);
        const QString beats =
            measured.cycles == 1 ? tr("1 beat") : tr("%1 beats").arg(measured.cycles);
        QString said =
            measured.settled
                ? tr("Settled after %1.").arg(beats)
                : tr("Not settled within %1: the values are those of the last beat.").arg(beats);
        if (!step.predict.empty()) {
            int right = 0;
            for (size_t i = 0; i < step.predict.size(); ++i) {
                const std::optional<double> b =
                    i < now.before.size() ? now.before[i] : std::nullopt;
                const std::optional<double> a = i < now.after.size() ? now.after[i] : std::nullopt;
                const std::optional<LessonDirection> p = now.predictions[i];
                // A prediction counts as right only where both values exist and the direction
                // between them is the one chosen. A quantity without a value still counts in the
                // total: one right out of two gives "1 of 2 predictions right."
                right += b && a && p && *p == DirectionOfChange(step.predict[i], *b, *a) ? 1 : 0;
            }
            said += QLatin1Char(' ') +
                    tr("%1 of %2 predictions right.").arg(right).arg(step.predict.size());
        }
        now.status = said;
    }
    // Must be set before Rebuild, which then scrolls to the status line with the result instead of
    // the top of the step.
    m_bShowStatus = true;
    Rebuild();
}

// On entry the editor is filled from the lesson; on leaving its text is read back. Text that
// cannot be read keeps the panel in the editor with the lesson untouched.
void LessonPanel::OnEditToggled(bool on) {
    if (on) {
        m_pEditor->setPlainText(FromStd(EditableLessonText(m_lesson)));
        m_pEditError->hide();
        m_pPages->setCurrentIndex(kEditPage);
        m_pEditor->setFocus(Qt::OtherFocusReason);
        // Makes the button say Done and disables Back, Next and the step's action while the editor
        // is open.
        Rebuild();
        return;
    }
    std::string error;
    // Starts as a copy, so the parts that the text does not hold, such as the patient, stay as
    // they are.
    Lesson edited = m_lesson;
    if (!TakeEditableLessonText(m_pEditor->toPlainText().toStdString(), edited, error)) {
        // Stays in the editor, the line named and the cursor on it.
        m_pEditError->setText(tr("Not taken in: %1").arg(FromStd(error)));
        m_pEditError->show();
        int line = 0;
        if (std::sscanf(error.c_str(), "line %d", &line) == 1 && line > 0) {
            QTextCursor cursor(m_pEditor->document()->findBlockByNumber(line - 1));
            m_pEditor->setTextCursor(cursor);
        }
        // The click has already unchecked the button, so it is checked again. Unblocked, that
        // would run the first branch above and overwrite the typed text with the lesson's.
        const QSignalBlocker block(m_pEdit);
        m_pEdit->setChecked(true);
        m_pEditor->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_pEditError->hide();
    m_pPages->setCurrentIndex(kViewPage);
    // Text that comes back the same changes no state, raises no counter and emits nothing; only
    // the buttons need the rebuild.
    if (!SameParts(edited, m_lesson)) {
        // A step whose predictions or change stay keeps what the student gave and found.
        std::vector<StepState> states(edited.steps.size());
        // Steps are matched by position. A step whose text or questions alone were reworded keeps
        // its state, while one with other predictions or changes, or added at the end, starts
        // empty.
        for (size_t i = 0; i < states.size() && i < m_lesson.steps.size(); ++i) {
            const LessonStep& was = m_lesson.steps[i];
            const LessonStep& is = edited.steps[i];
            if (was.predict == is.predict && SameChanges(was.changes, is.changes)) {
                states[i] = m_states[i];
            }
        }
        // A measurement begun before the edit is for the old steps; the new number makes it be
        // discarded.
        ++m_shownLesson;
        m_lesson.title = edited.title;
        m_lesson.text = edited.text;
        m_lesson.steps = edited.steps;
        m_states = std::move(states);
        // With four steps cut to two, a current index of 3 becomes 1. The inner max keeps the
        // upper bound at 0 when no step is left.
        m_current =
            std::clamp(m_current, 0, std::max(0, static_cast<int>(m_lesson.steps.size()) - 1));
        // Compared with the saved lesson and not simply set, so an edit that restores the saved
        // text makes the lesson count as unedited again.
        m_bEdited = !SameParts(m_lesson, m_saved);
        Rebuild();
        emit Edited();
    } else {
        Rebuild();
    }
}
