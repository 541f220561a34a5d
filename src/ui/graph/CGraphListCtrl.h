#pragma once
// The curve list of a graph window's settings form: one row per curve of the window's plot,
// in the order the curves were added, and one empty row at the end. Choosing the names of
// the empty row adds a curve; choosing other names moves a curve to them; Delete removes
// it; a double click on its swatch opens the colour picker for it. Two curves never share
// a pair of indices.

#include "graph/CColorGridPopup.h"
#include "panels/CTreeListCtrl.h"

#include <QPixmap>
#include <QPointer>

#include <cstdint>
#include <utility>
#include <vector>

struct GraphCurve;
struct GraphPlot;

class CGraphListCtrl : public CTreeListCtrl {
    Q_OBJECT

public:
    explicit CGraphListCtrl(QWidget* parent = nullptr);
    ~CGraphListCtrl() override;

    // The columns and the first, empty row for the plot's two types.
    void Fill(GraphPlot& plot);

    // The index a cell text stands for in a column of the type, -1 for none.
    static int32_t NameToIndex(uint32_t type, const QString& text);
    // The names a cell of the type offers.
    static QStringList NamesFor(uint32_t type);
    // The name of the index in a column of the type, empty for none.
    static QString IndexToName(uint32_t type, int32_t index);
    // A curve's name as the legend shows it: its compartment or connection, or in a phase
    // plot "x / y" where the two differ.
    static QString CurveName(uint32_t xType, uint32_t yType, int32_t xIndex, int32_t yIndex);

    // The colour picker while it is open for a curve.
    CColorGridPopup* ColorPopup() const { return m_pPopup; }

protected:
    int GetItemImage(const CTreeListNode& node) const override;
    void OnEndEdit(CTreeListNode& node, const TreeListEditResult& result) override;
    bool CanDeleteByKey(CTreeListNode& node, int row) override;
    void OnImageClick(CTreeListNode& node, const QPoint& point) override;
    // A click on the swatch only selects its row, so that a double click there reaches the
    // swatch instead of the drop-down the first click would open.
    bool OnCellClick(Qt::KeyboardModifiers modifiers, const QPoint& point,
                     const TreeListHit& hit) override;

private:
    using IndexPair = std::pair<int32_t, int32_t>;

    bool IsTimePlot() const;
    uint32_t ColumnType(int column) const;
    IndexPair RowPair(const CTreeListNode& node) const;
    // Position of the curve with the pair in the plot, -1 for none.
    int FindCurve(const IndexPair& pair) const;
    void AppendEmptyRow();
    // A row naming the curve, or the empty row for none.
    void AppendRow(const GraphCurve* curve);
    void ShowDuplicate();
    void OnColorAccept(uint32_t color);

    GraphPlot* m_pPlot = nullptr;
    std::vector<QPixmap> m_images;
    int m_nNextCode = 1;
    QPointer<CColorGridPopup> m_pPopup;
    // The curve and the row the open colour picker is for.
    int m_nColorCurve = -1;
    int m_nColorRowCode = -1;
};
