#pragma once
// File > "New from Scenario...": the scenario library's titles, and beside them the
// chosen scenario's paragraph, settings and targets.

#include "study/Scenario.h"

#include <QDialog>

#include <vector>

class QListWidget;
class QTextBrowser;

class QLabel;

class ScenarioDialog final : public QDialog {
    Q_OBJECT

public:
    // problems: what the library holds that could not be read (files named), shown
    // under the list; empty: nothing.
    ScenarioDialog(std::vector<Scenario> scenarios, const QString& problems = {},
                   QWidget* parent = nullptr);

    // The scenario chosen, or null when there is none.
    const Scenario* Chosen() const;
    QListWidget* List() const { return m_list; }
    QTextBrowser* Description() const { return m_description; }
    QLabel* Problems() const { return m_problems; }

private:
    void ShowChosen();

    std::vector<Scenario> m_scenarios;
    QListWidget* m_list;
    QTextBrowser* m_description;
    QLabel* m_problems;
};
