#include "graph/ColorGridPositions.h"

namespace {

bool IsCell(int row, int column) {
    return row >= 0 && column >= 0 && column < kGridColumns &&
           row * kGridColumns + column < kGridCells;
}

int Cell(int row, int column) {
    return row * kGridColumns + column;
}

constexpr int kFirstCell = 0;
constexpr int kLastCell = kGridCells - 1;

} // namespace

int NextGridPosition(GridMove move, int hot, bool hasDefaultBox, bool hasCustomBox) {
    // Leaving the grid downwards or to the right reaches the custom box, then the default box;
    // upwards or to the left the default box, then the custom box; else it wraps round.
    const int belowGrid =
        hasCustomBox ? kCustomBoxPosition : (hasDefaultBox ? kDefaultBoxPosition : kFirstCell);
    const int aboveGrid =
        hasDefaultBox ? kDefaultBoxPosition : (hasCustomBox ? kCustomBoxPosition : kLastCell);
    const bool down = move == GridMove::Down || move == GridMove::Right;

    if (hot == kDefaultBoxPosition) {
        return down ? kFirstCell : (hasCustomBox ? kCustomBoxPosition : kLastCell);
    }
    if (hot == kCustomBoxPosition) {
        return down ? (hasDefaultBox ? kDefaultBoxPosition : kFirstCell) : kLastCell;
    }
    // A cell, or nowhere: row and column -1.
    const bool isCell = hot >= 0 && hot < kGridCells;
    const int row = isCell ? hot / kGridColumns : -1;
    const int column = isCell ? hot % kGridColumns : -1;
    switch (move) {
    case GridMove::Down:
        return IsCell(row + 1, column) ? Cell(row + 1, column) : belowGrid;
    case GridMove::Up:
        return row > 0 ? Cell(row - 1, column) : aboveGrid;
    case GridMove::Right: {
        const int nextRow = column + 1 < kGridColumns ? row : row + 1;
        const int nextColumn = column + 1 < kGridColumns ? column + 1 : 0;
        return IsCell(nextRow, nextColumn) ? Cell(nextRow, nextColumn) : belowGrid;
    }
    case GridMove::Left:
        if (column > 0) {
            return Cell(row, column - 1);
        }
        return row > 0 ? Cell(row - 1, kGridColumns - 1) : aboveGrid;
    }
    return hot;
}
