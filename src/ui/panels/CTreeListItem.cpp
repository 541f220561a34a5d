/*
 * Keeps one row's texts and edit settings by column number. Reading a column that has no entry
 * yields a default and stores nothing, while writing a text past the end lengthens the list.
 */
#include "panels/CTreeListItem.h"

int CTreeListItem::GetCellKind(int column) const {
    const auto found = m_cellKinds.find(column);
    if (found == m_cellKinds.end()) {
        return CELL_READONLY;
    }
    return found->second;
}

bool CTreeListItem::IsEditable(int column) const {
    const int kind = GetCellKind(column);
    return kind == CELL_TEXT || kind == CELL_CHOICE;
}

QStringList CTreeListItem::GetChoices(int column) const {
    const auto found = m_choices.find(column);
    return found == m_choices.end() ? QStringList() : found->second;
}

QString CTreeListItem::GetText(int column) const {
    if (column == 0) {
        return m_strLabel;
    }
    const int entry = column - 1;
    return entry >= 0 && entry < m_columnTexts.size() ? m_columnTexts[entry] : QString();
}

void CTreeListItem::SetText(int column, const QString& text) {
    if (column == 0) {
        m_strLabel = text;
        return;
    }
    const int entry = column - 1;
    if (entry < 0) {
        return;
    }
    // Column 3 on an empty list means entry 2, so three empty texts are appended before the last
    // is assigned.
    while (m_columnTexts.size() <= entry) {
        m_columnTexts.append(QString());
    }
    m_columnTexts[entry] = text;
}
