#pragma once
// Positions in the colour picker: the default box, the custom box, the 40 cells of the grid,
// and how the arrow keys move between them.

// A position is one of these or a cell index 0 to 39.
constexpr int kDefaultBoxPosition = -3;
constexpr int kCustomBoxPosition = -2;
constexpr int kNoPosition = -1;

constexpr int kGridCells = 40;
constexpr int kGridColumns = 8;
constexpr int kGridRows = (kGridCells + kGridColumns - 1) / kGridColumns;

enum class GridMove { Up, Down, Left, Right };

// Where an arrow key takes the hot position; a box exists only when it has a text.
int NextGridPosition(GridMove move, int hot, bool hasDefaultBox, bool hasCustomBox);
