#pragma once
// What the workspace shows while no patient is open: the shipped lessons and the scenarios
// with their titles and a line each, "New Patient", "Open..." and the recent files; one
// click opens any of them.

#include "study/Lesson.h"
#include "study/Scenario.h"

#include <QScrollArea>
#include <QStringList>

#include <vector>

class QPushButton;
class QVBoxLayout;

class StartPage final : public QScrollArea {
    Q_OBJECT

public:
    explicit StartPage(QWidget* parent = nullptr);

    // Lays the page out anew with these lessons, scenarios and recent files.
    void Fill(const std::vector<Lesson>& lessons, const std::vector<Scenario>& scenarios,
              const QStringList& recentFiles);
    // The page's buttons by their title, for the tests; null when there is none.
    QPushButton* Button(const QString& title) const;

signals:
    void NewPatientClicked();
    void OpenClicked();
    void LessonClicked(const Lesson& lesson);
    void ScenarioClicked(const Scenario& scenario);
    void RecentFileClicked(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* AddButton(QVBoxLayout& layout, const QString& title, const QString& line);

    std::vector<Lesson> m_lessons;
    std::vector<Scenario> m_scenarios;
    QWidget* m_pContent = nullptr;
};

// The first sentence of a paragraph, for its line on the start page.
QString FirstSentence(const std::string& text);
