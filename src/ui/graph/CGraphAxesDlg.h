#pragma once
// "Graph Axes": asks which quantity a new graph window plots across and which up.

#include <QDialog>

#include <cstdint>

class QComboBox;

class CGraphAxesDlg : public QDialog {
    Q_OBJECT

public:
    explicit CGraphAxesDlg(QWidget* parent = nullptr);

    // The types of the selected entries; meaningful after OK.
    uint32_t XType() const;
    uint32_t YType() const;

    QComboBox* XCombo() const { return m_pXCombo; }
    QComboBox* YCombo() const { return m_pYCombo; }

private:
    QComboBox* m_pXCombo;
    QComboBox* m_pYCombo;
};
