#pragma once
// The program's one list widget: a multi-column report list whose rows form a tree, with
// in-place text and choice editors. The tree of CTreeListNodes is the model; the rows are the
// nodes reachable from the roots through expanded nodes, in preorder. Subclasses fill the tree,
// mark the editable cells and decide through the virtual operations what an edit means.

#include "panels/CTreeListNode.h"
#include "panels/TreeListModel.h"
#include "panels/TreeListTypes.h"

#include <QColor>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QTreeView>

#include <memory>
#include <vector>

class TreeListDelegate;

class CTreeListCtrl : public QTreeView {
    Q_OBJECT

public:
    explicit CTreeListCtrl(QWidget* parent = nullptr);
    ~CTreeListCtrl() override;

    // Set by the subclass from its small icons when it creates the window.
    void SetIndent(int indentUnit, int iconHeight);
    int GetIndentUnit() const { return m_nIndent; }
    int GetIconHeight() const { return m_nIconHeight; }
    // The subclass's small icons; it keeps them alive as long as the list.
    void SetImageList(const std::vector<QPixmap>* images) { m_pImages = images; }
    const std::vector<QPixmap>* GetImageList() const { return m_pImages; }
    void SetGridLines(bool on);
    bool HasGridLines() const { return m_bGridLines; }

    int InsertColumn(int column, const QString& heading, Qt::Alignment alignment = Qt::AlignLeft,
                     int width = 100);
    int GetColumnCount() const { return m_model.columnCount(); }
    Qt::Alignment GetColumnAlignment(int column) const {
        return m_model.GetColumnAlignment(column);
    }

    // Tree building and lookup. A missing item becomes an empty record.
    CTreeListNode* InsertRoot(std::unique_ptr<CTreeListItem> item = nullptr);
    CTreeListNode* InsertChild(CTreeListNode* parent,
                               std::unique_ptr<CTreeListItem> item = nullptr);
    void DeleteNode(CTreeListNode* node, int row);
    // Shows the node's children below its row, each collapsed; returns the last child's row.
    int Expand(CTreeListNode* node, int row);
    void Collapse(CTreeListNode* node);
    void ExpandAll(CTreeListNode* node);
    CTreeListNode* FindItemByCode(int code) const;
    // -1 while the node is hidden.
    int RowOf(const CTreeListNode* node) const;
    CTreeListNode* NextInSubtree(CTreeListNode* root, CTreeListNode* node) const;
    bool IsInSubtree(const CTreeListNode* root, const CTreeListNode* node) const;
    const std::vector<std::unique_ptr<CTreeListNode>>& GetRoots() const { return m_roots; }

    // The rows as shown.
    int GetRowCount() const { return m_model.rowCount(); }
    CTreeListNode* GetNodeAt(int row) const { return m_model.GetNode(row); }
    QString GetItemText(int row, int column) const { return m_model.GetText(row, column); }
    void SetItemText(int row, int column, const QString& text);
    void RedrawRow(int row) { m_model.RowChanged(row); }
    int GetSelectedRow() const;
    void SelectRow(int row);
    // The column, by display position, that keyboard editing and the focus cell refer to.
    int GetFocusColumn() const { return m_nFocusColumn; }

    // In-place editors.
    void EditCellText(int row, int column);
    void EditCellChoice(int row, int column, const QStringList& entries);
    // The open editor, if any.
    QWidget* GetEditor() const { return m_pEditor; }
    // Ends an open editor as if it had lost the focus: its text is stored.
    void CommitEditor();

    int GetRowHeight() const;
    // Where the editor of a cell goes, in client coordinates.
    QRect GetEditorRect(int row, int column) const;
    TreeListHit HitTest(const QPoint& point) const;

    // Used by the delegate when an editor opens and ends.
    void EditorOpened(QWidget* editor, const QModelIndex& index);
    void EndEdit(const TreeListEditResult& result);

protected:
    // Operations for the subclasses, with the behaviour every list starts from.
    virtual std::unique_ptr<CTreeListItem> CloneItem(const CTreeListItem& item);
    // >= 0 an icon of the image list, -1 no icon, -2 the record's swatch colour.
    virtual int GetItemImage(const CTreeListNode& node) const;
    virtual QColor GetFocusCellColor() const;
    virtual void OnEndEdit(CTreeListNode& node, const TreeListEditResult& result);
    virtual bool OnCellClick(Qt::KeyboardModifiers modifiers, const QPoint& point,
                             const TreeListHit& hit);
    virtual QPixmap CreateDragImage(int row);
    virtual bool CanExpand(CTreeListNode& node, int row);
    virtual void OnExpanded(CTreeListNode& node, int row);
    virtual bool CanCollapse(CTreeListNode& node);
    virtual void OnCollapsed(CTreeListNode& node);
    virtual bool CanDeleteByKey(CTreeListNode& node, int row);
    virtual bool CanExpandAllByKey(CTreeListNode& node, int row);
    virtual bool CanCollapseByKey(CTreeListNode& node, int row);
    virtual bool CanExpandByKey(CTreeListNode& node, int row);
    virtual bool HandleEnterKey();
    virtual void OnImageClick(CTreeListNode& node, const QPoint& point);
    virtual bool OnCellButton(CTreeListNode& node, Qt::KeyboardModifiers modifiers,
                              const QPoint& point);
    virtual bool OnCellCheck(CTreeListNode& node, Qt::KeyboardModifiers modifiers,
                             const QPoint& point);
    virtual bool CanClick(const TreeListHit& hit, bool doubleClick);
    virtual bool CanBeginDrag(int row);
    virtual void OnDrop(CTreeListNode& dragged, CTreeListNode& target);

    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TreeListRowPainter;

    CTreeListNode* AddNode(CTreeListNode* parent, std::unique_ptr<CTreeListItem> item);
    // Rows of the shown descendants of the node at `row`.
    int CountShownDescendants(int row) const;
    void MarkCollapsed(CTreeListNode& node);
    // Inserts the rows of the collapsed node's children below its row, drawing left as it is.
    int ShowChildren(CTreeListNode& node, int row);
    void ExpandAllShown(CTreeListNode& node);
    void RenumberRows();
    // Rows about to go take an editor open on them along, without a result.
    void RemoveRows(int row, int count);
    void ToggleRow(int row);
    void EnsureRowVisible(int row);
    void ScrollColumnIntoView(int displayColumn);
    void ScrollCellToLeftEdge(int column);
    int LogicalColumn(int displayColumn) const;
    bool IsOnExpandBox(int row, const QPoint& point) const;
    bool IsInIconColumn(int row, const QPoint& point) const;
    int RowLeft() const;
    // Left edge of the label area: after the indentation, after the icon when there is one.
    int LabelAreaLeft(int row) const;
    QRect ExpandBoxRect(int row) const;
    bool OpenEditor(int row, int column);

    TreeListModel m_model;
    TreeListDelegate* m_pDelegate;
    int m_nIndent = 0;
    int m_nIconHeight = 0;
    std::vector<std::unique_ptr<CTreeListNode>> m_roots;
    int m_nFocusColumn = 0;
    const std::vector<QPixmap>* m_pImages = nullptr;
    bool m_bGridLines = false;
    QPointer<QWidget> m_pEditor;
    QPersistentModelIndex m_editorIndex;
};
