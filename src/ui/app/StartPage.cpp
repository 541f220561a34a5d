#include "StartPage.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A command link whose title wraps as its line does: as tall as its text at the width the
// page gives it, at every scale, never cut at the right.
class StartLink final : public QPushButton {
public:
    StartLink(const QString& title, const QString& line, QWidget* parent) : QPushButton(parent) {
        setObjectName(QStringLiteral("startLink"));
        setAccessibleName(title);
        setAccessibleDescription(line);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        const int margin = fontMetrics().height() / 2;
        row->setContentsMargins(margin, margin / 2, margin, margin / 2);
        auto* arrow = new QLabel(this);
        const int icon = fontMetrics().height();
        arrow->setPixmap(style()->standardIcon(QStyle::SP_CommandLink).pixmap(icon, icon));
        arrow->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row->addWidget(arrow, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        row->addLayout(texts, 1);
        auto* heading = new QLabel(title, this);
        QFont font = heading->font();
        font.setPointSizeF(font.pointSizeF() * 1.15);
        font.setBold(true);
        heading->setFont(font);
        heading->setWordWrap(true);
        heading->setTextFormat(Qt::PlainText);
        texts->addWidget(heading);
        if (!line.isEmpty()) {
            auto* description = new QLabel(line, this);
            description->setWordWrap(true);
            description->setTextFormat(Qt::PlainText);
            texts->addWidget(description);
        }
        // The button takes the clicks wherever they fall on it.
        for (QLabel* label : findChildren<QLabel*>()) {
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // Narrower than its text where the workspace is: the text wraps.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
};

// The links look like a page's links: no bevel, a frame while the pointer or the focus is
// on them.
const QString kLinkStyle = QStringLiteral(
    "QPushButton#startLink { border: 1px solid transparent; border-radius: 4px;"
    " background: transparent; }"
    "QPushButton#startLink:hover { border-color: palette(mid); background: palette(light); }"
    "QPushButton#startLink:focus { border-color: palette(highlight); }"
    "QPushButton#startLink:pressed { background: palette(midlight); }");

} // namespace

QString FirstSentence(const std::string& text) {
    const QString all = QString::fromStdString(text);
    // A full stop followed by a space ends it; "e.g." inside a sentence is rare in these.
    const qsizetype end = all.indexOf(QStringLiteral(". "));
    return end < 0 ? all : all.left(end + 1);
}

StartPage::StartPage(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("startPage"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Its text wraps to the workspace's width rather than scrolling sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // It covers the workspace it is shown in, at every size.
    if (parent != nullptr) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

bool StartPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QScrollArea::eventFilter(watched, event);
}

QPushButton* StartPage::AddButton(QVBoxLayout& layout, const QString& title, const QString& line) {
    auto* button = new StartLink(title, line, m_pContent);
    button->setProperty("title", title);
    layout.addWidget(button);
    return button;
}

void StartPage::Fill(const std::vector<Lesson>& lessons, const std::vector<Scenario>& scenarios,
                     const QStringList& recentFiles) {
    m_lessons = lessons;
    m_scenarios = scenarios;
    delete m_pContent;
    m_pContent = new QWidget;
    m_pContent->setStyleSheet(kLinkStyle);
    auto* columns = new QHBoxLayout(m_pContent);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto* start = new QLabel(tr("<h2>Start</h2>"), m_pContent);
    left->addWidget(start);
    connect(AddButton(*left, tr("New Patient"), tr("The built-in healthy adult, paused")),
            &QPushButton::clicked, this, &StartPage::NewPatientClicked);
    connect(AddButton(*left, tr("Open..."), tr("A patient file (.ptn)")), &QPushButton::clicked,
            this, &StartPage::OpenClicked);
    if (!recentFiles.isEmpty()) {
        left->addWidget(new QLabel(tr("<h3>Recent files</h3>"), m_pContent));
        for (const QString& file : recentFiles) {
            connect(AddButton(*left, QFileInfo(file).fileName(), file), &QPushButton::clicked, this,
                    [this, file] { emit RecentFileClicked(file); });
        }
    }
    left->addStretch(1);

    // A lesson opens its patient with its windows and its steps: the first thing to teach.
    if (!m_lessons.empty()) {
        right->addWidget(new QLabel(tr("<h2>Lessons</h2>"), m_pContent));
        for (size_t i = 0; i < m_lessons.size(); ++i) {
            const Lesson& lesson = m_lessons[i];
            connect(
                AddButton(*right, QString::fromStdString(lesson.title), FirstSentence(lesson.text)),
                &QPushButton::clicked, this, [this, i] { emit LessonClicked(m_lessons[i]); });
        }
    }
    right->addWidget(new QLabel(tr("<h2>Scenarios</h2>"), m_pContent));
    for (size_t i = 0; i < m_scenarios.size(); ++i) {
        const Scenario& scenario = m_scenarios[i];
        connect(
            AddButton(*right, QString::fromStdString(scenario.title), FirstSentence(scenario.text)),
            &QPushButton::clicked, this, [this, i] { emit ScenarioClicked(m_scenarios[i]); });
    }
    right->addStretch(1);
    setWidget(m_pContent);
}

QPushButton* StartPage::Button(const QString& title) const {
    if (m_pContent == nullptr) {
        return nullptr;
    }
    for (QPushButton* button : m_pContent->findChildren<QPushButton*>()) {
        if (button->property("title").toString() == title) {
            return button;
        }
    }
    return nullptr;
}
