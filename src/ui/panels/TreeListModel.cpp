/*
 * Keeps a flat table of the shown rows for Qt's views, each row pairing a node with its own texts.
 * Cell 0 holds the label and the record's column texts follow it. Insertions and removals run
 * between Qt's begin and end calls, so attached views and their indexes stay in step. The nodes
 * are plain pointers that the model does not own: their rows must be removed before the nodes are
 * destroyed.
 */
#include "panels/TreeListModel.h"

#include "panels/CTreeListNode.h"

#include <algorithm>

// No row has children here; depth in the tree exists only in the nodes.
int TreeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TreeListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TreeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !IsValidRow(index.row())) {
        return QVariant();
    }
    if (role == Qt::ToolTipRole) {
        // An item's own tip wins; without one, the request falls through to the cell's text below.
        const CTreeListNode* node = m_rows[static_cast<size_t>(index.row())].node;
        if (node != nullptr && !node->GetItem().GetToolTip().isEmpty()) {
            // Over the label, the tip starts with it whole: a narrow column cuts it.
            const QString& tip = node->GetItem().GetToolTip();
            const QString& label = node->GetItem().GetLabel();
            if (index.column() == 0 && !tip.startsWith(label)) {
                return label + QLatin1Char('\n') + tip;
            }
            return tip;
        }
    }
    // A text cut short with "..." can be read whole in its tool tip.
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole) {
        return GetText(index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(GetColumnAlignment(index.column()) | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant TreeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(m_columns.size())) {
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        return m_columns[section].heading;
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(m_columns[section].alignment | Qt::AlignVCenter);
    }
    return QVariant();
}

Qt::ItemFlags TreeListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void TreeListModel::InsertColumn(int column, const QString& heading, Qt::Alignment alignment) {
    column = std::clamp(column, 0, static_cast<int>(m_columns.size()));
    beginInsertColumns(QModelIndex(), column, column);
    m_columns.insert(m_columns.begin() + column, Column{heading, alignment});
    // Cells at and after the new column move right. A row with fewer texts than that is left
    // short, which GetText reads as empty and SetText fills up later.
    for (Row& row : m_rows) {
        if (column <= row.texts.size()) {
            row.texts.insert(column, QString());
        }
    }
    endInsertColumns();
}

Qt::Alignment TreeListModel::GetColumnAlignment(int column) const {
    if (column < 0 || column >= static_cast<int>(m_columns.size())) {
        return Qt::AlignLeft;
    }
    return m_columns[column].alignment;
}

void TreeListModel::InsertRows(int row, const std::vector<CTreeListNode*>& nodes) {
    // Qt's range includes its last row, so an empty list must not get as far as beginInsertRows:
    // three nodes at row 5 announce rows 5 to 7, none would announce 5 to 4.
    if (nodes.empty()) {
        return;
    }
    row = std::clamp(row, 0, static_cast<int>(m_rows.size()));
    beginInsertRows(QModelIndex(), row, row + static_cast<int>(nodes.size()) - 1);
    std::vector<Row> inserted;
    inserted.reserve(nodes.size());
    for (CTreeListNode* node : nodes) {
        QStringList texts = node->GetItem().GetColumnTexts();
        texts.prepend(node->GetItem().GetLabel());
        inserted.push_back(Row{node, texts});
    }
    m_rows.insert(m_rows.begin() + row, inserted.begin(), inserted.end());
    endInsertRows();
}

void TreeListModel::RemoveRows(int row, int count) {
    if (count <= 0 || !IsValidRow(row)) {
        return;
    }
    // With 10 rows, removing 5 from row 8 on removes rows 8 and 9.
    count = std::min(count, static_cast<int>(m_rows.size()) - row);
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    endRemoveRows();
}

CTreeListNode* TreeListModel::GetNode(int row) const {
    return IsValidRow(row) ? m_rows[row].node : nullptr;
}

QString TreeListModel::GetText(int row, int column) const {
    if (!IsValidRow(row) || column < 0 || column >= m_rows[row].texts.size()) {
        return QString();
    }
    return m_rows[row].texts[column];
}

void TreeListModel::SetText(int row, int column, const QString& text) {
    if (!IsValidRow(row) || column < 0) {
        return;
    }
    QStringList& texts = m_rows[row].texts;
    // Pads a short row: with 2 texts, setting column 4 first adds three empty ones. The item's
    // record is not touched.
    while (texts.size() <= column) {
        texts.append(QString());
    }
    texts[column] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void TreeListModel::RowChanged(int row) {
    // The signal names no roles, which tells views that anything in the row may have changed.
    // Without columns the last index would be column -1.
    if (IsValidRow(row) && !m_columns.empty()) {
        emit dataChanged(index(row, 0), index(row, static_cast<int>(m_columns.size()) - 1));
    }
}
