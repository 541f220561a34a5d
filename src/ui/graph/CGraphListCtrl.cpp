/*
 * Keeps the rows of an editable list and the curves of one plot in step. Fill stores the plot and
 * builds the columns and rows; from then on edits, deletions and colour choices go straight into
 * the plot's curve vector. No row holds a pointer to its curve: RowPair turns the cell texts back
 * into two indices and FindCurve searches the vector for them, so texts and indices have to change
 * together. Adding, moving or removing a curve is done under LockPlot.
 */
#include "CGraphListCtrl.h"

#include "common/ColorRef.h"
#include "graph/CColorGridPopup.h"
#include "graph/PlotLock.h"
#include "model/Topology.h"
#include "plot/CurveColor.h"
#include "plot/GraphPlot.h"
#include "plot/PlotQuantity.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QMetaObject>

#include <algorithm>

namespace {

constexpr int kSwatchUnit = 16;
constexpr uint32_t kEmptyRowColor = 0xFFFFFF;
// Stands in a cell with no choice yet. It must differ from the real names, because NameToIndex has
// to give -1 for it.
const QString kNoName = QStringLiteral("...");

// NameToIndex looks these texts up in CompartmentNames, so each must match an entry there exactly;
// one that did not would read as no choice.
const QStringList& ChamberNames() {
    static const QStringList names = {
        QStringLiteral("Right Atrium"), QStringLiteral("Right Ventricle"),
        QStringLiteral("Left Atrium"), QStringLiteral("Left Ventricle")};
    return names;
}

template <size_t N>
QStringList ToList(const std::array<const char*, N>& names) {
    QStringList list;
    for (const char* name : names) {
        list << QString::fromLatin1(name);
    }
    return list;
}

template <size_t N>
int32_t IndexIn(const std::array<const char*, N>& names, const QString& text) {
    for (size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(names[i])) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

QString Label(uint32_t type) {
    PlotQuantity quantity{};
    GetPlotQuantity(type, quantity);
    return QString::fromLatin1(quantity.label);
}

} // namespace

CGraphListCtrl::CGraphListCtrl(QWidget* parent) : CTreeListCtrl(parent) {
    // The image size sets only the size of the swatch cell.
    QPixmap blank(kSwatchUnit, kSwatchUnit);
    blank.fill(Qt::white);
    m_images.push_back(blank);
    SetIndent(kSwatchUnit, kSwatchUnit);
    SetImageList(&m_images);
}

CGraphListCtrl::~CGraphListCtrl() {
    // A picker still open must not call OnColorAccept on a list that is already being destroyed,
    // so its connections to this list are cut first.
    if (m_pPopup) {
        m_pPopup->disconnect(this);
    }
}

QStringList CGraphListCtrl::NamesFor(uint32_t type) {
    switch (type) {
    case plot_type::Time:
        return {};
    case plot_type::P:
    case plot_type::V:
        return ToList(CompartmentNames);
    case plot_type::F:
        return ToList(ConnectionNames);
    default:
        return type < plot_type::Count ? ChamberNames() : QStringList();
    }
}

int32_t CGraphListCtrl::NameToIndex(uint32_t type, const QString& text) {
    if (type == plot_type::Time) {
        return -1;
    }
    // The index is a position in the full compartment table even for a type that offers just the
    // four chambers, so an index names the same compartment for those types as for P and V.
    return type == plot_type::F ? IndexIn(ConnectionNames, text) : IndexIn(CompartmentNames, text);
}

QString CGraphListCtrl::IndexToName(uint32_t type, int32_t index) {
    if (type == plot_type::Time || type >= plot_type::Count || index < 0) {
        return {};
    }
    if (type == plot_type::F) {
        return index < kConnectionCount ? QString::fromLatin1(ConnectionNames[index]) : QString();
    }
    return index < kCompartmentCount ? QString::fromLatin1(CompartmentNames[index]) : QString();
}

QString CGraphListCtrl::CurveName(uint32_t xType, uint32_t yType, int32_t xIndex, int32_t yIndex) {
    const QString y = IndexToName(yType, yIndex);
    if (xType == plot_type::Time) {
        return y;
    }
    const QString x = IndexToName(xType, xIndex);
    return x == y ? y : x + QStringLiteral(" / ") + y;
}

bool CGraphListCtrl::IsTimePlot() const {
    return m_pPlot->xType == plot_type::Time;
}

uint32_t CGraphListCtrl::ColumnType(int column) const {
    if (IsTimePlot()) {
        return m_pPlot->yType;
    }
    return column == 0 ? m_pPlot->xType : m_pPlot->yType;
}

void CGraphListCtrl::Fill(GraphPlot& plot) {
    // IsTimePlot, ColumnType and AppendRow read m_pPlot, so it is set first; the list keeps this
    // address, and the plot has to outlive its use here. The columns come before the rows because
    // AppendRow fills as many cells as there are columns.
    m_pPlot = &plot;
    SetGridLines(true);
    if (IsTimePlot()) {
        InsertColumn(0, Label(plot.yType), Qt::AlignLeft, 272);
    } else {
        InsertColumn(0, Label(plot.xType), Qt::AlignLeft, 152);
        InsertColumn(1, Label(plot.yType), Qt::AlignLeft, 120);
    }
    // A window opened with its curves lists them first.
    for (const GraphCurve& curve : plot.curves) {
        AppendRow(&curve);
    }
    AppendEmptyRow();
}

void CGraphListCtrl::AppendEmptyRow() {
    AppendRow(nullptr);
}

void CGraphListCtrl::AppendRow(const GraphCurve* curve) {
    // Codes count up from 1 and are not reused, so the one kept for the colour picker cannot come
    // to mean another row after deletions.
    auto item = std::make_unique<CTreeListItem>(QString(), m_nNextCode++);
    item->SetSwatchColor(curve != nullptr ? CurveColor(*curve) : kEmptyRowColor);
    for (int column = 0; column < GetColumnCount(); ++column) {
        const uint32_t type = ColumnType(column);
        if (type == plot_type::Time) {
            item->SetCellKind(column, CELL_READONLY);
            continue;
        }
        QString name = kNoName;
        if (curve != nullptr) {
            const bool xColumn = !IsTimePlot() && column == 0;
            name = IndexToName(type, xColumn ? curve->xIndex : curve->yIndex);
        }
        item->SetText(column, name);
        item->SetCellKind(column, CELL_CHOICE);
        item->SetChoices(column, NamesFor(type));
    }
    InsertRoot(std::move(item));
}

int CGraphListCtrl::GetItemImage(const CTreeListNode& /*node*/) const {
    return -2;
}

CGraphListCtrl::IndexPair CGraphListCtrl::RowPair(const CTreeListNode& node) const {
    const CTreeListItem& item = node.GetItem();
    if (IsTimePlot()) {
        // The x half is a fixed 0, not -1: the pair then counts as complete once the y name is
        // chosen, and curves added to a time plot here carry xIndex 0.
        return {0, NameToIndex(m_pPlot->yType, item.GetText(0))};
    }
    return {NameToIndex(m_pPlot->xType, item.GetText(0)),
            NameToIndex(m_pPlot->yType, item.GetText(1))};
}

int CGraphListCtrl::FindCurve(const IndexPair& pair) const {
    const std::vector<GraphCurve>& curves = m_pPlot->curves;
    for (size_t i = 0; i < curves.size(); ++i) {
        if (curves[i].xIndex == pair.first && curves[i].yIndex == pair.second) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CGraphListCtrl::ShowDuplicate() {
    // Queued: the edit ends inside a change of the keyboard focus, which a modal box in the
    // middle of it would disturb.
    QPointer<CGraphListCtrl> owner(this);
    QMetaObject::invokeMethod(
        this,
        [owner] {
            if (owner) {
                QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Error"),
                                QStringLiteral("The graph already exists in the list"),
                                QMessageBox::Ok, owner);
                box.exec();
            }
        },
        Qt::QueuedConnection);
}

void CGraphListCtrl::OnEndEdit(CTreeListNode& node, const TreeListEditResult& result) {
    if (!m_pPlot || !result.text) {
        return;
    }
    const QString& text = *result.text;
    // Read from the cells before the base class stores the new text; afterwards the old pair, and
    // with it the curve to change, could not be found. In a phase plot row (2, 5), choosing index
    // 3 in column 0 gives old (2, 5) and now (3, 5).
    const IndexPair old = RowPair(node);
    IndexPair now = old;
    if (IsTimePlot()) {
        now.second = NameToIndex(m_pPlot->yType, text);
    } else if (result.column == 0) {
        now.first = NameToIndex(m_pPlot->xType, text);
    } else {
        now.second = NameToIndex(m_pPlot->yType, text);
    }
    const bool rowIsCurve = old.first != -1 && old.second != -1;
    if (now.first == -1 || now.second == -1) {
        // A half-filled row keeps what was typed; a curve's row keeps naming its curve, or
        // the curve could no longer be found to change, recolour or delete.
        if (!rowIsCurve) {
            CTreeListCtrl::OnEndEdit(node, result);
        }
        return;
    }
    if (FindCurve(now) != -1) {
        ShowDuplicate();
        return;
    }
    if (!rowIsCurve) {
        GraphCurve curve;
        curve.xIndex = now.first;
        curve.yIndex = now.second;
        // The colour follows from the number of curves before the addition: the first gets
        // DefaultCurveColor(0), the third DefaultCurveColor(2).
        curve.color = DefaultCurveColor(static_cast<int>(m_pPlot->curves.size()));
        {
            const auto lock = LockPlot(*m_pPlot);
            m_pPlot->curves.push_back(curve);
        }
        node.GetItem().SetSwatchColor(curve.color);
        CTreeListCtrl::OnEndEdit(node, result);
        // The row just used has become a curve's row, so a new empty one has to follow it for the
        // next addition.
        AppendEmptyRow();
        return;
    }
    const int position = FindCurve(old);
    if (position == -1) {
        return;
    }
    {
        const auto lock = LockPlot(*m_pPlot);
        GraphCurve& curve = m_pPlot->curves[static_cast<size_t>(position)];
        curve.xIndex = now.first;
        curve.yIndex = now.second;
    }
    CTreeListCtrl::OnEndEdit(node, result);
}

// Does more than answer: it erases the row's curve from the plot, and true then lets the row
// itself go. The empty row and a half-filled one have no complete pair, so they return false and
// stay.
bool CGraphListCtrl::CanDeleteByKey(CTreeListNode& node, int /*row*/) {
    if (!m_pPlot) {
        return false;
    }
    const IndexPair pair = RowPair(node);
    if (pair.first == -1 || pair.second == -1) {
        return false;
    }
    const int position = FindCurve(pair);
    if (position == -1) {
        return false;
    }
    {
        const auto lock = LockPlot(*m_pPlot);
        m_pPlot->curves.erase(m_pPlot->curves.begin() + position);
    }
    if (m_nColorCurve == position) {
        m_nColorCurve = -1;
    }
    return true;
}

bool CGraphListCtrl::OnCellClick(Qt::KeyboardModifiers modifiers, const QPoint& point,
                                 const TreeListHit& hit) {
    const CTreeListNode* node = GetNodeAt(hit.row);
    if (node != nullptr && hit.column == 0) {
        // The swatch spans one indent unit, starting at the row's own indent. With a unit of 16, a
        // cell starting at 0 and level 0, x from 0 to 15 is the swatch and 16 already goes to the
        // base class.
        const int left =
            visualRect(model()->index(hit.row, 0)).left() + node->GetLevel() * GetIndentUnit();
        if (point.x() >= left && point.x() < left + GetIndentUnit()) {
            return false;
        }
    }
    return CTreeListCtrl::OnCellClick(modifiers, point, hit);
}

void CGraphListCtrl::OnImageClick(CTreeListNode& node, const QPoint& /*point*/) {
    // m_pPopup turns null by itself when the picker is destroyed, so a second picker cannot open
    // beside the first but can open after it is gone.
    if (!m_pPlot || m_pPopup) {
        return;
    }
    const int position = FindCurve(RowPair(node));
    if (position == -1) {
        return;
    }
    const int row = RowOf(&node);
    m_nColorCurve = position;
    m_nColorRowCode = node.GetItem().GetCode();
    // Below the row, from the left edge of its swatch cell.
    const QRect cell = visualRect(model()->index(row, 0));
    const QPoint corner(cell.left() + node.GetLevel() * GetIndentUnit(),
                        cell.top() + GetRowHeight());
    m_pPopup = new CColorGridPopup(
        viewport()->mapToGlobal(corner), CurveColor(m_pPlot->curves[static_cast<size_t>(position)]),
        this, QStringLiteral("Default color"), QStringLiteral("More Colors..."));
    connect(m_pPopup, &CColorGridPopup::ColorAccept, this, &CGraphListCtrl::OnColorAccept);
}

void CGraphListCtrl::OnColorAccept(uint32_t color) {
    if (m_nColorCurve < 0 || m_nColorCurve >= static_cast<int>(m_pPlot->curves.size())) {
        m_nColorCurve = -1;
        return;
    }
    SetCurveColor(m_pPlot->curves[static_cast<size_t>(m_nColorCurve)], color);
    // Looked up by code instead of through a kept node pointer, which would dangle if the row was
    // deleted while the picker was open.
    if (CTreeListNode* node = FindItemByCode(m_nColorRowCode)) {
        node->GetItem().SetSwatchColor(color);
        RedrawRow(RowOf(node));
    }
    m_nColorCurve = -1;
}
