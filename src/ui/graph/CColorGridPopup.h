#pragma once
// The popup that lets the user choose a curve colour: a grid of 40 named colours, optionally a
// default box above it and a custom box below it that opens the system colour dialog. It
// follows the mouse and the arrow keys, tells its owner what happens through the signals below
// (the colour as 0x00BBGGRR; 0xFF000000 for the default box) and frees itself when the choice
// ends, so the owner keeps no pointer to it.

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>

class CColorGridPopup : public QWidget {
    Q_OBJECT

public:
    // Opens at once with its top left corner at `screenPos`. A box exists only with a text.
    CColorGridPopup(const QPoint& screenPos, uint32_t initialColor, QWidget* owner,
                    const QString& defaultText = QString(), const QString& customText = QString());

    int GetHotPosition() const { return m_nHot; }
    int GetChosenPosition() const { return m_nChosen; }
    uint32_t GetChosenColor() const { return m_chosenColor; }
    int GetMargin() const { return m_nMargin; }
    int GetCellSize() const { return m_nCellSize; }
    // In client coordinates.
    QRect GetCellRect(int cell) const;
    QRect GetDefaultBoxRect() const { return m_defaultBox; }
    QRect GetCustomBoxRect() const { return m_customBox; }

signals:
    // UWM_COLOR_PREVIEW: the hot position changed.
    void ColorPreview(uint32_t color);
    // UWM_COLOR_ACCEPT: a colour was chosen.
    void ColorAccept(uint32_t color);
    // UWM_COLOR_CANCEL: the choice was cancelled; the colour is the initial one.
    void ColorCancel(uint32_t color);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool HasDefaultBox() const { return !m_strDefaultText.isEmpty(); }
    bool HasCustomBox() const { return !m_strCustomText.isEmpty(); }
    void Layout();
    int FindChosenPosition() const;
    // The position under a point, or kNoPosition when the point is on no cell or box.
    int PositionAt(const QPoint& point) const;
    QRect PositionRect(int position) const;
    void MakeHot(int position);
    void End(bool accept);
    void SendToOwner(int message, uint32_t color);
    void PaintCell(QPainter& painter, int cell);
    void PaintBox(QPainter& painter, int position, const QRect& box, const QString& text);

    int m_nMargin;
    int m_nCellSize;
    int m_nHot = -1;
    int m_nChosen = -1;
    QString m_strDefaultText;
    QString m_strCustomText;
    QRect m_customBox;
    QRect m_defaultBox;
    // Screen coordinates: a button released inside accepts, outside cancels.
    QRect m_windowRect;
    QFont m_font;
    uint32_t m_initialColor;
    uint32_t m_chosenColor;
    QWidget* m_pOwner;
    bool m_bDialogOpen = false;
    bool m_bButtonDown = false;
    bool m_bEnded = false;
};
