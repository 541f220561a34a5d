/*
 * Builds and runs the settings form of a graph: a foldable body with the curve list, six number
 * fields and the buttons. The fields are written from m_values, which Attach, SetAxes and
 * SetValues fill with numbers in display units, while the plot keeps its ranges in model units.
 * The form never writes a range into the plot directly: it emits RemapRequested with a function
 * that makes the change, and whoever receives the signal runs it. Attach has to come first, since
 * Refresh and the heart beat steps do nothing without a plot.
 */
#include "CInputView.h"

#include "graph/CGraphListCtrl.h"
#include "plot/FieldNumber.h"
#include "plot/GraphPlot.h"
#include "plot/NumberText.h"
#include "plot/PlotQuantity.h"
#include "run/CQuorvanThread.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Both the top of the spin box and the limit in OnHeartBeats. They have to agree: with a higher
// limit in the handler, a step up at 50 would stretch the axis to 51 beats while the box still
// showed 50.
constexpr int kMostBeats = 50;
constexpr int kFieldLength = 31;

} // namespace

// Only the inner line edit is read-only, so the number cannot be typed but the arrows still step
// it.
HeartBeatSpin::HeartBeatSpin(QWidget* parent) : QSpinBox(parent) {
    lineEdit()->setReadOnly(true);
    setAlignment(Qt::AlignRight);
}

// Emits before the base class moves the value, so the receiver gets the old position: a step up
// from 3 arrives as (3, 1), and the box shows 4 afterwards.
void HeartBeatSpin::stepBy(int steps) {
    emit Stepping(value(), steps);
    QSpinBox::stepBy(steps);
}

// Keeps both arrows live at the ends of the range, where the base class would switch one off. A
// press at 1 or 50 thus still reaches stepBy and emits Stepping, although the number stays.
QAbstractSpinBox::StepEnabled HeartBeatSpin::stepEnabled() const {
    return isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
}

CInputView::CInputView(QWidget* parent)
    : QWidget(parent), m_pList(new CGraphListCtrl), m_pSpin(new HeartBeatSpin),
      m_pRefresh(new QPushButton(QStringLiteral("Refresh Setting"))),
      m_pClear(new QPushButton(QStringLiteral("Clear Screen"))),
      m_pFit(new QPushButton(QStringLiteral("Fit"))), m_pCollapse(new QToolButton),
      m_pBody(new QWidget) {
    m_pCollapse->setText(QStringLiteral("Curves and Axes"));
    m_pCollapse->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pCollapse->setAutoRaise(true);
    m_pCollapse->setCheckable(true);
    m_pCollapse->setChecked(true);
    m_pCollapse->setArrowType(Qt::DownArrow);
    m_pCollapse->setToolTip(QStringLiteral("Show or hide the curve list and the axis ranges"));
    connect(m_pCollapse, &QToolButton::toggled, this, [this](bool shown) { SetCollapsed(!shown); });

    // Laid out by the font, in three columns that a window of 640 pixels holds whole at the
    // usual font: the curve list gives way first.
    const QFontMetrics metrics(font());
    const int fieldWidth = metrics.horizontalAdvance(QStringLiteral("-0.000000")) + 12;
    auto* axes = new QGroupBox(QStringLiteral("Axes"));
    auto* grid = new QGridLayout(axes);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    const QString headings[] = {QStringLiteral("Minimum"), QStringLiteral("Maximum"),
                                QStringLiteral("Values")};
    for (int column = 0; column < 3; ++column) {
        auto* heading = new QLabel(headings[column]);
        heading->setAlignment(Qt::AlignCenter);
        grid->addWidget(heading, 0, column + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("x")), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("y")), 2, 0);
    // Row and column of each field, in the order they are exchanged.
    constexpr std::array<std::pair<int, int>, FieldCount> places{
        {{1, 3}, {2, 3}, {1, 2}, {1, 1}, {2, 2}, {2, 1}}};
    // The index is shared by places, m_edits and m_values, so the list above must keep the order
    // of the field constants. Field 2, for example, takes {1, 2}: the x row under "Maximum", as
    // column 0 holds the row letters.
    for (int field = 0; field < FieldCount; ++field) {
        auto* edit = new QLineEdit;
        edit->setMaxLength(kFieldLength);
        edit->setFixedWidth(fieldWidth);
        const bool pointer = field == PointerX || field == PointerY;
        edit->setReadOnly(pointer);
        if (!pointer) {
            // Enter in a range applies the ranges, as "Refresh Setting" does.
            connect(edit, &QLineEdit::returnPressed, this, &CInputView::OnRefresh);
        }
        const auto [row, column] = places[static_cast<size_t>(field)];
        grid->addWidget(edit, row, column);
        m_edits[static_cast<size_t>(field)] = edit;
    }

    auto* beats = new QLabel(QStringLiteral("HeartBeats :"));
    beats->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* buttons = new QGridLayout;
    buttons->setSpacing(4);
    buttons->addWidget(beats, 0, 0);
    buttons->addWidget(m_pSpin, 0, 1);
    buttons->addWidget(m_pRefresh, 1, 0, 1, 2);
    buttons->addWidget(m_pClear, 2, 0);
    buttons->addWidget(m_pFit, 2, 1);
    buttons->setRowStretch(3, 1);

    m_pList->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('x')) * 20, metrics.height() * 5);
    m_pList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* body = new QHBoxLayout(m_pBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_pList, 1);
    body->addWidget(axes, 0);
    body->addLayout(buttons, 0);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(6, 2, 6, 6);
    form->setSpacing(2);
    form->addWidget(m_pCollapse, 0, Qt::AlignLeft);
    form->addWidget(m_pBody, 1);

    m_pSpin->setValue(1);
    m_pSpin->setRange(1, kMostBeats);
    connect(m_pSpin, &HeartBeatSpin::Stepping, this, &CInputView::OnHeartBeats);
    connect(m_pRefresh, &QPushButton::clicked, this, &CInputView::OnRefresh);
    connect(m_pClear, &QPushButton::clicked, this, &CInputView::OnClear);
    connect(m_pFit, &QPushButton::clicked, this, &CInputView::FitRequested);
    m_pFit->setToolTip(QStringLiteral("Fit the axes to the curves of the last sweep"));
    // Default buttons of no dialog: Enter in a field is the field's.
    for (QPushButton* button : {m_pRefresh, m_pClear, m_pFit}) {
        button->setAutoDefault(false);
    }
    WriteFields();
}

// The height with the body hidden: the button plus the form's margins of 2 and 6, so a button 22
// pixels high gives 30. The layout's spacing is left out because a hidden body takes none.
int CInputView::FoldedHeight() const {
    const QMargins margins = layout()->contentsMargins();
    return m_pCollapse->sizeHint().height() + margins.top() + margins.bottom();
}

void CInputView::SetCollapsed(bool collapsed) {
    if (collapsed == m_bCollapsed) {
        return;
    }
    m_bCollapsed = collapsed;
    m_pBody->setVisible(!collapsed);
    {
        // The button follows when the call comes from code rather than from a click. Blocked, it
        // does not send toggled, which would call this method again.
        const QSignalBlocker quiet(m_pCollapse);
        m_pCollapse->setChecked(!collapsed);
    }
    m_pCollapse->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    updateGeometry();
    emit CollapsedChanged(collapsed);
}

// Keeps a pointer to the plot, which must therefore outlive the form's use of it. The two factors
// are stored because OnRefresh divides by them to get back to model units.
void CInputView::Attach(GraphPlot& plot, CQuorvanThread* thread) {
    m_pThread = thread;
    m_pPlot = &plot;
    if (plot.xType != plot_type::Time) {
        m_pSpin->setEnabled(false);
    }
    m_xFactor = DisplayFactor(plot.xType);
    m_yFactor = DisplayFactor(plot.yType);
    m_values[XMinimum] = plot.xMin * m_xFactor;
    m_values[XMaximum] = plot.xMax * m_xFactor;
    m_values[YMinimum] = plot.yMin * m_yFactor;
    m_values[YMaximum] = plot.yMax * m_yFactor;
    m_pList->Fill(plot);
    WriteFields();
}

void CInputView::SetValues(double x, double y) {
    m_values[PointerX] = x;
    m_values[PointerY] = y;
    WriteFields();
}

// Takes display units, so no factor is applied, and leaves the plot untouched: the fields only
// follow ranges set elsewhere.
void CInputView::SetAxes(double xMin, double xMax, double yMin, double yMax) {
    m_values[XMinimum] = xMin;
    m_values[XMaximum] = xMax;
    m_values[YMinimum] = yMin;
    m_values[YMaximum] = yMax;
    WriteFields();
}

void CInputView::WriteFields() {
    for (size_t field = 0; field < FieldCount; ++field) {
        // A zero written as "-0" could not be read back.
        const double value = m_values[field] == 0 ? 0.0 : m_values[field];
        QLineEdit* edit = m_edits[field];
        edit->setText(QString::fromStdString(FormatGeneral(value)));
        // From its first character: a field narrower than its number shows how it starts.
        if (!edit->hasFocus()) {
            edit->setCursorPosition(0);
        }
    }
}

// Stops at the first field that does not parse, warns and puts the focus there. The caller's array
// may then be partly filled, so it must be used only after true.
bool CInputView::ReadFields(std::array<double, FieldCount>& values) {
    for (size_t field = 0; field < FieldCount; ++field) {
        // Needs a name of its own: the string_view below points into these bytes and does not keep
        // them alive.
        const QByteArray text = m_edits[field]->text().left(kFieldLength).toLatin1();
        const std::optional<double> value =
            ParseNumber(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        if (!value) {
            QMessageBox::warning(this, QStringLiteral("Quorvan"),
                                 QStringLiteral("Please enter a number."));
            m_edits[field]->setFocus(Qt::OtherFocusReason);
            return false;
        }
        values[field] = *value;
    }
    return true;
}

void CInputView::OnRefresh() {
    if (m_pPlot == nullptr) {
        return;
    }
    std::array<double, FieldCount> values{};
    if (!ReadFields(values)) {
        return;
    }
    // Replaced only once all six fields have parsed, so a bad entry leaves both the stored values
    // and the plot as they were.
    m_values = values;
    emit RangesSet();
    // Back to model units: with a factor of 100, a typed 250 becomes 2.5.
    emit RemapRequested([this](GraphPlot& plot) {
        plot.xMin = m_values[XMinimum] / m_xFactor;
        plot.xMax = m_values[XMaximum] / m_xFactor;
        plot.yMin = m_values[YMinimum] / m_yFactor;
        plot.yMax = m_values[YMaximum] / m_yFactor;
    });
}

void CInputView::OnClear() {
    // An empty change still asks for a remap, which starts the curves afresh. RangesSet is not
    // sent, as the ranges stay the same.
    emit RemapRequested([](GraphPlot&) {});
}

void CInputView::OnHeartBeats(int position, int change) {
    if (m_pPlot == nullptr || m_pPlot->xType != plot_type::Time) {
        return;
    }
    const double period = m_pThread != nullptr ? m_pThread->CyclePeriod() : 0;
    emit RangesSet();
    // The function captures locals by reference and fills m_values for the WriteFields below, so
    // it must run before emit returns; a queued connection would break both. With a period of 0.8,
    // a step up from 3 sets xMax to 3.2. At either end xMax stays, but xMin still goes back to 0.
    emit RemapRequested([&](GraphPlot& plot) {
        if (change > 0 && position < kMostBeats) {
            plot.xMax = (position + 1) * period;
        } else if (change <= 0 && position > 1) {
            plot.xMax = (position - 1) * period;
        }
        plot.xMin = 0;
        m_values[XMinimum] = plot.xMin;
        m_values[XMaximum] = plot.xMax;
    });
    WriteFields();
}
