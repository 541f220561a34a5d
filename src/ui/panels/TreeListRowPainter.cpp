/*
 * Draws one row of the tree list: icon or swatch, tree lines, expand box, label, cells, drop-down
 * buttons and grid. Paint first works out the row's geometry into members that the helpers read,
 * so a helper must not run before it. The order of the steps matters because later ones paint over
 * earlier ones.
 */
#include "panels/TreeListRowPainter.h"

#include "common/ColorRef.h"
#include "panels/CTreeListCtrl.h"
#include "panels/ShortenText.h"

#include <QFont>
#include <QHeaderView>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {
const QColor kTreeLineColor(192, 192, 192);
const QColor kBoxColor(198, 198, 198);
const QColor kSignColor(0, 0, 0);
const QColor kBoxFillColor(255, 255, 255);
const QColor kGridLineColor(216, 216, 216);
// Cell texts keep this distance from the cell's edges.
constexpr int kCellTextInset = 6;
} // namespace

// The indentation and the icon height are read once, so a painter made before either changes would
// draw with the old values. The list and the QPainter are held by reference and must outlive this
// object.
TreeListRowPainter::TreeListRowPainter(const CTreeListCtrl& list, QPainter& painter)
    : m_list(list), m_painter(painter), m_indent(list.GetIndentUnit()),
      m_iconHeight(list.GetIconHeight()) {}

// The middle of the indentation step left of the level's icon: with a 16 pixel indent and m_left
// 0, level 1 gives 8 and level 2 gives 24.
int TreeListRowPainter::LevelLineX(int level) const {
    return level * m_indent + m_left - m_indent / 2;
}

// The end point is left out, whereas QPainter::drawLine with integer points paints it too. Lines
// of adjoining rows therefore meet without overlapping: y from 0 to 20 paints 0 to 19. An empty,
// reversed or slanted line draws nothing.
void TreeListRowPainter::Line(int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y2 > y1) {
        m_painter.drawLine(x1, y1, x2, y2 - 1);
    } else if (y1 == y2 && x2 > x1) {
        m_painter.drawLine(x1, y1, x2 - 1, y2);
    }
}

void TreeListRowPainter::Paint(int row, int top) {
    const CTreeListNode* node = m_list.GetNodeAt(row);
    if (!node) {
        return;
    }
    m_left = m_list.RowLeft();
    m_top = top;
    m_bottom = top + m_list.GetRowHeight();
    m_firstColumnRight = m_left + m_list.columnWidth(m_list.LogicalColumn(0));
    m_right = m_left + m_list.header()->length();
    // The height at which branches and expand boxes are centred: row height 20, icon height 16 and
    // indent 16 give m_top + 2 + 8.
    m_lineY = m_top + (m_bottom - m_iconHeight - m_top) / 2 + m_indent / 2;

    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    // An emphasized row's texts are bold.
    QFont font = m_list.font();
    font.setBold(node->GetItem().IsEmphasized());
    // Set before any text is shortened, since the widths are measured with the painter's current
    // font.
    m_painter.setFont(font);
    const int image = m_list.GetItemImage(*node);
    const bool selected = m_list.selectionModel()->isRowSelected(row, QModelIndex());
    PaintIcon(*node, image);
    PaintTreeLines(*node);
    PaintExpandBox(*node);
    // Fills the background from the label's start to the end of the last column, so the cells,
    // buttons and grid have to come after it.
    PaintLabel(*node, row, selected);
    PaintCells(*node, row, selected);
    if (selected) {
        PaintChoiceButtons(*node);
    }
    if (m_list.HasGridLines()) {
        PaintGridLines();
    }
    m_painter.restore();
}

void TreeListRowPainter::PaintIcon(const CTreeListNode& node, int image) {
    const int left = m_left + node.GetLevel() * m_indent;
    // -2 asks for a colour swatch instead of a picture. Both corners of this QRect lie inside it,
    // hence the - 1: indent 16 gives a width of 8 pixels, from left + 4 to left + 11.
    if (image == -2) {
        const QRect swatch(
            QPoint(left + m_indent / 4, m_top + m_iconHeight / 4),
            QPoint(left + m_indent - m_indent / 4 - 1, m_bottom - m_iconHeight / 4 - 1));
        m_painter.fillRect(swatch, ToQColor(node.GetItem().GetSwatchColor()));
        return;
    }
    const std::vector<QPixmap>* images = m_list.GetImageList();
    if (image < 0 || !images || image >= static_cast<int>(images->size())) {
        return;
    }
    m_painter.save();
    m_painter.setClipRect(
        QRect(QPoint(m_left, m_top), QPoint(m_firstColumnRight - 1, m_bottom - 1)),
        Qt::IntersectClip);
    // An odd spare pixel goes above the icon: with 5 to spare, 3 are above and 2 below.
    const int iconTop = m_bottom - m_iconHeight - (m_bottom - m_iconHeight - m_top) / 2;
    m_painter.drawPixmap(left, iconTop, (*images)[image]);
    m_painter.restore();
}

void TreeListRowPainter::PaintTreeLines(const CTreeListNode& node) {
    m_painter.setPen(QPen(kTreeLineColor, 1));
    const auto& roots = m_list.GetRoots();
    const int level = node.GetLevel();
    // The first level has no lines; its rows show only their expand boxes.
    if (level > 1) {
        const int x = LevelLineX(level);
        const bool hasLaterSibling = node.GetNextSibling(roots) != nullptr;
        // A last child's line stops at its branch; otherwise it runs on towards the next sibling.
        Line(x, m_top, x, hasLaterSibling ? m_bottom : m_lineY);
        Line(x, m_lineY, std::min(m_left + level * m_indent, m_firstColumnRight), m_lineY);
    }
    // An ancestor's line passes through this row only if a sibling of that ancestor is still to
    // come below. For a level 4 node whose parent is a last child but whose grandparent is not,
    // only the level 2 line is added.
    for (const CTreeListNode* ancestor = node.GetParent(); ancestor && ancestor->GetLevel() > 1;
         ancestor = ancestor->GetParent()) {
        if (ancestor->GetNextSibling(roots)) {
            const int x = LevelLineX(ancestor->GetLevel());
            Line(x, m_top, x, m_bottom);
        }
    }
}

void TreeListRowPainter::PaintExpandBox(const CTreeListNode& node) {
    if (!node.HasChildren()) {
        return;
    }
    const int x = LevelLineX(node.GetLevel());
    const int y = m_lineY;
    // With indent and icon height 16 the box is 11 by 11, an odd size that centres on x and y.
    // Drawn after the tree lines, its fill hides their crossing.
    const int width = m_indent / 2 + 3;
    const int height = m_iconHeight / 2 + 3;
    const QRect box(x - width / 2, y - height / 2, width, height);
    m_painter.fillRect(box, kBoxFillColor);
    m_painter.setPen(QPen(kBoxColor, 1));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(box.adjusted(0, 0, -1, -1));
    m_painter.setPen(QPen(kSignColor, 1));
    Line(x - 2, y, x + 3, y);
    if (node.IsCollapsed()) {
        Line(x, y - 2, x, y + 3);
        return;
    }
    // An expanded node's line runs on down to its first child.
    m_painter.setPen(QPen(kTreeLineColor, 1));
    const int childX = LevelLineX(node.GetLevel() + 1);
    const int iconBottom = m_top + (m_bottom - m_iconHeight - m_top) / 2 + m_iconHeight;
    // Starts below the icon and ends at the row's bottom, where the first child's own line takes
    // over at the same x.
    Line(childX, iconBottom, childX, m_bottom);
}

// Leaves the pen and brush changed, so callers set the text pen afterwards. The outline is one
// pixel smaller than the cell because drawRect also paints the far edge.
void TreeListRowPainter::PaintFocusCell(const QRect& cell) {
    m_painter.fillRect(cell, m_list.GetFocusCellColor());
    QPen dotted(m_list.palette().color(QPalette::Active, QPalette::HighlightedText), 1,
                Qt::DotLine);
    m_painter.setPen(dotted);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(cell.adjusted(0, 0, -1, -1));
}

void TreeListRowPainter::PaintLabel(const CTreeListNode& node, int row, bool selected) {
    const QPalette& palette = m_list.palette();
    const int areaLeft = m_list.LabelAreaLeft(row);
    const QRect background(QPoint(areaLeft, m_top), QPoint(m_right - 1, m_bottom - 1));
    // The selection shows whether or not the list has the focus.
    m_painter.fillRect(background, palette.color(QPalette::Active,
                                                 selected ? QPalette::Highlight : QPalette::Base));
    const QRect labelArea(QPoint(areaLeft, m_top), QPoint(m_firstColumnRight - 1, m_bottom - 1));
    if (selected && m_list.GetFocusColumn() == 0 && labelArea.width() > 0) {
        PaintFocusCell(labelArea);
    }
    // The text starts where the label area does: 2 pixels after the icon column, or after the
    // indentation when there is no icon.
    const QRect textArea(QPoint(areaLeft, m_top), QPoint(m_firstColumnRight - 2 - 1, m_bottom - 1));
    // A first column narrower than the indentation leaves no room for a label.
    if (textArea.width() <= 0) {
        return;
    }
    // Cut short, a label stays told apart from its siblings'.
    QStringList siblings;
    const auto& nodes =
        node.GetParent() != nullptr ? node.GetParent()->GetChildren() : m_list.GetRoots();
    siblings.reserve(static_cast<qsizetype>(nodes.size()));
    // The node's own label is among them; ShortenLabel skips a neighbour equal to the text.
    for (const auto& sibling : nodes) {
        siblings << sibling->GetItem().GetLabel();
    }
    const QString text = ShortenLabel(m_painter.fontMetrics(), m_list.GetItemText(row, 0), siblings,
                                      textArea.width(), kLabelTextMargin);
    m_painter.setPen(
        palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
    m_painter.setClipRect(labelArea, Qt::IntersectClip);
    m_painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    m_painter.setClipping(false);
}

void TreeListRowPainter::PaintCells(const CTreeListNode& node, int row, bool selected) {
    const QPalette& palette = m_list.palette();
    const QHeaderView* header = m_list.header();
    for (int display = 1; display < header->count(); ++display) {
        const int column = header->logicalIndex(display);
        const int left = header->sectionViewportPosition(column);
        const QRect cell(left, m_top, header->sectionSize(column), m_bottom - m_top);
        if (cell.width() <= 0) {
            continue;
        }
        if (selected && m_list.GetFocusColumn() == display) {
            PaintFocusCell(cell);
        }
        // On a selected row a choice cell's drop-down button takes the right end of the cell.
        const int button = selected && node.GetItem().GetCellKind(column) == CELL_CHOICE
                               ? m_list.style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                               : 0;
        // kCellTextMargin is twice kCellTextInset, so the room measured is the room drawn in: a
        // 100 pixel cell with a 16 pixel button leaves 72. The two constants must change together.
        const QString text = ShortenText(m_painter.fontMetrics(), m_list.GetItemText(row, column),
                                         cell.width() - button, kCellTextMargin);
        m_painter.setPen(
            palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect textArea = cell.adjusted(kCellTextInset, 0, -kCellTextInset - button, 0);
        const Qt::Alignment horizontal =
            m_list.GetColumnAlignment(column) & Qt::AlignHorizontal_Mask;
        // Saved per cell, because the clips intersect: without the restore the next cell would be
        // clipped to nothing.
        m_painter.save();
        m_painter.setClipRect(cell, Qt::IntersectClip);
        m_painter.drawText(textArea, horizontal | Qt::AlignVCenter | Qt::TextSingleLine, text);
        m_painter.restore();
    }
}

void TreeListRowPainter::PaintChoiceButtons(const CTreeListNode& node) {
    const QHeaderView* header = m_list.header();
    // The same metric as in PaintCells, which keeps the text clear of the button.
    const int buttonWidth = m_list.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int column = 0; column < header->count(); ++column) {
        if (node.GetItem().GetCellKind(column) != CELL_CHOICE) {
            continue;
        }
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
        QStyleOptionButton button;
        button.initFrom(&m_list);
        button.rect = QRect(right - buttonWidth, m_top, buttonWidth, m_bottom - m_top);
        button.state |= QStyle::State_Raised;
        m_list.style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &m_painter, &m_list);
        QStyleOption arrow;
        arrow.initFrom(&m_list);
        arrow.rect = button.rect.adjusted(3, 3, -3, -3);
        arrow.palette.setColor(QPalette::ButtonText, m_list.palette().color(QPalette::ButtonText));
        m_list.style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &m_painter, &m_list);
    }
}

void TreeListRowPainter::PaintGridLines() {
    m_painter.setPen(QPen(kGridLineColor, 1));
    // The lines lie on the last pixel inside the row and inside each column: a column starting at
    // 0 with width 80 gets its line at x 79. They come last, or the fills would cover them.
    Line(m_left, m_bottom - 1, m_right, m_bottom - 1);
    const QHeaderView* header = m_list.header();
    for (int display = 0; display < header->count(); ++display) {
        const int column = header->logicalIndex(display);
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
        Line(x, m_top, x, m_bottom);
    }
}
