#include "CInputView.h"

#include "graph/CGraphListCtrl.h"
#include "graph/DialogUnits.h"
#include "plot/FieldNumber.h"
#include "plot/GraphPlot.h"
#include "plot/NumberText.h"
#include "plot/PlotQuantity.h"
#include "run/CQuorvanThread.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int kMostBeats = 50;
constexpr int kFieldLength = 31;
// The dialog units the right-hand column may move left, into the gap beside the "Values"
// box, and the pixels it keeps from the form's right edge.
constexpr int kRightColumnGive = 6;
constexpr int kRightMargin = 4;

double Factor(uint32_t type) {
    PlotQuantity quantity{};
    GetPlotQuantity(type, quantity);
    return quantity.factor;
}

} // namespace

HeartBeatSpin::HeartBeatSpin(QWidget* parent) : QSpinBox(parent) {
    lineEdit()->setReadOnly(true);
    setAlignment(Qt::AlignRight);
}

void HeartBeatSpin::stepBy(int steps) {
    emit Stepping(value(), steps);
    QSpinBox::stepBy(steps);
}

QAbstractSpinBox::StepEnabled HeartBeatSpin::stepEnabled() const {
    return isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
}

CInputView::CInputView(QWidget* parent)
    : QWidget(parent), m_pList(new CGraphListCtrl(this)), m_pSpin(new HeartBeatSpin(this)),
      m_pRefresh(new QPushButton(QStringLiteral("Refresh Setting"), this)),
      m_pClear(new QPushButton(QStringLiteral("Clear Screen"), this)),
      m_pFit(new QPushButton(QStringLiteral("Fit"), this)),
      m_pBeatsLabel(new QLabel(QStringLiteral("HeartBeats :"), this)) {
    const DialogUnits du(font());
    const auto group = [&](const QString& title, QRect rect) {
        auto* box = new QGroupBox(title, this);
        box->setGeometry(rect);
        box->lower();
    };
    const auto label = [&](const QString& text, QRect rect, Qt::Alignment alignment) {
        auto* l = new QLabel(text, this);
        l->setGeometry(rect);
        l->setAlignment(alignment | Qt::AlignVCenter);
    };
    // From the top edge, so that its title clears those of the three boxes inside it,
    // which a Qt group box draws in a band of a whole line.
    group(QStringLiteral("Axes"), du.Rect(208, 0, 154, 67));
    group(QStringLiteral("Minimum"), du.Rect(225, 12, 40, 50));
    group(QStringLiteral("Maximum"), du.Rect(270, 12, 40, 50));
    group(QStringLiteral("Values"), du.Rect(314, 12, 43, 50));
    label(QStringLiteral("x"), du.Rect(214, 27, 8, 8), Qt::AlignLeft);
    label(QStringLiteral("y"), du.Rect(214, 44, 8, 8), Qt::AlignLeft);
    m_pBeatsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const QRect editRects[FieldCount] = {du.Rect(321, 25, 30, 14), du.Rect(321, 41, 30, 14),
                                         du.Rect(275, 25, 30, 14), du.Rect(230, 25, 30, 14),
                                         du.Rect(275, 42, 30, 14), du.Rect(230, 42, 30, 14)};
    for (int field = 0; field < FieldCount; ++field) {
        auto* edit = new QLineEdit(this);
        edit->setGeometry(editRects[field]);
        edit->setMaxLength(kFieldLength);
        edit->setReadOnly(field == PointerX || field == PointerY);
        m_edits[static_cast<size_t>(field)] = edit;
    }
    // The spin and the field that shows its position, as one control.
    PlaceRightColumn();
    m_pList->setGeometry(10, 10, 290, 100);

    m_pSpin->setValue(1);
    m_pSpin->setRange(1, kMostBeats);
    connect(m_pSpin, &HeartBeatSpin::Stepping, this, &CInputView::OnHeartBeats);
    connect(m_pRefresh, &QPushButton::clicked, this, &CInputView::OnRefresh);
    connect(m_pClear, &QPushButton::clicked, this, &CInputView::OnClear);
    connect(m_pFit, &QPushButton::clicked, this, &CInputView::FitRequested);
    m_pFit->setToolTip(QStringLiteral("Fit the axes to the curves of the last sweep"));
    // Narrower than this the form scrolls instead of hiding its buttons; a graph window of
    // the default width has room for it at the usual font.
    setMinimumSize(du.X(458 - kRightColumnGive) + kRightMargin, du.Y(74));
    WriteFields();
}

void CInputView::Attach(GraphPlot& plot, CQuorvanThread* thread) {
    m_pThread = thread;
    m_pPlot = &plot;
    if (plot.xType != plot_type::Time) {
        m_pSpin->setEnabled(false);
    }
    m_xFactor = Factor(plot.xType);
    m_yFactor = Factor(plot.yType);
    m_values[XMinimum] = plot.xMin * m_xFactor;
    m_values[XMaximum] = plot.xMax * m_xFactor;
    m_values[YMinimum] = plot.yMin * m_yFactor;
    m_values[YMaximum] = plot.yMax * m_yFactor;
    m_pList->Fill(plot);
    WriteFields();
}

void CInputView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceRightColumn();
}

void CInputView::PlaceRightColumn() {
    // Laid out in dialog units of the font, the right-hand controls can reach past the
    // frame's width: where the form is narrower than they need, the column moves left
    // into the gap beside the "Values" box, then narrows to end inside the form.
    const DialogUnits du(font());
    const int right = width() - kRightMargin;
    const int shift = std::clamp(du.X(458) - right, 0, du.X(kRightColumnGive));
    const auto fit = [right, shift](QWidget* control, QRect rect) {
        rect.translate(-shift, 0);
        rect.setRight(std::min(rect.right(), right));
        control->setGeometry(rect);
    };
    fit(m_pBeatsLabel, du.Rect(368, 14, 45, 14));
    fit(m_pSpin, du.Rect(414, 14, 41, 14));
    fit(m_pRefresh, du.Rect(368, 32, 90, 14));
    // "Fit" shares the row of "Clear Screen".
    fit(m_pClear, du.Rect(368, 49, 60, 14));
    fit(m_pFit, du.Rect(430, 49, 28, 14));
}

void CInputView::SetValues(double x, double y) {
    m_values[PointerX] = x;
    m_values[PointerY] = y;
    WriteFields();
}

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

bool CInputView::ReadFields(std::array<double, FieldCount>& values) {
    for (size_t field = 0; field < FieldCount; ++field) {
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
    m_values = values;
    emit RemapRequested([this](GraphPlot& plot) {
        plot.xMin = m_values[XMinimum] / m_xFactor;
        plot.xMax = m_values[XMaximum] / m_xFactor;
        plot.yMin = m_values[YMinimum] / m_yFactor;
        plot.yMax = m_values[YMaximum] / m_yFactor;
    });
}

void CInputView::OnClear() {
    emit RemapRequested([](GraphPlot&) {});
}

void CInputView::OnHeartBeats(int position, int change) {
    if (m_pPlot == nullptr || m_pPlot->xType != plot_type::Time) {
        return;
    }
    const double period = m_pThread != nullptr ? m_pThread->CyclePeriod() : 0;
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
