/*
 * Presents a tree of nodes as a flat list of rows. The nodes form the lasting tree, the model
 * lists those currently visible, and each node remembers its row number, which RowOf accepts only
 * if the model agrees. Expanding inserts rows and collapsing removes them, and RenumberRows has to
 * follow before row numbers are used again. Mouse and keyboard handlers ask overridable hooks
 * before they act. Editors end when the list takes the focus, so handlers take it first and look
 * up rows afterwards; the entered text then arrives through EndEdit at OnEndEdit.
 */
#include "panels/CTreeListCtrl.h"

#include "panels/CInPlaceCombo.h"
#include "panels/CInPlaceEdit.h"
#include "panels/TreeListDelegate.h"
#include "panels/TreeListRowPainter.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

CTreeListCtrl::CTreeListCtrl(QWidget* parent)
    : QTreeView(parent), m_pDelegate(new TreeListDelegate(this)) {
    setModel(&m_model);
    setItemDelegate(m_pDelegate);
    // The tree is drawn by drawRow from the node tree; Qt sees a flat list of rows.
    setRootIsDecorated(false);
    // Qt must not expand or indent anything itself, since its rows have no children; expanding is
    // done by inserting and removing rows.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editors open only through EditCellText and EditCellChoice.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list scrolls only where its behaviour says so: a delayed scroll after a click would
    // end the editor the click has just opened.
    setAutoScroll(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scrolling by item makes the vertical bar's value a row number, which EnsureRowVisible
    // depends on. The horizontal bar counts pixels, as the column scrolling below expects.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

CTreeListCtrl::~CTreeListCtrl() {
    // An editor still open when the list goes reports nothing.
    delete m_pEditor.data();
    // m_model is a member and is destroyed before the QTreeView base, so the view lets go of it
    // here.
    setModel(nullptr);
}

// The indent unit is both the width of one tree level and the width of the icon slot, so labels,
// expand boxes and icon hit tests all move with it.
void CTreeListCtrl::SetIndent(int indentUnit, int iconHeight) {
    m_nIndent = indentUnit;
    m_nIconHeight = iconHeight;
    viewport()->update();
}

void CTreeListCtrl::SetGridLines(bool on) {
    m_bGridLines = on;
    viewport()->update();
}

// A position past the end is pulled back, so asking for column 7 when there are two appends at 2.
// The return value is the position really used.
int CTreeListCtrl::InsertColumn(int column, const QString& heading, Qt::Alignment alignment,
                                int width) {
    column = std::clamp(column, 0, m_model.columnCount());
    m_model.InsertColumn(column, heading, alignment);
    // The width can be set only once the model has the column, because the header has no section
    // for it before that.
    setColumnWidth(column, width);
    return column;
}

// ---- tree building and lookup

CTreeListNode* CTreeListCtrl::AddNode(CTreeListNode* parent, std::unique_ptr<CTreeListItem> item) {
    // A null item is replaced by an empty one, so code that calls GetItem on a node need not
    // check.
    if (!item) {
        item = std::make_unique<CTreeListItem>();
    }
    auto node = std::make_unique<CTreeListNode>(std::move(item), parent);
    // The plain pointer is taken before ownership moves into the vector. It stays valid when the
    // vector grows, since only the owning pointers are moved, not the nodes.
    CTreeListNode* added = node.get();
    (parent ? parent->m_children : m_roots).push_back(std::move(node));
    return added;
}

// A new root goes below all existing rows, so no other row number shifts and setting its own is
// enough.
CTreeListNode* CTreeListCtrl::InsertRoot(std::unique_ptr<CTreeListItem> item) {
    CTreeListNode* node = AddNode(nullptr, std::move(item));
    m_model.InsertRows(m_model.rowCount(), {node});
    node->m_nRow = m_model.rowCount() - 1;
    return node;
}

CTreeListNode* CTreeListCtrl::InsertChild(CTreeListNode* parent,
                                          std::unique_ptr<CTreeListItem> item) {
    // Without a parent nothing is inserted and the passed item is destroyed; roots go through
    // InsertRoot.
    if (!parent) {
        return nullptr;
    }
    // The parent ends up collapsed; if its children are shown, their rows go first, so that no
    // row shows a child of a collapsed node.
    if (parent->HasChildren() && !parent->m_bCollapsed) {
        Collapse(parent);
    }
    CTreeListNode* node = AddNode(parent, std::move(item));
    parent->m_bCollapsed = true;
    // The new child gets no row until the parent is expanded, but the parent's own row may now
    // need an expand box.
    RedrawRow(RowOf(parent));
    return node;
}

// The row must be the node's current one for its rows to be taken out of the list; for a node that
// is not shown it is -1. The node and its whole subtree are destroyed, so the caller's pointer is
// dead afterwards.
void CTreeListCtrl::DeleteNode(CTreeListNode* node, int row) {
    if (!node) {
        return;
    }
    const bool shown = row >= 0 && RowOf(node) == row;
    setUpdatesEnabled(false);
    // The rows go while the node still exists, because the model refers to nodes by pointer and
    // counting descendants reads their levels.
    if (shown) {
        RemoveRows(row, 1 + CountShownDescendants(row));
    }
    CTreeListNode* parent = node->m_pParent;
    auto& siblings = parent ? parent->m_children : m_roots;
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [node](const auto& sibling) { return sibling.get() == node; });
    if (found != siblings.end()) {
        siblings.erase(found);
    }
    // A node without children is kept as not collapsed, the state in which InsertChild expects it.
    if (parent && !parent->HasChildren()) {
        parent->m_bCollapsed = false;
    }
    RenumberRows();
    if (shown) {
        if (row >= 1) {
            // The row that moved up into the gap is selected, or the new last row if the end was
            // deleted. Deleting the last of five rows leaves four, so row 4 no longer exists and
            // row 3 is selected. Deleting row 0 clears the selection.
            SelectRow(row < m_model.rowCount() ? row : row - 1);
        } else {
            selectionModel()->clear();
        }
    }
    setUpdatesEnabled(true);
    if (parent) {
        RedrawRow(RowOf(parent));
    }
}

// Inserts one level of rows directly below the node and returns the row of its last child: row 2
// with three children gives 5. The node must be collapsed and shown, or its children would appear
// twice or in the wrong place.
int CTreeListCtrl::ShowChildren(CTreeListNode& node, int row) {
    std::vector<CTreeListNode*> children;
    children.reserve(node.m_children.size());
    for (const auto& child : node.m_children) {
        children.push_back(child.get());
    }
    m_model.InsertRows(row + 1, children);
    node.m_bCollapsed = false;
    RenumberRows();
    return row + static_cast<int>(children.size());
}

// Returns the last child's row so that callers can scroll to it, or the given row unchanged when
// there is nothing to expand or the row number is out of date.
int CTreeListCtrl::Expand(CTreeListNode* node, int row) {
    if (!node || !node->HasChildren() || !node->m_bCollapsed || row < 0 || RowOf(node) != row) {
        return row;
    }
    setUpdatesEnabled(false);
    const int last = ShowChildren(*node, row);
    setUpdatesEnabled(true);
    RedrawRow(row);
    return last;
}

// Marks the whole subtree, so that opening the node again shows one level only, matching the
// single level of rows that ShowChildren inserts. Leaves are skipped and keep their flag.
void CTreeListCtrl::MarkCollapsed(CTreeListNode& node) {
    if (!node.HasChildren()) {
        return;
    }
    node.m_bCollapsed = true;
    for (const auto& child : node.m_children) {
        MarkCollapsed(*child);
    }
}

void CTreeListCtrl::Collapse(CTreeListNode* node) {
    if (!node || !node->HasChildren()) {
        return;
    }
    const int row = RowOf(node);
    setUpdatesEnabled(false);
    // A node that is hidden or already collapsed has no descendant rows to remove; only the flags
    // below it are set.
    if (row >= 0 && !node->m_bCollapsed) {
        RemoveRows(row + 1, CountShownDescendants(row));
    }
    MarkCollapsed(*node);
    RenumberRows();
    setUpdatesEnabled(true);
    RedrawRow(row);
}

// A node's children get their rows before the recursion reaches them, so RowOf finds a valid row
// at each level. ExpandAll therefore turns away a node that is not shown.
void CTreeListCtrl::ExpandAllShown(CTreeListNode& node) {
    if (node.HasChildren() && node.m_bCollapsed) {
        ShowChildren(node, RowOf(&node));
    }
    for (const auto& child : node.m_children) {
        ExpandAllShown(*child);
    }
}

void CTreeListCtrl::ExpandAll(CTreeListNode* node) {
    if (!node || RowOf(node) < 0) {
        return;
    }
    setUpdatesEnabled(false);
    ExpandAllShown(*node);
    setUpdatesEnabled(true);
}

// Rows are in depth-first order, so the descendants are the deeper rows that follow without a
// break. With levels 1, 2, 3, 2, 1 the first row has three; the next level 1 ends the count, as
// does the end of the list.
int CTreeListCtrl::CountShownDescendants(int row) const {
    const CTreeListNode* node = m_model.GetNode(row);
    if (!node) {
        return 0;
    }
    int count = 0;
    while (const CTreeListNode* next = m_model.GetNode(row + 1 + count)) {
        if (next->GetLevel() <= node->GetLevel()) {
            break;
        }
        ++count;
    }
    return count;
}

// Closes an editor that sits in the removed range before its row disappears. Row numbers are out
// of date after this, so callers must renumber.
void CTreeListCtrl::RemoveRows(int row, int count) {
    if (m_pEditor && m_editorIndex.isValid() && m_editorIndex.row() >= row &&
        m_editorIndex.row() < row + count) {
        closeEditor(m_pEditor, QAbstractItemDelegate::NoHint);
    }
    m_model.RemoveRows(row, count);
}

// Only visible nodes are renumbered. Hidden ones keep an old number, which RowOf detects.
void CTreeListCtrl::RenumberRows() {
    for (int row = 0; row < m_model.rowCount(); ++row) {
        m_model.GetNode(row)->m_nRow = row;
    }
}

// Searches depth first from top to bottom, hidden nodes included, and returns the first match.
// Codes need not be unique, so a caller that needs a certain branch has to look there itself.
CTreeListNode* CTreeListCtrl::FindItemByCode(int code) const {
    std::vector<CTreeListNode*> pending;
    // The stack hands back the last entry first, so roots and children are pushed in reverse to be
    // visited in their shown order.
    for (auto root = m_roots.rbegin(); root != m_roots.rend(); ++root) {
        pending.push_back(root->get());
    }
    while (!pending.empty()) {
        CTreeListNode* node = pending.back();
        pending.pop_back();
        if (node->GetItem().GetCode() == code) {
            return node;
        }
        for (auto child = node->m_children.rbegin(); child != node->m_children.rend(); ++child) {
            pending.push_back(child->get());
        }
    }
    return nullptr;
}

int CTreeListCtrl::RowOf(const CTreeListNode* node) const {
    if (!node) {
        return -1;
    }
    // The remembered number counts only if the model has this very node there. A number left over
    // from before a collapse points at another node or past the end and gives -1.
    return m_model.GetNode(node->m_nRow) == node ? node->m_nRow : -1;
}

// Steps through the tree depth first, collapsed branches included. For a root R with children A
// and B, where A has a child C, the steps are R, A, C, B and then B again: getting the same node
// back is the end signal. A node outside the subtree is also returned unchanged.
CTreeListNode* CTreeListCtrl::NextInSubtree(CTreeListNode* root, CTreeListNode* node) const {
    if (!root || !node || !IsInSubtree(root, node)) {
        return node;
    }
    if (node->HasChildren()) {
        return node->m_children.front().get();
    }
    // The climb stops at the given root, so the walk never moves on to the root's own siblings.
    for (const CTreeListNode* climb = node; climb != root; climb = climb->m_pParent) {
        if (CTreeListNode* next = climb->GetNextSibling(m_roots)) {
            return next;
        }
    }
    return node;
}

// A node counts as part of its own subtree, which also keeps OnDrop from moving a node onto
// itself.
bool CTreeListCtrl::IsInSubtree(const CTreeListNode* root, const CTreeListNode* node) const {
    for (const CTreeListNode* climb = node; climb; climb = climb->m_pParent) {
        if (climb == root) {
            return true;
        }
    }
    return false;
}

// ---- rows

void CTreeListCtrl::SetItemText(int row, int column, const QString& text) {
    m_model.SetText(row, column, text);
}

int CTreeListCtrl::GetSelectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void CTreeListCtrl::SelectRow(int row) {
    if (row < 0 || row >= m_model.rowCount() || m_model.columnCount() == 0) {
        return;
    }
    selectionModel()->setCurrentIndex(m_model.index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
}

// Editor rectangles, hit tests and the number of rows per page are computed from this height. A
// font 13 high with a leading of 3 gives 20.
int CTreeListCtrl::GetRowHeight() const {
    const QFontMetrics metrics = fontMetrics();
    return metrics.height() + metrics.leading() + 4;
}

int CTreeListCtrl::LogicalColumn(int displayColumn) const {
    return header()->logicalIndex(displayColumn);
}

// This is a viewport position, so it turns negative once the list is scrolled to the right.
int CTreeListCtrl::RowLeft() const {
    return m_model.columnCount() == 0 ? -horizontalOffset()
                                      : header()->sectionViewportPosition(LogicalColumn(0));
}

int CTreeListCtrl::LabelAreaLeft(int row) const {
    const CTreeListNode* node = m_model.GetNode(row);
    if (!node) {
        return RowLeft();
    }
    // An image takes one more indent unit. At level 2 with a unit of 16 the label starts at 3 * 16
    // + 2 = 50 with an image and at 34 without, but never beyond the width of the first column.
    const int indent =
        (GetItemImage(*node) != -1 ? node->GetLevel() + 1 : node->GetLevel()) * m_nIndent + 2;
    return RowLeft() + std::min(indent, columnWidth(LogicalColumn(0)));
}

// Centres the box half an indent unit left of the node's level position. With unit and icon height
// 16, level 1, row height 20, row top 40 and row left 0, the centre is (8, 50) and the box 11 by
// 11, starting at (3, 45).
QRect CTreeListCtrl::ExpandBoxRect(int row) const {
    const CTreeListNode* node = m_model.GetNode(row);
    if (!node) {
        return QRect();
    }
    const int w = m_nIndent;
    const int h = m_nIconHeight;
    const int top = visualRect(m_model.index(row, 0)).top();
    const int x = node->GetLevel() * w + RowLeft() - w / 2;
    const int y = top + (GetRowHeight() - h) / 2 + w / 2;
    const int boxWidth = w / 2 + 3;
    const int boxHeight = h / 2 + 3;
    return QRect(x - boxWidth / 2, y - boxHeight / 2, boxWidth, boxHeight);
}

bool CTreeListCtrl::IsOnExpandBox(int row, const QPoint& point) const {
    const CTreeListNode* node = m_model.GetNode(row);
    return node && node->HasChildren() && ExpandBoxRect(row).contains(point);
}

// Tests the slot one indent unit wide at the node's level, whether or not the node has an image.
bool CTreeListCtrl::IsInIconColumn(int row, const QPoint& point) const {
    const CTreeListNode* node = m_model.GetNode(row);
    if (!node) {
        return false;
    }
    const QRect cell = visualRect(m_model.index(row, 0));
    const int left = RowLeft() + node->GetLevel() * m_nIndent;
    return point.x() >= left && point.x() < left + m_nIndent && point.y() >= cell.top() &&
           point.y() < cell.top() + GetRowHeight();
}

TreeListHit CTreeListCtrl::HitTest(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) {
        return TreeListHit{};
    }
    return TreeListHit{index.row(), index.column()};
}

// ---- scrolling

void CTreeListCtrl::EnsureRowVisible(int row) {
    if (row < 0 || row >= m_model.rowCount()) {
        return;
    }
    // Rows just inserted may still wait for layout; doing it now brings the scroll bar's range up
    // to date before its value is set.
    executeDelayedItemsLayout();
    QScrollBar* bar = verticalScrollBar();
    const int first = bar->value();
    // Counts whole rows only, and at least one in a very low window. With ten visible from row 0,
    // asking for row 14 sets the bar to 5, which makes 14 the last row shown.
    const int visible = std::max(1, viewport()->height() / GetRowHeight());
    if (row < first) {
        bar->setValue(row);
    } else if (row >= first + visible) {
        bar->setValue(row - visible + 1);
    }
}

void CTreeListCtrl::ScrollColumnIntoView(int displayColumn) {
    const int column = LogicalColumn(displayColumn);
    if (column < 0) {
        return;
    }
    const int left = header()->sectionViewportPosition(column);
    // A column cut off on either side is moved to the left edge. If it starts at -30 while the bar
    // stands at 100, the bar goes to 70.
    if (left < 0 || left + header()->sectionSize(column) > viewport()->width()) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left);
    }
}

// Scrolls only if the cell's left edge is out of view. A cell cut off on the right stays, since
// GetEditorRect shortens its editor to the viewport. Unlike ScrollColumnIntoView, this takes a
// logical column.
void CTreeListCtrl::ScrollCellToLeftEdge(int column) {
    const int left = header()->sectionViewportPosition(column);
    if (left < 0 || left > viewport()->width()) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left);
    }
}

void CTreeListCtrl::scrollContentsBy(int dx, int dy) {
    // An open editor commits before the rows move under it.
    setFocus(Qt::OtherFocusReason);
    QTreeView::scrollContentsBy(dx, dy);
}

// ---- editing

QRect CTreeListCtrl::GetEditorRect(int row, int column) const {
    const int top = visualRect(m_model.index(row, column)).top();
    // The first column's editor covers the label only and leaves the expand box and icon visible.
    // In both cases the width is held at zero or more when the column is too narrow or scrolled
    // away.
    if (column == 0) {
        const int right = RowLeft() + columnWidth(0);
        const int left = LabelAreaLeft(row);
        return QRect(left, top, std::max(0, right - left), GetRowHeight());
    }
    const int left = header()->sectionViewportPosition(column);
    const int right = std::min(left + columnWidth(column), viewport()->width());
    return QRect(left, top, std::max(0, right - left), GetRowHeight());
}

// AllEditTriggers makes Qt open the editor despite the NoEditTriggers setting; the model must
// still report the cell as editable.
bool CTreeListCtrl::OpenEditor(int row, int column) {
    return edit(m_model.index(row, column), QAbstractItemView::AllEditTriggers, nullptr);
}

void CTreeListCtrl::EditCellText(int row, int column) {
    // An editor still open elsewhere ends first.
    setFocus(Qt::OtherFocusReason);
    if (row < 0 || row >= m_model.rowCount() || column < 0 || column >= m_model.columnCount()) {
        return;
    }
    // Scrolling has to come before the editor opens, because scrollContentsBy gives the list the
    // focus and would end it at once.
    if (column != 0) {
        EnsureRowVisible(row);
        ScrollCellToLeftEdge(column);
    }
    // The delegate is told which kind of editor to create before OpenEditor makes it do so.
    m_pDelegate->PrepareTextEditor();
    if (!OpenEditor(row, column)) {
        return;
    }
    // The view selects an editor's whole text when it opens it; the edit starts at the caret.
    if (auto* edit = qobject_cast<CInPlaceEdit*>(m_pEditor.data())) {
        edit->setCursorPosition(0);
        edit->deselect();
    }
}

void CTreeListCtrl::EditCellChoice(int row, int column, const QStringList& entries) {
    setFocus(Qt::OtherFocusReason);
    if (row < 0 || row >= m_model.rowCount() || column < 0 || column >= m_model.columnCount()) {
        return;
    }
    EnsureRowVisible(row);
    if (column != 0) {
        ScrollCellToLeftEdge(column);
    }
    m_pDelegate->PrepareChoiceEditor(entries);
    if (!OpenEditor(row, column)) {
        return;
    }
    if (auto* combo = qobject_cast<CInPlaceCombo*>(m_pEditor.data())) {
        // The list drops down at once, so a single click on the cell is enough to see the choices.
        combo->showPopup();
    }
}

// Has to run while the editor is being opened: the callers of OpenEditor use m_pEditor straight
// afterwards, and RemoveRows needs the index to know whether the editor's row is going.
void CTreeListCtrl::EditorOpened(QWidget* editor, const QModelIndex& index) {
    m_pEditor = editor;
    m_editorIndex = index;
}

// Finishes whichever kind of editor is open. With none open both casts give null and nothing
// happens.
void CTreeListCtrl::CommitEditor() {
    if (auto* edit = qobject_cast<CInPlaceEdit*>(m_pEditor.data())) {
        edit->FinishEdit();
    } else if (auto* combo = qobject_cast<CInPlaceCombo*>(m_pEditor.data())) {
        combo->FinishEdit();
    }
}

void CTreeListCtrl::EndEdit(const TreeListEditResult& result) {
    // The row is checked again because the list may have become shorter while the editor was open.
    // A result without text changes nothing.
    if (result.row < 0 || result.row >= m_model.rowCount() || !result.text) {
        return;
    }
    OnEndEdit(*m_model.GetNode(result.row), result);
}

// ---- mouse and keyboard

void CTreeListCtrl::ToggleRow(int row) {
    CTreeListNode* node = m_model.GetNode(row);
    if (!node || !node->HasChildren()) {
        return;
    }
    // The Can hook may refuse before anything changes; the On hook runs once the rows are already
    // in their new state.
    if (node->m_bCollapsed) {
        if (!CanExpand(*node, row)) {
            return;
        }
        const int last = Expand(node, row);
        OnExpanded(*node, row);
        RedrawRow(row);
        EnsureRowVisible(last);
    } else {
        if (!CanCollapse(*node)) {
            return;
        }
        Collapse(node);
        OnCollapsed(*node);
        RedrawRow(row);
        EnsureRowVisible(0);
    }
}

void CTreeListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTreeView::mousePressEvent(event);
        return;
    }
    // Taking the focus ends an open editor, which commits; only then is the point looked up.
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    const TreeListHit hit = HitTest(point);
    // The hook is asked even when the point is on no row, and a refusal drops the click
    // altogether, though the list has taken the focus by then.
    if (!CanClick(hit, false)) {
        return;
    }
    // A click on the expand box only opens or closes the node; it neither changes the selection
    // nor starts an edit.
    if (hit.row >= 0 && IsOnExpandBox(hit.row, point)) {
        ToggleRow(hit.row);
        return;
    }
    if (hit.row < 0) {
        return;
    }
    // The focus column is kept as a display position, so Left and Right follow the order on
    // screen. It is turned into a logical column wherever a cell is addressed.
    m_nFocusColumn = header()->visualIndex(hit.column);
    ScrollColumnIntoView(m_nFocusColumn);
    // Qt handles the press first and selects the row; only then may OnCellClick open an editor on
    // it.
    QTreeView::mousePressEvent(event);
    OnCellClick(event->modifiers(), point, hit);
    RedrawRow(hit.row);
}

void CTreeListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    const TreeListHit hit = HitTest(point);
    if (!CanClick(hit, true)) {
        return;
    }
    // The first click of the pair has normally selected the row already, so the icon test and the
    // final toggle work on the selection and not on the hit.
    const int selected = GetSelectedRow();
    if (selected >= 0 && IsInIconColumn(selected, point)) {
        OnImageClick(*m_model.GetNode(selected), point);
        return;
    }
    if (hit.row >= 0 && IsOnExpandBox(hit.row, point)) {
        ToggleRow(hit.row);
        return;
    }
    if (selected >= 0) {
        ToggleRow(selected);
    }
}

void CTreeListCtrl::keyPressEvent(QKeyEvent* event) {
    const int selected = GetSelectedRow();
    // With nothing selected the row is -1 and the node null, which the cases below check before
    // they use it.
    CTreeListNode* node = m_model.GetNode(selected);
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int last = std::max(0, m_model.columnCount() - 1);
        m_nFocusColumn =
            std::clamp(m_nFocusColumn + (event->key() == Qt::Key_Left ? -1 : 1), 0, last);
        ScrollColumnIntoView(m_nFocusColumn);
        RedrawRow(selected);
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The hook comes first, even without a selection, so a derived list can take Enter over
        // completely.
        if (HandleEnterKey() || !node) {
            return;
        }
        // A choice cell opens a text editor here too; read-only cells open nothing.
        if (node->GetItem().IsEditable(LogicalColumn(m_nFocusColumn))) {
            EditCellText(selected, LogicalColumn(m_nFocusColumn));
        }
        return;
    case Qt::Key_Delete:
        if (node && CanDeleteByKey(*node, selected)) {
            DeleteNode(node, selected);
        }
        return;
    case Qt::Key_Plus:
        // Plus, minus and asterisk act on the tree only from the keypad; from the main keys they
        // go on to Qt's own handling.
        if (!keypad) {
            break;
        }
        if (node && CanExpandByKey(*node, selected)) {
            EnsureRowVisible(Expand(node, selected));
        }
        return;
    case Qt::Key_Minus:
        if (!keypad) {
            break;
        }
        if (node && CanCollapseByKey(*node, selected)) {
            Collapse(node);
        }
        return;
    case Qt::Key_Asterisk:
        if (!keypad) {
            break;
        }
        if (node && CanExpandAllByKey(*node, selected)) {
            ExpandAll(node);
            const int lastShown = m_model.rowCount() - 1;
            for (int row = selected; row <= lastShown; ++row) {
                RedrawRow(row);
            }
            EnsureRowVisible(lastShown);
        }
        return;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
    // Up, Down, Page Up and the like moved the selection; keep it in view.
    EnsureRowVisible(currentIndex().row());
}

// Paints the complete row itself and does not call the base class, so the delegate does not draw
// the cells here.
void CTreeListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    TreeListRowPainter(*this, *painter).Paint(index.row(), option.rect.top());
}

// ---- the operations' default behaviour

std::unique_ptr<CTreeListItem> CTreeListCtrl::CloneItem(const CTreeListItem& /*item*/) {
    return nullptr;
}

// The default gives all nodes image 0 and so reserves the icon slot. An override returns -1 for a
// node without an image, and its label then moves left by one unit.
int CTreeListCtrl::GetItemImage(const CTreeListNode& /*node*/) const {
    return 0;
}

QColor CTreeListCtrl::GetFocusCellColor() const {
    return QColor(192, 0, 0);
}

// Stores the text in the item, which lasts while the row is hidden, and in the visible row. An
// override refuses an edit by not calling this.
void CTreeListCtrl::OnEndEdit(CTreeListNode& node, const TreeListEditResult& result) {
    if (!result.text) {
        return;
    }
    node.GetItem().SetText(result.column, *result.text);
    SetItemText(RowOf(&node), result.column, *result.text);
}

// True means that the cell's kind called for an editor, not that one was really opened.
bool CTreeListCtrl::OnCellClick(Qt::KeyboardModifiers /*modifiers*/, const QPoint& /*point*/,
                                const TreeListHit& hit) {
    const CTreeListNode* node = m_model.GetNode(hit.row);
    if (!node) {
        return false;
    }
    switch (node->GetItem().GetCellKind(hit.column)) {
    case CELL_TEXT:
        EditCellText(hit.row, hit.column);
        return true;
    case CELL_CHOICE:
        EditCellChoice(hit.row, hit.column, node->GetItem().GetChoices(hit.column));
        return true;
    default:
        return false;
    }
}

QPixmap CTreeListCtrl::CreateDragImage(int row) {
    const QModelIndex first = m_model.index(row, 0);
    if (!first.isValid()) {
        return QPixmap();
    }
    // The width is that of all columns together, which may reach beyond the visible part.
    const QRect rect(RowLeft(), visualRect(first).top(), header()->length(), GetRowHeight());
    return viewport()->grab(rect);
}

// Asked only when a row is toggled with the mouse. The keypad keys ask the ByKey hooks instead and
// do not report through OnExpanded or OnCollapsed, so a list that forbids expanding must override
// both.
bool CTreeListCtrl::CanExpand(CTreeListNode& /*node*/, int /*row*/) {
    return true;
}

void CTreeListCtrl::OnExpanded(CTreeListNode& /*node*/, int /*row*/) {}

bool CTreeListCtrl::CanCollapse(CTreeListNode& /*node*/) {
    return true;
}

void CTreeListCtrl::OnCollapsed(CTreeListNode& /*node*/) {}

// The default lets the Delete key remove the selected node with its subtree, so a list whose tree
// must stay fixed has to refuse here.
bool CTreeListCtrl::CanDeleteByKey(CTreeListNode& /*node*/, int /*row*/) {
    return true;
}

bool CTreeListCtrl::CanExpandAllByKey(CTreeListNode& /*node*/, int /*row*/) {
    return true;
}

bool CTreeListCtrl::CanCollapseByKey(CTreeListNode& /*node*/, int /*row*/) {
    return true;
}

bool CTreeListCtrl::CanExpandByKey(CTreeListNode& /*node*/, int /*row*/) {
    return true;
}

bool CTreeListCtrl::HandleEnterKey() {
    return false;
}

// Reached by a double click in the icon slot of the selected row, which then does not toggle the
// node.
void CTreeListCtrl::OnImageClick(CTreeListNode& /*node*/, const QPoint& /*point*/) {}

bool CTreeListCtrl::OnCellButton(CTreeListNode& /*node*/, Qt::KeyboardModifiers /*modifiers*/,
                                 const QPoint& /*point*/) {
    return true;
}

bool CTreeListCtrl::OnCellCheck(CTreeListNode& /*node*/, Qt::KeyboardModifiers /*modifiers*/,
                                const QPoint& /*point*/) {
    return true;
}

bool CTreeListCtrl::CanClick(const TreeListHit& /*hit*/, bool /*doubleClick*/) {
    return true;
}

bool CTreeListCtrl::CanBeginDrag(int /*row*/) {
    return true;
}

void CTreeListCtrl::OnDrop(CTreeListNode& dragged, CTreeListNode& target) {
    // Moves the dragged subtree to the end of the target's children; never under itself.
    if (IsInSubtree(&dragged, &target)) {
        return;
    }
    CTreeListNode* oldParent = dragged.m_pParent;
    auto& siblings = oldParent ? oldParent->m_children : m_roots;
    const auto found = std::find_if(siblings.begin(), siblings.end(), [&dragged](const auto& node) {
        return node.get() == &dragged;
    });
    if (found == siblings.end()) {
        return;
    }
    // The rows are removed while the node is still in its old place and its levels are unchanged,
    // since the descendants are counted by level.
    const int row = RowOf(&dragged);
    if (row >= 0) {
        RemoveRows(row, 1 + CountShownDescendants(row));
    }
    // Ownership is taken out before the erase, which then removes only an empty pointer and leaves
    // the subtree alive.
    std::unique_ptr<CTreeListNode> moved = std::move(*found);
    siblings.erase(found);
    if (oldParent && !oldParent->HasChildren()) {
        oldParent->m_bCollapsed = false;
    }
    // The moved subtree arrives collapsed under a collapsed target.
    Collapse(&target);
    moved->m_pParent = &target;
    std::vector<CTreeListNode*> pending{moved.get()};
    while (!pending.empty()) {
        CTreeListNode* node = pending.back();
        pending.pop_back();
        // Parents are handled before their children, so each level builds on one already
        // corrected. A level 3 node dropped on a level 1 target becomes 2, and its children become
        // 3.
        node->m_nLevel = node->m_pParent->m_nLevel + 1;
        for (const auto& child : node->m_children) {
            pending.push_back(child.get());
        }
    }
    MarkCollapsed(*moved);
    target.m_children.push_back(std::move(moved));
    // Set here as well because Collapse returns early for a target that had no children before the
    // drop.
    target.m_bCollapsed = true;
    // Needed even after Collapse, which skips its own renumbering for a childless target, while
    // the rows below the removed ones have moved up.
    RenumberRows();
    RedrawRow(RowOf(&target));
}
