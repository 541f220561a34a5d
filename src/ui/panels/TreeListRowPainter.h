#pragma once
// Draws one row of a CTreeListCtrl: icon or colour swatch, tree lines, expand box, background,
// the label and the other cells, the focus cell and the drop-down buttons of choice cells.

#include <QRect>

class CTreeListCtrl;
class CTreeListNode;
class QPainter;

class TreeListRowPainter {
public:
    TreeListRowPainter(const CTreeListCtrl& list, QPainter& painter);

    void Paint(int row, int top);

private:
    // x of the vertical tree line of a level.
    int LevelLineX(int level) const;
    void PaintIcon(const CTreeListNode& node, int image);
    void PaintTreeLines(const CTreeListNode& node);
    void PaintExpandBox(const CTreeListNode& node);
    void PaintLabel(const CTreeListNode& node, int row, bool selected);
    void PaintCells(const CTreeListNode& node, int row, bool selected);
    void PaintChoiceButtons(const CTreeListNode& node);
    void PaintGridLines();
    void PaintFocusCell(const QRect& cell);
    // A one-pixel line from (x1, y1) up to, not including, (x2, y2); horizontal or vertical.
    void Line(int x1, int y1, int x2, int y2);

    const CTreeListCtrl& m_list;
    QPainter& m_painter;
    int m_indent;
    int m_iconHeight;
    int m_left = 0;
    int m_top = 0;
    int m_bottom = 0;
    int m_firstColumnRight = 0;
    int m_right = 0;
    int m_lineY = 0;
};
