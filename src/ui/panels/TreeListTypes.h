#pragma once
// Small records a CTreeListCtrl hands to its subclasses.

#include <QString>

#include <optional>

// The row and column under a point; -1 for none.
struct TreeListHit {
    int row = -1;
    int column = -1;
};

// What an in-place editor reports when it closes.
struct TreeListEditResult {
    int row = -1;
    int column = -1;
    // None when the edit was cancelled.
    std::optional<QString> text;
    // For a choice, the position of the chosen entry in the cell's choice list.
    int choice = -1;
};
