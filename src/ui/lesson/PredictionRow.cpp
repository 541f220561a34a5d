/*
 * Builds a row of widgets for one quantity: its words, a group of radio buttons and a result line
 * that stays hidden until there is something to show. The student's prediction is held nowhere but
 * in the button group, so reading it, setting it and judging it all go through the checked button.
 * Showing a result locks the buttons and compares the prediction with the measured change;
 * clearing it unlocks them for another try. The unit looked up at construction is reused when the
 * measured values are written out.
 */
#include "PredictionRow.h"

#include "study/ScenarioWords.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The choices in the order they show, with the id the group gives each.
constexpr LessonDirection kChoices[] = {LessonDirection::Up, LessonDirection::Down,
                                        LessonDirection::Unchanged};

// The enum value doubles as the button's id, and Prediction casts it back. It must not be
// negative, since a negative id is read there as nothing checked.
int IdOf(LessonDirection direction) {
    return static_cast<int>(direction);
}

} // namespace

QString QuantityText(double value, const std::string& unit) {
    const double size = std::fabs(value);
    // The magnitude decides, so negative values get the same precision: 120.4 gives "120", -12.34
    // gives "-12.3" and 4.934 gives "4.93".
    const int decimals = size >= 100 ? 0 : size >= 10 ? 1 : 2;
    QString text = QString::number(value, 'f', decimals);
    if (!unit.empty()) {
        // "72/min", but "58.3 %" and "15.0 mmHg".
        text +=
            (unit.front() == '/' ? QString() : QStringLiteral(" ")) + QString::fromStdString(unit);
    }
    return text;
}

PredictionRow::PredictionRow(const std::string& quantity, QWidget* parent)
    : QWidget(parent), m_quantity(quantity) {
    setObjectName(QStringLiteral("prediction"));
    const QuantityWords words = WordsOfQuantity(quantity);
    m_unit = words.unit;
    QString name = QString::fromStdString(words.name);
    if (!words.unit.empty()) {
        name += QStringLiteral(" [%1]").arg(QString::fromStdString(words.unit));
    }
    m_pWords = new QLabel(name, this);
    m_pWords->setTextFormat(Qt::PlainText);
    m_pWords->setWordWrap(true);
    m_pWords->setToolTip(QString::fromStdString(quantity));

    // The choices side by side in a box of their own: the arrow keys move between them and
    // Tab leaves them for the next quantity.
    auto* choices = new QWidget(this);
    auto* row = new QHBoxLayout(choices);
    row->setContentsMargins(0, 0, 0, 0);
    m_pGroup = new QButtonGroup(this);
    m_pGroup->setExclusive(true);
    for (const LessonDirection direction : kChoices) {
        auto* choice = new QRadioButton(
            QString::fromUtf8(DirectionWord(direction).data(),
                              static_cast<qsizetype>(DirectionWord(direction).size())),
            choices);
        // A screen reader landing on a button hears which quantity it belongs to, not just the
        // bare direction.
        choice->setAccessibleName(name + QStringLiteral(": ") + choice->text());
        m_pGroup->addButton(choice, IdOf(direction));
        row->addWidget(choice);
    }
    row->addStretch(1);
    // Moving the choice toggles one button off and another on; passing on only the latter gives
    // one signal per change. Clearing the prediction therefore emits nothing, while a new choice
    // set from code does emit.
    connect(m_pGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) {
            emit PredictionChanged();
        }
    });

    m_pResult = new QLabel(this);
    m_pResult->setObjectName(QStringLiteral("predictionResult"));
    m_pResult->setTextFormat(Qt::PlainText);
    m_pResult->setWordWrap(true);
    m_pResult->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(1);
    layout->addWidget(m_pWords);
    layout->addWidget(choices);
    layout->addWidget(m_pResult);
}

QRadioButton* PredictionRow::Choice(LessonDirection direction) const {
    return qobject_cast<QRadioButton*>(m_pGroup->button(IdOf(direction)));
}

std::optional<LessonDirection> PredictionRow::Prediction() const {
    const int id = m_pGroup->checkedId();
    if (id < 0) {
        return std::nullopt;
    }
    return static_cast<LessonDirection>(id);
}

void PredictionRow::SetPrediction(std::optional<LessonDirection> direction) {
    if (!direction) {
        // An exclusive group keeps one checked: it lets go only while not exclusive.
        m_pGroup->setExclusive(false);
        for (QAbstractButton* button : m_pGroup->buttons()) {
            button->setChecked(false);
        }
        m_pGroup->setExclusive(true);
        return;
    }
    Choice(*direction)->setChecked(true);
}

// Judges whatever is checked at the time of the call, so a stored prediction has to be set first.
// m_right stays empty both when a value is missing and when nothing was predicted.
void PredictionRow::ShowResult(std::optional<double> before, std::optional<double> after) {
    m_bResult = true;
    for (QAbstractButton* button : m_pGroup->buttons()) {
        button->setEnabled(false);
    }
    QPalette palette = m_pResult->palette();
    if (!before || !after) {
        m_right.reset();
        m_pResult->setText(tr("could not be measured"));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    } else {
        // The direction comes from the unrounded values, so 58.31 and 58.34 are compared as they
        // are although both print as 58.3.
        const LessonDirection moved = DirectionOfChange(m_quantity, *before, *after);
        const std::optional<LessonDirection> predicted = Prediction();
        // One arg call fills all three places in a single pass, so a percent sign in a unit is not
        // taken for a placeholder.
        QString text =
            QStringLiteral("%1 -> %2: %3")
                .arg(QuantityText(*before, m_unit), QuantityText(*after, m_unit),
                     QString::fromUtf8(DirectionWord(moved).data(),
                                       static_cast<qsizetype>(DirectionWord(moved).size())));
        if (predicted) {
            m_right = *predicted == moved;
            // Said in words too, not by colour alone.
            text += *m_right ? tr("  \u2713 right") : tr("  \u2717 wrong");
            palette.setColor(QPalette::WindowText,
                             *m_right ? QColor(0x1b, 0x7a, 0x2e) : QColor(0xb0, 0x20, 0x20));
        } else {
            m_right.reset();
            text += tr("  (no prediction)");
        }
        m_pResult->setText(text);
    }
    m_pResult->setPalette(palette);
    m_pResult->show();
}

// The checked choice survives; only the verdict and the lock go.
void PredictionRow::ClearResult() {
    m_bResult = false;
    m_right.reset();
    m_pResult->hide();
    m_pResult->clear();
    for (QAbstractButton* button : m_pGroup->buttons()) {
        button->setEnabled(true);
    }
}
