#pragma once
// One node of a CTreeListCtrl's tree: the record, its children in insertion order and where its
// row is while it is shown.

#include "panels/CTreeListItem.h"

#include <memory>
#include <vector>

class CTreeListNode {
public:
    explicit CTreeListNode(std::unique_ptr<CTreeListItem> item, CTreeListNode* parent)
        : m_pItem(std::move(item)), m_pParent(parent), m_nLevel(parent ? parent->m_nLevel + 1 : 1) {
    }

    CTreeListItem& GetItem() { return *m_pItem; }
    const CTreeListItem& GetItem() const { return *m_pItem; }
    CTreeListNode* GetParent() const { return m_pParent; }
    // 1 for a root.
    int GetLevel() const { return m_nLevel; }
    // True while the children are hidden; a node without children is never collapsed.
    bool IsCollapsed() const { return m_bCollapsed; }
    bool HasChildren() const { return !m_children.empty(); }
    const std::vector<std::unique_ptr<CTreeListNode>>& GetChildren() const { return m_children; }
    // The cached row; stale while the node is hidden (CTreeListCtrl::RowOf tells).
    int GetRow() const { return m_nRow; }

    // The next node with the same parent, none for the last child.
    CTreeListNode* GetNextSibling(const std::vector<std::unique_ptr<CTreeListNode>>& roots) const;

private:
    friend class CTreeListCtrl;

    std::unique_ptr<CTreeListItem> m_pItem;
    std::vector<std::unique_ptr<CTreeListNode>> m_children;
    CTreeListNode* m_pParent;
    bool m_bCollapsed = false;
    int m_nRow = -1;
    int m_nLevel;
};
