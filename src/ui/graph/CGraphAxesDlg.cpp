/*
 * Lets the user pick the two quantities of a graph from drop-downs that hold the whole catalogue,
 * starting at time across and P up. Each entry stores its catalogue code beside its label, and
 * XType and YType read that code back, so neither sorting nor label text affects the result.
 */
#include "CGraphAxesDlg.h"

#include "graph/DialogUnits.h"
#include "plot/PlotQuantity.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Every type of the catalogue, sorted by label, each entry carrying its code.
QComboBox* TypeCombo(QWidget* parent, uint32_t selected) {
    auto* combo = new QComboBox(parent);
    PlotQuantity quantity{};
    for (uint32_t type = 0; GetPlotQuantity(type, quantity); ++type) {
        combo->addItem(QString::fromLatin1(quantity.label), type);
    }
    // Sorting moves the entries, so the start entry is looked up by code only afterwards; an index
    // taken before the sort could point at another quantity. A code that is not in the catalogue
    // gives -1, which leaves nothing selected.
    combo->model()->sort(0);
    combo->setCurrentIndex(combo->findData(selected));
    return combo;
}

} // namespace

CGraphAxesDlg::CGraphAxesDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Graph Axes"));
    const DialogUnits du(font());
    m_pXCombo = TypeCombo(this, plot_type::Time);
    m_pYCombo = TypeCombo(this, plot_type::P);
    auto* xLabel = new QLabel(QStringLiteral("Axe ... x"), this);
    auto* yLabel = new QLabel(QStringLiteral("Axe ... y"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    xLabel->setGeometry(du.Rect(7, 7, 80, 10));
    yLabel->setGeometry(du.Rect(95, 7, 80, 10));
    m_pXCombo->setGeometry(du.Rect(7, 25, 80, 14));
    m_pYCombo->setGeometry(du.Rect(95, 25, 80, 14));
    ok->setGeometry(du.Rect(22, 45, 50, 14));
    cancel->setGeometry(du.Rect(109, 45, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(du.X(182), du.Y(70));
}

uint32_t CGraphAxesDlg::XType() const {
    return m_pXCombo->currentData().toUInt();
}

uint32_t CGraphAxesDlg::YType() const {
    return m_pYCombo->currentData().toUInt();
}
