/*
 * Finds a node's successor by a linear search through its parent's children, or through the roots
 * without a parent.
 */
#include "panels/CTreeListNode.h"

CTreeListNode*
CTreeListNode::GetNextSibling(const std::vector<std::unique_ptr<CTreeListNode>>& roots) const {
    const auto& siblings = m_pParent ? m_pParent->m_children : roots;
    for (size_t i = 0; i + 1 < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return siblings[i + 1].get();
        }
    }
    return nullptr;
}
