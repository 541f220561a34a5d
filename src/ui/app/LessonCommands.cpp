/*
 * Opens a lesson file as a running patient with its graph windows, and saves a patient with its
 * windows as a lesson. Opening looks up the scenarios named, gets the patient from DocManager,
 * computes missing reference curves, opens the windows and starts the run; saving reads the live
 * windows and writes any patient file before the lesson. One lesson at a time is tied to its
 * patient for the panel, while m_saved holds a text of the window arrangement per patient, to tell
 * at closing what has changed. Both refer to patients by plain pointer, so entries must go when a
 * patient closes.
 */
#include "LessonCommands.h"

#include "CDataFrame.h"
#include "CMainFrame.h"
#include "CPersonalDataPage.h"
#include "DocManager.h"
#include "FileChooser.h"
#include "UntrustedText.h"
#include "common/WorkProgress.h"
#include "document/CPacientDoc.h"
#include "graph/CGrafFrame.h"
#include "graph/CGrafView.h"
#include "graph/GraphPresets.h"
#include "panels/CInfoBar.h"
#include "plot/GraphPlot.h"
#include "run/CQuorvanThread.h"
#include "study/KeyValueText.h"
#include "study/LessonReference.h"
#include "study/Scenario.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const QString kSuffix = QStringLiteral("qlesson");
// A window's place is kept to a ten-thousandth of the workspace: the same pixels on
// every workspace smaller than that, and short numbers in the file.
constexpr double kPlaceSteps = 10000;

QString ChooseWithDialog(QWidget* parent, bool save, const QString& proposal) {
    static const FileKind kLessonFile{QStringLiteral("Open Lesson"), QStringLiteral("Save Lesson"),
                                      QStringLiteral("Quorvan lessons (*.qlesson)"), kSuffix};
    return ChooseFile(parent, kLessonFile, save, proposal);
}

std::filesystem::path ProgramFolder() {
    return QCoreApplication::applicationDirPath().toStdString();
}

// Held to 0..1 first, then rounded to four decimals: 0.33337 becomes 0.3334 and 1.2 becomes 1.
double PlaceFraction(double value) {
    return std::round(std::clamp(value, 0.0, 1.0) * kPlaceSteps) / kPlaceSteps;
}

// Asks the file system, so two spellings of one folder or links to it match; an error, such as a
// missing path, gives false instead of an exception.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    return !b.empty() && SameFolder(a, b);
}

// How much of a time plot the window shows: its own axis, else the whole beats a preset
// shows at the patient's rate.
double TimeAxisSeconds(const LessonWindow& window, double frequency) {
    if (window.axes) {
        return window.axes->xMax - window.axes->xMin;
    }
    // The rate is in beats per minute: 75 gives a period of 0.8 s, which is also the value taken
    // when the rate is zero or negative.
    const double period = frequency > 0 ? 60.0 / frequency : 0.8;
    return PresetBeats(period) * period;
}

// The patient file a lesson keeps beside it, named after the lesson as its line reads
// back: the reader trims the blanks around a value and takes no control character.
std::string PatientFileBeside(const std::filesystem::path& lesson) {
    std::string stem(TrimBlanks(lesson.stem().string()));
    // The cast matters where char is signed: a byte from 0x80 up would be negative there, count as
    // below 0x20 and be replaced.
    std::replace_if(
        stem.begin(), stem.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '_');
    // "Intro.qlesson" gives "Intro.ptn"; a name of blanks alone gives "patient.ptn".
    return (stem.empty() ? std::string("patient") : stem) + ".ptn";
}

// A kept curve as a lesson holds it: every point where it has no more than a lesson's
// trace may, else evenly thinned to that, its first and last points kept.
std::vector<CurveTrace> Holdable(std::vector<CurveTrace> traces) {
    for (CurveTrace& trace : traces) {
        const size_t count = trace.points.size();
        if (count <= kLessonTracePoints) {
            continue;
        }
        std::vector<TracePoint> kept;
        kept.reserve(kLessonTracePoints);
        // The loop stops one short of the limit and the last point is added after it. With a limit
        // of 4 and 10 points, indices 0, 3 and 6 are taken here and 9 below; as count exceeds the
        // limit, no index repeats.
        for (size_t i = 0; i + 1 < kLessonTracePoints; ++i) {
            kept.push_back(trace.points[i * (count - 1) / (kLessonTracePoints - 1)]);
        }
        kept.push_back(trace.points.back());
        trace.points = std::move(kept);
    }
    return traces;
}

// True for a reference that names a scenario but holds no curves; one that came with its curves is
// shown without computing.
bool NeedsComputing(const LessonWindow& window) {
    return window.reference && !window.reference->scenario.empty() &&
           window.reference->traces.empty();
}

} // namespace

LessonCommands::LessonCommands(CMainFrame& frame)
    : QObject(&frame), m_frame(frame), m_chooseFile(ChooseWithDialog) {
    connect(&frame.Documents(), &DocManager::DocumentsChanged, this, &LessonCommands::ForgetClosed);
}

void LessonCommands::Refuse(const QString& text) const {
    QMessageBox::warning(&m_frame, QStringLiteral("Quorvan"), text);
}

// The pointers are only compared with the open ones, not followed, so this works for a patient
// that is already gone.
void LessonCommands::ForgetClosed() {
    const std::vector<CPacientDoc*> open = m_frame.Documents().Documents();
    const auto isOpen = [&](const CPacientDoc* doc) {
        return std::find(open.begin(), open.end(), doc) != open.end();
    };
    std::erase_if(m_saved, [&](const auto& entry) { return !isOpen(entry.first); });
    if (m_lesson && !isOpen(m_pLessonDoc)) {
        m_lesson.reset();
        m_pLessonDoc = nullptr;
        if (m_panel.clear) {
            m_panel.clear();
        }
    }
}

CPacientDoc* LessonCommands::OpenWithDialog() {
    const QString file = m_chooseFile(&m_frame, false, QString());
    return file.isEmpty() ? nullptr : Open(TextPath(file));
}

CPacientDoc* LessonCommands::Open(const std::filesystem::path& path) {
    std::string error;
    const std::optional<Lesson> lesson = ReadLessonFile(path, error);
    // A file that cannot be read is taken off the recent list; a lesson that reads but cannot be
    // set up keeps its entry.
    if (!lesson) {
        Refuse(tr("The lesson cannot be opened: %1").arg(QString::fromStdString(error)));
        m_frame.Documents().RemoveRecentFile(path);
        return nullptr;
    }
    CPacientDoc* doc = Open(*lesson);
    if (doc != nullptr) {
        m_frame.Documents().AddRecentFile(path);
    }
    return doc;
}

CPacientDoc* LessonCommands::Open(const Lesson& given) {
    // A copy, as ComputeReferences fills curves and names into it.
    Lesson lesson = given;
    DocManager& docs = m_frame.Documents();
    // The lesson open already: its patient comes forward, as an open patient file's does.
    if (m_lesson && !lesson.file.empty() && !m_lesson->file.empty() &&
        SameFile(m_lesson->file, lesson.file)) {
        if (CDataFrame* data = docs.DataWindowOf(*m_pLessonDoc)) {
            m_frame.Area()->setActiveSubWindow(data);
        }
        return m_pLessonDoc;
    }
    const QString name = lesson.file.empty() ? QString::fromStdString(lesson.title)
                                             : PathText(lesson.file.filename());
    std::string error;
    // Everything the lesson names is looked up before anything opens.
    std::optional<Scenario> scenario;
    const std::filesystem::path library = ScenarioFolder(ProgramFolder());
    if (!lesson.scenario.empty()) {
        scenario = FindScenario(library, lesson.scenario, error);
        if (!scenario) {
            Refuse(tr("The lesson \"%1\" cannot be opened: %2")
                       .arg(name, QString::fromStdString(error)));
            return nullptr;
        }
    }
    for (const LessonWindow& window : lesson.windows) {
        if (NeedsComputing(window) && !FindScenario(library, window.reference->scenario, error)) {
            Refuse(tr("The lesson \"%1\" cannot be opened: its reference: %2")
                       .arg(name, QString::fromStdString(error)));
            return nullptr;
        }
    }

    // The patient: the scenario settled as New from Scenario makes it, or the file beside
    // the lesson as File > Open reads it (its reader says what is wrong with it).
    const size_t openBefore = docs.Documents().size();
    CPacientDoc* doc = nullptr;
    if (scenario) {
        doc = docs.NewFromScenario(*scenario, lesson.settings);
    } else {
        doc = docs.Open(lesson.file.parent_path() / lesson.patientFile);
    }
    if (doc == nullptr) {
        return nullptr;
    }
    // docs.Open may return a patient that was open already, which leaves the count as it was. Only
    // one made here is closed again on failure.
    const bool made = docs.Documents().size() > openBefore;
    if (!ComputeReferences(lesson, *doc, error)) {
        // Nothing half-opened: the patient made for the lesson goes again.
        if (made) {
            // Cleared so that Close does not ask whether to save a patient the user has not yet
            // worked with.
            doc->SetModifiedFlag(false);
            docs.Close(*doc);
        }
        // Empty after a cancel, which needs no message.
        if (!error.empty()) {
            Refuse(tr("The lesson \"%1\" cannot be opened: its reference: %2")
                       .arg(name, QString::fromStdString(error)));
        }
        return nullptr;
    }
    for (const LessonWindow& window : lesson.windows) {
        OpenWindow(*doc, window);
    }
    // A lesson is watched as it beats, as a scenario is.
    if (doc->Thread() != nullptr) {
        doc->Thread()->SetRealSpeed(true);
    }
    if (CDataFrame* data = docs.DataWindowOf(*doc)) {
        // setChecked leaves a button that is on as it is, where a click would switch it off; the
        // patient may have been open and running before the lesson.
        data->Page()->StartStopButton()->setChecked(true);
    }
    // Stored only past the last early return: a refusal or cancel above leaves the lesson shown
    // before in place.
    m_lesson = lesson;
    m_pLessonDoc = doc;
    // The windows must be open by now: their arrangement is what Changed later compares with.
    KeepAsSaved(*doc);
    if (m_panel.show) {
        m_panel.show(lesson, doc);
    }
    m_frame.statusBar()->showMessage(
        tr("Lesson \"%1\" opened").arg(QString::fromStdString(lesson.title)));
    return doc;
}

// Builds a preset from the lesson's own types and curves, opens it like a menu preset, then
// applies place, axes and reference where the lesson gives them.
CGrafFrame* LessonCommands::OpenWindow(CPacientDoc& doc, const LessonWindow& window) {
    GraphPreset preset;
    preset.name = QString::fromStdString(window.preset);
    preset.xType = window.xType;
    preset.yType = window.yType;
    for (const LessonCurve& curve : window.curves) {
        preset.curves.emplace_back(curve.xIndex, curve.yIndex);
    }
    CGrafFrame* frame = OpenGraphPreset(doc, preset, m_frame.BlackBackground(), m_frame.Classroom(),
                                        *m_frame.Area(), m_frame.InfoBar());
    if (frame == nullptr) {
        return nullptr;
    }
    m_frame.Documents().AddGraphWindow(doc, *frame);
    if (window.place) {
        const QSize area = m_frame.Area()->viewport()->size();
        const auto& [left, top, width, height] = *window.place;
        // Edges, not sizes, rounded: windows side by side meet and end at the workspace's
        // edge, never a pixel beyond it (which would bring up the scroll bars).
        const auto at = [](double fraction, int whole) {
            return std::clamp(static_cast<int>(std::lround(fraction * whole)), 0, whole);
        };
        // In a workspace 1001 wide, left 0.5 and width 0.5 give edges 501 and 1001, so a width of
        // 500; rounding the width alone would give 501 and end at 1002.
        const int x = at(left, area.width());
        const int y = at(top, area.height());
        frame->setGeometry(x, y, at(left + width, area.width()) - x,
                           at(top + height, area.height()) - y);
    }
    if (window.axes) {
        frame->View()->SetUserRanges(*window.axes);
    }
    if (window.reference) {
        frame->View()->SetReference(window.reference->traces,
                                    QString::fromStdString(window.reference->name));
    }
    return frame;
}

// Returns false with the reason in error for a failure, and with an empty error when the user
// cancelled. The lesson is changed only once every reference is computed.
bool LessonCommands::ComputeReferences(Lesson& lesson, CPacientDoc& doc, std::string& error) {
    // What the worker needs for one reference, gathered beforehand so that it does not have to
    // read the patient. The window is an index into lesson.windows, which keeps its size
    // meanwhile.
    struct Job {
        size_t window;
        Scenario scenario;
        double timeAxis;
    };
    std::vector<Job> jobs;
    const std::filesystem::path library = ScenarioFolder(ProgramFolder());
    const double frequency = doc.Model().Active.Frequency;
    for (size_t i = 0; i < lesson.windows.size(); ++i) {
        const LessonWindow& window = lesson.windows[i];
        if (!NeedsComputing(window)) {
            continue;
        }
        std::optional<Scenario> scenario = FindScenario(library, window.reference->scenario, error);
        if (!scenario) {
            return false;
        }
        jobs.push_back(Job{i, std::move(*scenario), TimeAxisSeconds(window, frequency)});
    }
    if (jobs.empty()) {
        return true;
    }
    // Each reference settles its scenario first: seconds of work, on a thread of its own
    // while the dialog shows how far it is.
    std::vector<std::vector<CurveTrace>> traces(jobs.size());
    std::string failure;
    const int count = static_cast<int>(jobs.size());
    const bool cancelled = RunWithProgress(
        WorkProgressText{tr("Open Lesson"), QStringLiteral("referenceProgress"),
                         tr("Computing the reference curves..."),
                         tr("Stopping once this reference is done..."), count},
        [&](int n) {
            // With n references finished, number n + 1 is being computed. Of 3 jobs, n = 0 shows
            // "1 of 3"; n = 3 is held at the last job and "3 of 3", which also keeps the index in
            // range.
            const size_t finished = static_cast<size_t>(n);
            return tr("Computing the reference \"%1\" (%2 of %3)...")
                .arg(QString::fromStdString(
                    jobs[std::min(finished, jobs.size() - 1)].scenario.title))
                .arg(std::min(finished + 1, jobs.size()))
                .arg(count);
        },
        [&](const WorkProgress& progress) {
            // Cancel is looked at between references only: one that has begun runs to its end, as
            // the stopping text says.
            for (size_t j = 0; j < jobs.size() && !progress.cancel.load(std::memory_order_relaxed);
                 ++j) {
                std::string why;
                traces[j] = ScenarioReferenceTraces(
                    jobs[j].scenario, lesson.windows[jobs[j].window], jobs[j].timeAxis, why);
                if (!why.empty()) {
                    failure = why;
                    break;
                }
                progress.done.store(static_cast<int>(j + 1), std::memory_order_relaxed);
            }
        },
        &m_frame);
    // A failure goes before a cancel, so its reason is reported even if the user cancelled as
    // well.
    if (!failure.empty()) {
        error = failure;
        return false;
    }
    if (cancelled) {
        error.clear();
        return false;
    }
    for (size_t j = 0; j < jobs.size(); ++j) {
        LessonReference& reference = *lesson.windows[jobs[j].window].reference;
        reference.traces = std::move(traces[j]);
        if (reference.name.empty()) {
            reference.name = jobs[j].scenario.title;
        }
    }
    return true;
}

// Built from what is on the screen now: the panel's text if it gives one, the patient's scenario
// or a file name, and the live graph windows. The patient file is named here but not written.
Lesson LessonCommands::LessonOf(CPacientDoc& doc, const std::filesystem::path& file) const {
    Lesson lesson;
    if (m_lesson && m_pLessonDoc == &doc) {
        const Lesson head = m_panel.text ? m_panel.text() : *m_lesson;
        lesson.title = head.title;
        lesson.text = head.text;
        lesson.steps = head.steps;
    } else {
        lesson.title = FromFileName(doc.Title()).toStdString();
    }
    if (const DocManager::ScenarioOrigin* origin = m_frame.Documents().ScenarioOriginOf(doc)) {
        lesson.scenario = origin->name;
        lesson.settings = origin->further;
    } else {
        lesson.patientFile = PatientFileBeside(file);
    }
    const QSize area = m_frame.Area()->viewport()->size();
    for (CGrafFrame* frame : GraphFramesOf(doc)) {
        LessonWindow window;
        {
            // The lock is held just while the plot is copied; place and reference are read after
            // the block has ended.
            const auto lock = frame->LockPlot();
            const GraphPlot& plot = frame->Plot();
            window.xType = plot.xType;
            window.yType = plot.yType;
            for (const GraphCurve& curve : plot.curves) {
                window.curves.push_back(LessonCurve{curve.xIndex, curve.yIndex});
            }
            // The ranges are kept even where the view was following the curves, so the lesson
            // opens with them set as user ranges.
            window.axes = AxisRanges{plot.xMin, plot.xMax, plot.yMin, plot.yMax};
        }
        for (const LessonPreset& preset : LessonPresets()) {
            if (preset.xType == window.xType && preset.yType == window.yType &&
                preset.curves == window.curves) {
                window.preset = preset.name;
            }
        }
        // A minimised window gets no place, and a workspace of no size would mean dividing by
        // zero.
        if (!frame->isMinimized() && area.width() > 0 && area.height() > 0) {
            const QRect r = frame->isMaximized() ? QRect(QPoint(0, 0), area) : frame->geometry();
            // Wholly inside the workspace, as it opens again.
            const double width = PlaceFraction(static_cast<double>(r.width()) / area.width());
            const double height = PlaceFraction(static_cast<double>(r.height()) / area.height());
            // At left 900 and width 300 of 1000, width is 0.3 and left is held to 0.7; a negative
            // left is raised to 0 by PlaceFraction.
            const double left =
                PlaceFraction(std::min(static_cast<double>(r.left()) / area.width(), 1 - width));
            const double top =
                PlaceFraction(std::min(static_cast<double>(r.top()) / area.height(), 1 - height));
            window.place = std::array<double, 4>{left, top, width, height};
        }
        const CGrafView& view = *frame->View();
        if (!view.Reference().empty()) {
            // No scenario is set, so the lesson carries the curves themselves and opening it
            // computes nothing for this window.
            LessonReference reference;
            reference.name = view.ReferenceName().toStdString();
            reference.traces = Holdable(view.Reference());
            window.reference = std::move(reference);
        }
        lesson.windows.push_back(std::move(window));
    }
    lesson.file = file;
    return lesson;
}

bool LessonCommands::SaveWithDialog(CPacientDoc& doc) {
    QString proposal = FromFileName(doc.Title()) + QStringLiteral(".") + kSuffix;
    if (m_lesson && m_pLessonDoc == &doc && !m_lesson->file.empty()) {
        // A shipped lesson is not written over: its name is offered for the user's folder.
        const bool shipped =
            SameFolder(m_lesson->file.parent_path(), LessonFolder(ProgramFolder()));
        proposal = shipped ? PathText(m_lesson->file.filename()) : PathText(m_lesson->file);
    }
    QString file = m_chooseFile(&m_frame, true, proposal);
    if (file.isEmpty()) {
        return false;
    }
    // Needed for a name with another ending, as the dialog adds its suffix only to a name without
    // one: "shock.v2" becomes "shock.v2.qlesson". The test ignores case, so "Shock.QLESSON" stays.
    if (!file.endsWith(QStringLiteral(".") + kSuffix, Qt::CaseInsensitive)) {
        file += QStringLiteral(".") + kSuffix;
    }
    return SaveTo(doc, TextPath(file));
}

// Writes the patient file if the lesson needs one, then the lesson; when the second step fails,
// the patient stays saved and bound to its new file.
bool LessonCommands::SaveTo(CPacientDoc& doc, const std::filesystem::path& path) {
    Lesson lesson = LessonOf(doc, path);
    DocManager& docs = m_frame.Documents();
    // The patient first: a lesson is never written naming a patient file that is not there.
    if (!lesson.patientFile.empty()) {
        const std::filesystem::path patient = path.parent_path() / lesson.patientFile;
        // The file dialog asked about the lesson only: another patient's file of that name
        // is not written over unasked.
        std::error_code absent;
        if (std::filesystem::exists(patient, absent) && !SameFile(patient, doc.PathName()) &&
            QMessageBox::question(
                &m_frame, QStringLiteral("Quorvan"),
                tr("The lesson keeps its patient in \"%1\", which exists already. Replace it?")
                    .arg(PathText(patient)),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
            return false;
        }
        if (!docs.SaveToFile(doc, patient)) {
            return false;
        }
        // The lesson opens it: the short list keeps the lesson rather than both.
        docs.RemoveRecentFile(patient);
    }
    std::string error;
    if (!WriteLessonFile(path, lesson, error)) {
        Refuse(QString::fromStdString(error));
        return false;
    }
    docs.AddRecentFile(path);
    KeepAsSaved(doc);
    if (m_lesson && m_pLessonDoc == &doc) {
        m_lesson = lesson;
        if (m_panel.saved) {
            m_panel.saved();
        }
    } else if (!m_lesson) {
        // The new lesson is the one shown; another patient's lesson shown stays.
        m_lesson = lesson;
        m_pLessonDoc = &doc;
        if (m_panel.show) {
            m_panel.show(lesson, &doc);
        }
    }
    m_frame.statusBar()->showMessage(tr("Lesson saved to %1").arg(PathText(path)));
    return true;
}

// One line of text per graph window, such as "window 3 5 at 0 0 400 300 curve 1 2". It is only
// compared with a later one, not read back, so its form may change freely.
std::string LessonCommands::Arrangement(const CPacientDoc& doc) const {
    std::string text;
    char buffer[256];
    for (CGrafFrame* frame : GraphFramesOf(doc)) {
        const CGrafView& view = *frame->View();
        const QRect r = frame->geometry();
        const auto lock = frame->LockPlot();
        const GraphPlot& plot = frame->Plot();
        std::snprintf(buffer, sizeof buffer, "window %u %u at %d %d %d %d", plot.xType, plot.yType,
                      r.left(), r.top(), r.width(), r.height());
        text += buffer;
        for (const GraphCurve& curve : plot.curves) {
            std::snprintf(buffer, sizeof buffer, " curve %d %d", curve.xIndex, curve.yIndex);
            text += buffer;
        }
        // Ranges the view follows the curves with change by themselves; the user's do not.
        if (!view.FollowsCurves()) {
            // Hexadecimal floats are exact, so even a small change of a range shows, where rounded
            // decimals could hide it.
            std::snprintf(buffer, sizeof buffer, " axes %a %a %a %a", plot.xMin, plot.xMax,
                          plot.yMin, plot.yMax);
            text += buffer;
        }
        if (!view.Reference().empty()) {
            text += " reference " + view.ReferenceName().toStdString() + " " +
                    std::to_string(view.Reference().size()) + " " +
                    std::to_string(view.Reference().front().points.size());
        }
        text += '\n';
    }
    return text;
}

void LessonCommands::KeepAsSaved(const CPacientDoc& doc) {
    m_saved[&doc] = Arrangement(doc);
}

// For the lesson's patient, edited text or a modified patient is enough. For other patients only
// the arrangement counts; changed patient data is left to DocManager's own prompt.
bool LessonCommands::Changed(CPacientDoc& doc) const {
    if (m_lesson && m_pLessonDoc == &doc &&
        ((m_panel.edited && m_panel.edited()) || doc.IsModified())) {
        return true;
    }
    const auto saved = m_saved.find(&doc);
    const std::string now = Arrangement(doc);
    // A patient not yet kept as saved counts as changed once it has a graph window; with none, its
    // arrangement is empty and there is nothing to ask about.
    return saved == m_saved.end() ? !now.empty() : saved->second != now;
}

// Asks patient by patient and stops at the first refusal; lessons saved by then stay saved.
// Nothing is closed here: false tells the caller not to go on.
bool LessonCommands::AskBeforeClosing() {
    ForgetClosed();
    for (CPacientDoc* doc : m_frame.Documents().Documents()) {
        if (!Changed(*doc)) {
            continue;
        }
        const QString title = m_lesson && m_pLessonDoc == doc
                                  ? QString::fromStdString(m_lesson->title)
                                  : FromFileName(doc->Title());
        const QMessageBox::StandardButton answer = QMessageBox::question(
            &m_frame, QStringLiteral("Quorvan"),
            tr("Save the lesson \"%1\" before closing?").arg(title),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        // A save that was cancelled or failed counts as Cancel, so the work is not lost by
        // closing.
        if (answer == QMessageBox::Cancel ||
            (answer == QMessageBox::Save && !SaveWithDialog(*doc))) {
            return false;
        }
    }
    return true;
}
