/*
 * Shows scenario titles beside a description of the current one and hands back the scenario
 * picked. The constructor fills the list and connects its row changes to ShowChosen before it
 * selects the first row, so the first description arrives by the same path as later ones. Chosen
 * turns the list row into an index in m_scenarios for both ShowChosen and the caller, so the list
 * and the vector must keep the same order.
 */
#include "ScenarioDialog.h"

#include "model/ParameterTable.h"
#include "model/Topology.h"
#include "panels/ParameterFields.h"
#include "panels/SettingInWords.h"
#include "study/ScenarioWords.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cstdlib>

ScenarioDialog::ScenarioDialog(std::vector<Scenario> scenarios, const QString& problems,
                               QWidget* parent)
    : QDialog(parent), m_scenarios(std::move(scenarios)), m_list(new QListWidget(this)),
      m_description(new QTextBrowser(this)), m_problems(new QLabel(this)) {
    setWindowTitle(tr("New from Scenario"));
    for (const Scenario& scenario : m_scenarios) {
        m_list->addItem(QString::fromStdString(scenario.title));
    }
    // Measured from the titles already in the list, so this has to come after the loop that adds
    // them.
    m_list->setMinimumWidth(m_list->sizeHintForColumn(0) + 2 * m_list->frameWidth() + 24);
    m_description->setMinimumWidth(fontMetrics().averageCharWidth() * 45);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* sideBySide = new QHBoxLayout;
    sideBySide->addWidget(m_list, 1);
    sideBySide->addWidget(m_description, 2);
    // A file of the library that could not be read is left out, and named here.
    m_problems->setText(tr("Left out: %1").arg(problems));
    m_problems->setWordWrap(true);
    // Plain text keeps a "<" or "&" in a file name as written; a label left to detect the format
    // could take it for markup.
    m_problems->setTextFormat(Qt::PlainText);
    m_problems->setVisible(!problems.isEmpty());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sideBySide);
    layout->addWidget(m_problems);
    layout->addWidget(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, &ScenarioDialog::ShowChosen);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // With no scenarios Ok is disabled and there is no row to double-click, so the user cannot
    // accept an empty choice.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_scenarios.empty());
    if (!m_scenarios.empty()) {
        m_list->setCurrentRow(0);
    }
    setSizeGripEnabled(true);
    // Room for a scenario's paragraph, targets and settings without scrolling, where the
    // screen has it; the list and the text grow with the window.
    const QFontMetrics metrics = fontMetrics();
    QSize wanted(metrics.averageCharWidth() * 110, metrics.lineSpacing() * 40);
    if (const QScreen* screen =
            parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
        // Each side is capped on its own: on an available area of 1920 by 1080 the window gets at
        // most 1728 by 972.
        wanted = wanted.boundedTo(screen->availableSize() * 9 / 10);
    }
    // The minimum size hint is applied last, so it wins over the screen's cap.
    resize(wanted.expandedTo(minimumSizeHint()));
}

// The pointer refers into m_scenarios and lasts only as long as the dialog; a caller that needs
// the scenario longer must copy it. The row is -1 when nothing is current, which gives null.
const Scenario* ScenarioDialog::Chosen() const {
    const int row = m_list->currentRow();
    return row >= 0 && row < static_cast<int>(m_scenarios.size())
               ? &m_scenarios[static_cast<size_t>(row)]
               : nullptr;
}

void ScenarioDialog::ShowChosen() {
    const Scenario* scenario = Chosen();
    if (scenario == nullptr) {
        m_description->clear();
        return;
    }
    const auto escaped = [](const std::string& text) {
        return QString::fromStdString(text).toHtmlEscaped();
    };
    // Both values go into one arg call, which fills the places in a single pass; with chained
    // calls a "%2" inside a title would be replaced by the paragraph. Text from the scenario is
    // escaped because setHtml would read it as markup.
    QString html = QStringLiteral("<h3>%1</h3><p>%2</p>")
                       .arg(escaped(scenario->title), escaped(scenario->text));
    if (!scenario->targets.empty()) {
        html += QStringLiteral("<p><b>%1</b></p><ul>").arg(tr("What it shows when settled"));
        for (const std::string& line : TargetsInWords(scenario->targets)) {
            html += QStringLiteral("<li>%1</li>").arg(escaped(line));
        }
        html += QStringLiteral("</ul>");
    }
    if (!scenario->settings.empty()) {
        html += QStringLiteral("<p><b>%1</b></p><ul>").arg(tr("Changed from the built-in patient"));
        for (const ScenarioSetting& setting : scenario->settings) {
            html +=
                QStringLiteral("<li>%1</li>").arg(ScenarioSettingInWords(setting).toHtmlEscaped());
        }
        html += QStringLiteral("</ul>");
    }
    m_description->setHtml(html);
}
