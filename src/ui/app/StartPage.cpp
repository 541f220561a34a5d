#include "StartPage.h"

#include <QCommandLinkButton>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
    // A title with its line under it, as tall as its wrapped text at every width and scale.
    auto* button = new QCommandLinkButton(title, line, m_pContent);
    button->setProperty("title", title);
    // Narrower than its text where the workspace is: the description wraps.
    QSizePolicy policy = button->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    button->setSizePolicy(policy);
    layout.addWidget(button);
    return button;
}

void StartPage::Fill(const std::vector<Scenario>& scenarios, const QStringList& recentFiles) {
    m_scenarios = scenarios;
    delete m_pContent;
    m_pContent = new QWidget;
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
