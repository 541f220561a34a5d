#pragma once
// The record behind one row of a CTreeListCtrl: its texts, how its cells are edited, its icon
// and the code by which the owning list finds it again.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

// How a cell is edited in place; a column without a kind, or with any other value, is read-only.
enum CellKind : int {
    CELL_TEXT = 0,
    CELL_CHOICE = 1,
    CELL_READONLY = 5,
};

class CTreeListItem {
public:
    CTreeListItem() = default;
    explicit CTreeListItem(const QString& label, int code = -1)
        : m_strLabel(label), m_nCode(code) {}

    // CELL_TEXT, CELL_CHOICE or CELL_READONLY, whatever was stored.
    int GetCellKind(int column) const;
    void SetCellKind(int column, int kind) { m_cellKinds[column] = kind; }
    bool IsEditable(int column) const;

    // The entries of a CELL_CHOICE cell, empty when it has none.
    QStringList GetChoices(int column) const;
    void SetChoices(int column, const QStringList& entries) { m_choices[column] = entries; }

    const QString& GetLabel() const { return m_strLabel; }
    void SetLabel(const QString& label) { m_strLabel = label; }

    // Column 0 is the label; entry k of the column texts belongs to column k + 1.
    QString GetText(int column) const;
    void SetText(int column, const QString& text);
    const QStringList& GetColumnTexts() const { return m_columnTexts; }

    // Shown over the row's cells in place of their text when not empty.
    const QString& GetToolTip() const { return m_toolTip; }
    void SetToolTip(const QString& text) { m_toolTip = text; }

    // Drawn in bold, for a row that stands out (an edit not yet applied).
    bool IsEmphasized() const { return m_emphasized; }
    void SetEmphasized(bool emphasized) { m_emphasized = emphasized; }

    int GetImage() const { return m_nImage; }
    void SetImage(int image) { m_nImage = image; }

    int GetCode() const { return m_nCode; }
    void SetCode(int code) { m_nCode = code; }

    // 0x00BBGGRR, drawn as a square in place of the icon when the image index is -2.
    uint32_t GetSwatchColor() const { return m_swatchColor; }
    void SetSwatchColor(uint32_t color) { m_swatchColor = color; }

private:
    std::map<int, int> m_cellKinds;
    std::map<int, QStringList> m_choices;
    QString m_strLabel;
    QStringList m_columnTexts;
    QString m_toolTip;
    bool m_emphasized = false;
    int m_nImage = -1;
    int m_nCode = -1;
    uint32_t m_swatchColor = 0xFFFFFFFF;
};
