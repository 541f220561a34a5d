#pragma once
// The rows a CTreeListCtrl shows: the nodes reachable from the roots through expanded nodes, in
// preorder. Each row keeps its own copy of the texts, as a report list does; the record holds
// what the program stored, the row what the user sees.

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <vector>

class CTreeListNode;

class TreeListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TreeListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Every cell accepts an editor; the list decides which cells get one.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void InsertColumn(int column, const QString& heading, Qt::Alignment alignment);
    Qt::Alignment GetColumnAlignment(int column) const;

    // New rows showing the nodes' labels and column texts.
    void InsertRows(int row, const std::vector<CTreeListNode*>& nodes);
    void RemoveRows(int row, int count);

    CTreeListNode* GetNode(int row) const;
    QString GetText(int row, int column) const;
    void SetText(int row, int column, const QString& text);
    // Repaints the row, for changes the texts do not show (expand box, swatch).
    void RowChanged(int row);

private:
    struct Row {
        CTreeListNode* node;
        QStringList texts;
    };
    struct Column {
        QString heading;
        Qt::Alignment alignment;
    };

    bool IsValidRow(int row) const { return row >= 0 && row < static_cast<int>(m_rows.size()); }

    std::vector<Row> m_rows;
    std::vector<Column> m_columns;
};
