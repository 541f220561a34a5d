/*
 * Builds the form for one patient's personal data and drives that patient's worker from it.
 * RefreshPersonalData fills the controls and records what they then show; TakePersonalData
 * compares against that record, so an untouched field returns its original bytes. Starting,
 * running one beat and showing the pause all pass through the toggle's signal into OnStartStop.
 * While values are being stored, a timer polls the worker's counts for the label. The link to the
 * document is cut by DetachDocument, after which the handlers find m_pDoc null and do nothing.
 */
#include "CPersonalDataPage.h"

#include "Latin1TextEdit.h"
#include "PersonalText.h"
#include "UntrustedText.h"
#include "ValueFileCommands.h"
#include "document/CPacientDoc.h"
#include "panels/CInfoBar.h"
#include "run/CQuorvanThread.h"
#include "run/ValueFiles.h"
#include "study/RunHazards.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kValueFileStatusMs = 500;

// The path is made absolute and tidied as text only: "/data/run/../values" shows as
// "/data/values", without links being resolved. If the absolute form cannot be had, the path is
// shown as given.
QString FolderText(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return PathText(error ? path : absolute.lexically_normal());
}

// A line edit of the page: Latin-1 only.
QLineEdit* TextField(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    // The validator belongs to the edit and is deleted with it. It holds back typed text only;
    // setText, which RefreshPersonalData uses, is not checked by it.
    edit->setValidator(new Latin1Validator(edit));
    return edit;
}

// The stored bytes while the field still holds what it showed of them, else the field's
// text.
std::string Taken(const QLineEdit* edit, const QString& shownText, const std::string& stored) {
    const QString text = edit->text();
    if (text == shownText) {
        return stored;
    }
    // A text that gives no Latin-1 bytes leaves the stored bytes as they were.
    return ToLatin1Bytes(text).value_or(stored);
}

} // namespace

CPersonalDataPage::CPersonalDataPage(CPacientDoc& doc, CInfoBar* infoBar, QWidget* parent)
    : QWidget(parent), m_pDoc(&doc), m_pInfoBar(infoBar) {
    setObjectName(QStringLiteral("PersonalDataPage"));
    // The controls come first, because RefreshPersonalData writes into them.
    BuildControls();
    m_pDoc->SetPersonalDataPage(this);
    RefreshPersonalData(m_pDoc->Personal());
    if (m_pInfoBar != nullptr) {
        m_pInfoBar->SetDocument(nullptr);
    }
}

CPersonalDataPage::~CPersonalDataPage() {
    // The document keeps a pointer to this page, which must be taken back before the page is gone.
    // After an earlier DetachDocument this does nothing more to the document, since m_pDoc is
    // already null.
    DetachDocument();
}

void CPersonalDataPage::DetachDocument() {
    if (m_pDoc != nullptr) {
        m_pDoc->SetPersonalDataPage(nullptr);
        m_pDoc = nullptr;
    }
    if (m_pValueFileTimer != nullptr) {
        m_pValueFileTimer->stop();
    }
}

// Makes the controls, lays them out and connects the signals last. Were the signals connected
// earlier, a change made while setting up, such as the date range moving the date, would reach
// MarkModified with m_bRefreshing still false and mark a fresh document modified.
void CPersonalDataPage::BuildControls() {
    m_pFirstName = TextField(this);
    m_pLastName = TextField(this);
    m_pPatientId = TextField(this);
    m_pAge = new QLineEdit(this);
    // The expression has to match the whole text, so digits or an empty field are accepted, and a
    // minus sign or a letter cannot be typed.
    m_pAge->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pAge));
    m_pAge->setMaximumWidth(fontMetrics().averageCharWidth() * 8);
    // The loop variable is a reference to the pointer, so the assignment fills the member array
    // and not a copy.
    for (QLineEdit*& line : m_pAddress) {
        line = TextField(this);
    }
    m_pInsurance = TextField(this);
    m_pDate = new QDateEdit(this);
    m_pDate->setCalendarPopup(true);
    m_pDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // A stored date outside this range is moved by the control to the nearer end.
    // RefreshPersonalData therefore reads the date back from the control, and TakePersonalData
    // still returns the original seconds if the user leaves it alone.
    m_pDate->setDateRange(EarliestStorableDate(), LatestStorableDate());
    m_pComments = new Latin1TextEdit(this);
    m_pComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the comments for the next control instead of putting a tab into the text.
    m_pComments->setTabChangesFocus(true);
    m_pComments->setMinimumHeight(fontMetrics().lineSpacing() * 4);

    m_pStartStop = new QPushButton(QStringLiteral("Start Simulation"), this);
    m_pStartStop->setCheckable(true);
    m_pStoreValues = new QCheckBox(QStringLiteral("Store values into file"), this);
    m_pDeleteValueFiles = new QPushButton(QStringLiteral("Delete value files"), this);
    m_pValueFiles = new QLabel(this);
    m_pValueFiles->setWordWrap(true);
    m_pValueFiles->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* grid = new QGridLayout;
    int row = 0;
    const auto label = [&](const char* text, int r, int column = 0) {
        grid->addWidget(new QLabel(QString::fromLatin1(text), this), r, column,
                        Qt::AlignLeft | Qt::AlignTop);
    };
    label("First Name :", row);
    grid->addWidget(m_pFirstName, row, 1);
    label("Last Name :", row, 2);
    grid->addWidget(m_pLastName, row, 3);
    ++row;
    label("ID :", row);
    grid->addWidget(m_pPatientId, row, 1);
    label("Age :", row, 2);
    grid->addWidget(m_pAge, row, 3, Qt::AlignLeft);
    ++row;
    label("Address :", row);
    // The label stands beside the first line only. The three lines take rows 2, 3 and 4, and row
    // ends at 5, where the insurance company follows.
    for (QLineEdit* line : m_pAddress) {
        grid->addWidget(line, row++, 1, 1, 3);
    }
    label("Insurance Company :", row);
    grid->addWidget(m_pInsurance, row, 1, 1, 3);
    ++row;
    label("Date of Investigation :", row);
    grid->addWidget(m_pDate, row, 1, Qt::AlignLeft);
    ++row;
    label("Comments :", row);
    grid->addWidget(m_pComments, row, 1, 1, 3);
    // The two field columns share the spare width equally, while the label columns keep the width
    // of their texts.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* controls = new QHBoxLayout;
    controls->addWidget(m_pStartStop);
    controls->addSpacing(12);
    controls->addWidget(m_pStoreValues);
    controls->addStretch(1);
    controls->addWidget(m_pDeleteValueFiles);

    auto* page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addSpacing(6);
    page->addLayout(controls);
    page->addWidget(m_pValueFiles);

    // textEdited is sent for typing but not for setText. The comments and the date have no such
    // signal and also report changes made by the program, which is why MarkModified has to test
    // m_bRefreshing.
    for (QLineEdit* edit : TextFields()) {
        connect(edit, &QLineEdit::textEdited, this, &CPersonalDataPage::MarkModified);
    }
    connect(m_pComments, &QPlainTextEdit::textChanged, this, &CPersonalDataPage::MarkModified);
    connect(m_pDate, &QDateEdit::dateChanged, this, &CPersonalDataPage::MarkModified);
    // toggled is also sent when setChecked changes the state, so RunOneBeat and ShowPaused reach
    // OnStartStop as a click does.
    connect(m_pStartStop, &QPushButton::toggled, this, &CPersonalDataPage::OnStartStop);
    // clicked is not sent by setChecked, so OnStoreValues can take its own tick back without being
    // called again.
    connect(m_pStoreValues, &QCheckBox::clicked, this, &CPersonalDataPage::OnStoreValues);
    connect(m_pDeleteValueFiles, &QPushButton::clicked, this,
            &CPersonalDataPage::OnDeleteValueFiles);

    m_pValueFileTimer = new QTimer(this);
    m_pValueFileTimer->setInterval(kValueFileStatusMs);
    connect(m_pValueFileTimer, &QTimer::timeout, this, &CPersonalDataPage::ShowValueFileStatus);
    m_pValueFiles->hide();
}

// TakePersonalData pairs this array with StoredTexts by index: place 2, for example, is the
// patient ID in both. Reordering one alone would save a field's text under another field, and a
// new field has to go into both.
std::array<QLineEdit*, 8> CPersonalDataPage::TextFields() const {
    return {m_pFirstName,  m_pLastName,   m_pPatientId,  m_pAge,
            m_pAddress[0], m_pAddress[1], m_pAddress[2], m_pInsurance};
}

// The pointers lead into data itself, so they hold only as long as data does, and writing through
// them changes it.
std::array<std::string*, 8> CPersonalDataPage::StoredTexts(PersonalData& data) {
    return {&data.FirstName,    &data.LastName,     &data.PatientId,    &data.Age,
            &data.AddressLine1, &data.AddressLine2, &data.AddressLine3, &data.InsuranceCompany};
}

void CPersonalDataPage::MarkModified() {
    if (!m_bRefreshing && m_pDoc != nullptr) {
        m_pDoc->SetModifiedFlag(true);
    }
}

// setPlainText and setDate report changes just as typing does. m_bRefreshing stays true until the
// last control is filled and read back, or showing a document would mark it modified.
void CPersonalDataPage::RefreshPersonalData(const PersonalData& data) {
    m_bRefreshing = true;
    m_shown = data;
    m_pFirstName->setText(FromLatin1Bytes(data.FirstName));
    m_pLastName->setText(FromLatin1Bytes(data.LastName));
    m_pPatientId->setText(FromLatin1Bytes(data.PatientId));
    m_pAge->setText(FromLatin1Bytes(data.Age));
    m_pAddress[0]->setText(FromLatin1Bytes(data.AddressLine1));
    m_pAddress[1]->setText(FromLatin1Bytes(data.AddressLine2));
    m_pAddress[2]->setText(FromLatin1Bytes(data.AddressLine3));
    m_pInsurance->setText(FromLatin1Bytes(data.InsuranceCompany));
    m_pDate->setDate(DateOfSeconds(data.DateOfInvestigation));
    m_pComments->setPlainText(CommentsForDisplay(data.Comments));
    // What the controls made of the bytes (a line edit drops a line end, the comments
    // field turns a lone "\r" into a line end): unchanged, the bytes are given back.
    m_shownComments = m_pComments->toPlainText();
    m_shownDate = m_pDate->date();
    for (size_t i = 0; i < m_shownTexts.size(); ++i) {
        m_shownTexts[i] = TextFields()[i]->text();
    }
    m_bRefreshing = false;
}

// Works all or nothing: the one step that can fail, converting the comments, comes before anything
// is written. On false, data and the record of what was shown are unchanged, and the focus is on
// the comments for the user to correct.
bool CPersonalDataPage::TakePersonalData(PersonalData& data) {
    const QString comments = m_pComments->toPlainText();
    std::string storedComments = m_shown.Comments;
    if (comments != m_shownComments) {
        const std::optional<std::string> bytes = CommentsForFile(comments);
        if (!bytes) {
            QMessageBox::warning(this, QStringLiteral("Quorvan"),
                                 QStringLiteral("The comments hold characters that a patient "
                                                "file cannot store."));
            m_pComments->setFocus();
            return false;
        }
        storedComments = *bytes;
    }
    // Gathered in a separate object because the loop below still reads the old bytes out of
    // m_shown. The whole object then replaces data, so a member added to PersonalData must be set
    // here too, or a save resets it to its default.
    PersonalData taken;
    const std::array<QLineEdit*, 8> fields = TextFields();
    const std::array<std::string*, 8> stored = StoredTexts(m_shown);
    const std::array<std::string*, 8> into = StoredTexts(taken);
    for (size_t i = 0; i < fields.size(); ++i) {
        *into[i] = Taken(fields[i], m_shownTexts[i], *stored[i]);
    }
    taken.Comments = storedComments;
    // The control holds a day only, while the document holds seconds. An unchanged day gives back
    // the exact stored seconds; SecondsOfDate is used only for a day the user altered.
    const QDate date = m_pDate->date();
    taken.DateOfInvestigation = date == m_shownDate
                                    ? m_shown.DateOfInvestigation
                                    : SecondsOfDate(date, m_shown.DateOfInvestigation);
    data = taken;
    // What the document now holds is what the page shows unchanged.
    m_shown = taken;
    m_shownComments = comments;
    m_shownDate = date;
    // The shown texts must move on together with m_shown. Say "A" was shown and "B" is saved: if
    // "A" stayed recorded here, typing "A" again would count as unchanged and Taken would return
    // the stored "B".
    for (size_t i = 0; i < fields.size(); ++i) {
        m_shownTexts[i] = fields[i]->text();
    }
    return true;
}

// Runs on each change of the toggle, whether from a click, RunOneBeat or ShowPaused. When
// ShowPaused lifts the toggle, Pause is called although the worker has already paused itself.
void CPersonalDataPage::OnStartStop(bool down) {
    if (m_pDoc == nullptr) {
        return;
    }
    if (down) {
        m_pStartStop->setText(QStringLiteral("Stop Simulation"));
        // Read while the worker still waits: it writes the state only when it runs.
        QStringList hazards;
        for (const RunHazard& hazard :
             FindRunHazards(m_pDoc->Patient(), m_pDoc->Patient().Numerics.step)) {
            hazards << QString::fromStdString(hazard.text);
        }
        // m_oneBeat is true only while RunOneBeat is pressing the toggle, so a click goes to
        // Resume.
        if (m_oneBeat) {
            m_pDoc->RunOneBeat();
        } else {
            m_pDoc->Resume();
        }
        // Hazards do not hold the run back. They were gathered before the start, and are told once
        // the run has been asked for.
        if (!hazards.isEmpty()) {
            emit RunWarning(tr("Warning: %1").arg(hazards.join(QStringLiteral("; "))));
        }
    } else {
        m_pStartStop->setText(QStringLiteral("Start Simulation"));
        m_pDoc->Pause();
    }
    if (m_pInfoBar != nullptr) {
        // The click gave this patient's window the focus: the bar shows it.
        m_pInfoBar->SetDocument(m_pDoc);
        m_pInfoBar->RunningStateChanged(m_pDoc);
    }
    emit RunningChanged(down);
}

void CPersonalDataPage::RunOneBeat() {
    if (m_pDoc == nullptr) {
        return;
    }
    // With the toggle already down, setChecked(true) would change nothing and send no signal, so
    // the document is asked directly.
    if (m_pStartStop->isChecked()) {
        m_pDoc->RunOneBeat();
        return;
    }
    // Asked of the worker in place of Resume: a Resume first would let it run on past
    // the cycle's end while this thread waited for a processor.
    m_oneBeat = true;
    // The signal is delivered inside this call, so OnStartStop reads m_oneBeat before the next
    // line clears it. A queued connection would find it false and resume an open-ended run.
    m_pStartStop->setChecked(true);
    m_oneBeat = false;
}

void CPersonalDataPage::ShowPaused() {
    // If the toggle is already up no signal follows; otherwise OnStartStop(false) updates the
    // caption, the info bar and the listeners.
    m_pStartStop->setChecked(false);
}

// Ticking has to pass two stages, a folder that exists and files that can be continued, before the
// worker is told anything. Each early return in them takes the tick back and leaves the worker's
// setting as it was. Unticking skips both stages.
void CPersonalDataPage::OnStoreValues(bool ticked) {
    if (m_pDoc == nullptr || m_pDoc->Thread() == nullptr) {
        return;
    }
    CQuorvanThread& thread = *m_pDoc->Thread();
    const std::filesystem::path folder = thread.ValueFolder();
    if (ticked) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            const QMessageBox::StandardButton answer = QMessageBox::question(
                this, QStringLiteral("Quorvan"),
                QStringLiteral("The value files go into the folder \"%1\", which does not "
                               "exist. Nothing is recorded without it.\n\nCreate it now?")
                    .arg(FolderText(folder)),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            if (answer != QMessageBox::Yes) {
                m_pStoreValues->setChecked(false);
                return;
            }
            // On success this clears error, so a failure left there by is_directory does not count
            // against a folder that has just been made.
            std::filesystem::create_directories(folder, error);
            if (error) {
                QMessageBox::warning(
                    this, QStringLiteral("Quorvan"),
                    QStringLiteral("The folder \"%1\" cannot be created: %2")
                        .arg(FolderText(folder), QString::fromStdString(error.message())));
                m_pStoreValues->setChecked(false);
                return;
            }
        }
    }
    if (ticked) {
        // The files already there are checked, and mended where a killed run tore them,
        // before any cycle goes in: one this program cannot read as its own is left as it
        // is and nothing is recorded.
        std::vector<std::string> told;
        // The returned text is the reason for refusing, and empty means recording may go on. told
        // separately collects a line for each thing to report, which is shown without stopping the
        // recording.
        if (const std::string refused = MendValueFolder(folder, told); !refused.empty()) {
            QMessageBox::warning(
                this, QStringLiteral("Quorvan"),
                QStringLiteral("Nothing is recorded: %1").arg(QString::fromStdString(refused)));
            m_pStoreValues->setChecked(false);
            return;
        }
        if (!told.empty()) {
            QStringList lines;
            for (const std::string& line : told) {
                lines << QString::fromStdString(line);
            }
            QMessageBox::information(
                this, QStringLiteral("Quorvan"),
                QStringLiteral("The value files were mended before recording:\n\n%1")
                    .arg(lines.join(QLatin1Char('\n'))));
        }
    }
    // Comes before ShowValueFileStatus, which asks the worker whether it is storing and stops the
    // timer if not. Called the other way round, it would end the polling just begun.
    thread.SetStoreValues(ticked);
    if (ticked) {
        m_pValueFileTimer->start();
    }
    ShowValueFileStatus();
}

void CPersonalDataPage::ShowValueFileStatus() {
    if (m_pDoc == nullptr || m_pDoc->Thread() == nullptr) {
        return;
    }
    const CQuorvanThread& thread = *m_pDoc->Thread();
    const ValueFileStatus status = thread.ValueFiles();
    QString text;
    // Failures take precedence: with 40 cycles written and 3 failed, the label speaks of the 3.
    // The count of recorded cycles remains visible after unticking as long as it is not zero.
    if (status.cyclesFailed != 0) {
        // The span makes the label read its text as markup, so the error text is escaped; a "<" in
        // it would otherwise be taken for a tag.
        text = QStringLiteral("<span style=\"color:#b00000\">%1 cycle(s) not recorded: %2</span>")
                   .arg(status.cyclesFailed)
                   .arg(QString::fromStdString(status.lastError).toHtmlEscaped());
    } else if (thread.StoreValues() || status.cyclesWritten != 0) {
        text = QStringLiteral("%1 cycle(s) recorded in \"%2\"")
                   .arg(status.cyclesWritten)
                   .arg(FolderText(thread.ValueFolder()).toHtmlEscaped());
    }
    if (status.mends != 0) {
        // Another run, recording into the same folder, was killed as it appended.
        text +=
            QStringLiteral("<br>%1").arg(QString::fromStdString(status.lastMend).toHtmlEscaped());
    }
    m_pValueFiles->setText(text);
    m_pValueFiles->setVisible(!text.isEmpty());
    // The call that finds storing switched off still shows the latest counts, then ends the
    // polling.
    if (!thread.StoreValues()) {
        m_pValueFileTimer->stop();
    }
}

void CPersonalDataPage::OnDeleteValueFiles() {
    if (m_pDoc == nullptr || m_pDoc->Thread() == nullptr) {
        return;
    }
    // The folder is copied before the prompt, whose event loop may let the patient go. After the
    // answer only this copy is used. Deletion has No as its default button.
    const std::filesystem::path folder = m_pDoc->Thread()->ValueFolder();
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, QStringLiteral("Quorvan"),
        QStringLiteral("Delete the ten value files in \"%1\"?").arg(FolderText(folder)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        return;
    }
    const std::vector<std::string> failed = DeleteValueFilesNamingFailures(folder);
    if (!failed.empty()) {
        QStringList lines;
        for (const std::string& line : failed) {
            lines << QString::fromStdString(line);
        }
        QMessageBox::warning(this, QStringLiteral("Quorvan"),
                             QStringLiteral("These value files could not be deleted:\n\n%1")
                                 .arg(lines.join(QLatin1Char('\n'))));
    }
}
