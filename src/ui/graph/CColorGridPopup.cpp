/*
 * Shows a popup of colour cells with optional default and custom boxes and signals to its owner
 * what the user points at and picks. The constructor lays out the window, finds the initial
 * colour's position and shows the popup at once. Mouse moves and arrow keys lead to MakeHot, which
 * sends previews; clicks, closing keys, a deactivated application and an outside hide lead to End,
 * which sends the result and schedules deletion. A cell's position number is also its index in
 * ColorTable. m_bEnded and m_bDialogOpen keep the hides that End causes from being taken for a
 * cancel.
 */
#include "graph/CColorGridPopup.h"

#include "common/ColorRef.h"
#include "graph/ColorGridMessages.h"
#include "graph/ColorGridPositions.h"
#include "graph/ColorTable.h"
#include "graph/Edge3D.h"

#include <QApplication>
#include <QColorDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <algorithm>

namespace {
// With the margin of 2 the other candidate for the cell size is 2 * 2 + 7 = 11, so this minimum
// decides and cells are 18 pixels wide.
constexpr int kMinimumCellSize = 18;
// The width of the raised 3-D edge around the popup, which is also its margin.
constexpr int kEdgeWidth = 2;
// The size the window starts with, before the layout gives it its own.
constexpr int kInitialSide = 100;
} // namespace

// The chosen colour starts as the initial one, so an accept before anything has become hot reports
// the initial colour unchanged.
CColorGridPopup::CColorGridPopup(const QPoint& screenPos, uint32_t initialColor, QWidget* owner,
                                 const QString& defaultText, const QString& customText)
    : QWidget(owner, Qt::Popup), m_nMargin(kEdgeWidth),
      m_nCellSize(std::max(kMinimumCellSize, 2 * m_nMargin + 7)), m_strDefaultText(defaultText),
      m_strCustomText(customText), m_font(QApplication::font("QMessageBox")),
      m_initialColor(initialColor), m_chosenColor(initialColor), m_pOwner(owner) {
    // End frees the window with deleteLater; a close must not delete it as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Without tracking, moves would arrive only while a button is held and nothing would become
    // hot by hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // Only the corner matters here: Layout reads it back from geometry() and replaces the size.
    setGeometry(QRect(screenPos, QSize(kInitialSide, kInitialSide)));
    Layout();
    m_nChosen = FindChosenPosition();
    // The application going to the background cancels the choice.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive) {
                    End(false);
                }
            });
    show();
    setFocus(Qt::PopupFocusReason);
}

// Builds the window from top to bottom: margin and grid first, then the default box's height, then
// the custom box at the bottom. The client rectangles go to m_defaultBox and m_customBox, which
// painting and hit testing use, so this has to run before either.
void CColorGridPopup::Layout() {
    const int m = m_nMargin;
    const int s = m_nCellSize;
    int textWidth = 0;
    int boxHeight = 0;
    if (HasDefaultBox() || HasCustomBox()) {
        const QFontMetrics metrics(m_font);
        // The wider of the two texts counts for both boxes, so the default box already has its
        // final width when the custom box is added. A missing text is empty and measures 0.
        textWidth = std::max(metrics.horizontalAdvance(m_strDefaultText),
                             metrics.horizontalAdvance(m_strCustomText)) +
                    2 * m;
        // With a font 16 pixels high this is 16 + 8 + 2 = 26; the box itself becomes 28 high, and
        // the window grows by 4 + 28 = 32 for it.
        boxHeight = metrics.height() + 4 * m + 2;
    }
    QRect window(geometry().topLeft(), QSize(2 * m + kGridColumns * s, 2 * m + kGridRows * s));
    if (HasDefaultBox()) {
        window.setWidth(std::max(window.width(), textWidth));
        m_defaultBox = QRect(m, m, window.width() - 2 * m, m + boxHeight);
        window.setHeight(window.height() + 2 * m + m_defaultBox.height());
    }
    if (HasCustomBox()) {
        window.setWidth(std::max(window.width(), textWidth));
        // The window's height so far is the top of this box, so the default box must have been
        // added before.
        m_customBox = QRect(m, window.height(), window.width() - 2 * m, m + boxHeight);
        window.setHeight(window.height() + 2 * m + m_customBox.height());
    }

    // Keep the window on the screen; near the bottom it goes above the owner.
    const QScreen* screen = QGuiApplication::screenAt(window.topLeft());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen at all the window is compared with itself, and none of the moves below
    // happens.
    const QRect area = screen ? screen->geometry() : window;
    if (window.right() > area.right()) {
        window.moveLeft(window.left() - (window.right() - area.right()));
    }
    // Tested after the right edge, so a window wider than the screen keeps its left side in view.
    if (window.left() < area.left()) {
        window.moveLeft(area.left());
    }
    if (window.bottom() > area.bottom()) {
        const int ownerHeight = m_pOwner ? m_pOwner->height() : 0;
        // A window 200 high at 900 with an owner 20 high moves to 900 - 200 - 20 = 680, which
        // clears the owner if the popup was opened at its lower edge.
        window.moveTop(window.top() - window.height() - ownerHeight);
    }
    setGeometry(window);
    // The popup is a top-level window, so this is in screen coordinates, as mouseReleaseEvent
    // needs it.
    m_windowRect = window;
    update();
}

// Cells run row by row from the left. Without a default box the first cell of the second row has
// its top at 18 + 2 = 20; with one, the whole grid moves down by the box's height and another
// margin.
QRect CColorGridPopup::GetCellRect(int cell) const {
    const int column = cell % kGridColumns;
    const int row = cell / kGridColumns;
    int top = row * m_nCellSize + m_nMargin;
    if (HasDefaultBox()) {
        top += m_defaultBox.height() + m_nMargin;
    }
    return QRect(column * m_nCellSize + m_nMargin, top, m_nCellSize, m_nCellSize);
}

// The default box is considered first, then the table, where the first entry with the colour wins.
// A colour found in neither counts as a custom one and marks the custom box, if there is one.
int CColorGridPopup::FindChosenPosition() const {
    if (m_initialColor == kDefaultBoxColor && HasDefaultBox()) {
        return kDefaultBoxPosition;
    }
    const auto found =
        std::find_if(ColorTable.begin(), ColorTable.end(),
                     [this](const auto& entry) { return entry.color == m_initialColor; });
    if (found != ColorTable.end()) {
        return static_cast<int>(found - ColorTable.begin());
    }
    return HasCustomBox() ? kCustomBoxPosition : kNoPosition;
}

int CColorGridPopup::PositionAt(const QPoint& point) const {
    // The boxes are tested with the point moved up and left by the margin, as the grid is.
    int x = point.x() - m_nMargin;
    int y = point.y() - m_nMargin;
    if (HasCustomBox() && m_customBox.contains(x, y)) {
        return kCustomBoxPosition;
    }
    if (HasDefaultBox() && m_defaultBox.contains(x, y)) {
        return kDefaultBoxPosition;
    }
    if (HasDefaultBox()) {
        y -= m_defaultBox.height();
    }
    // Integer division toward zero: a point just left of or above the grid still counts.
    const int row = y / m_nCellSize;
    const int column = x / m_nCellSize;
    // The column is tested by itself because one past the last would otherwise number the first
    // cell of the next row. The last test covers a final row that is not full.
    if (row < 0 || row >= kGridRows || column < 0 || column >= kGridColumns ||
        row * kGridColumns + column >= kGridCells) {
        return kNoPosition;
    }
    return row * kGridColumns + column;
}

// A position that is no box and no cell gives an empty rectangle, and updating an empty rectangle
// repaints nothing, so MakeHot can pass the initial -1 as it is.
QRect CColorGridPopup::PositionRect(int position) const {
    if (position == kDefaultBoxPosition) {
        return m_defaultBox;
    }
    if (position == kCustomBoxPosition) {
        return m_customBox;
    }
    return position >= 0 && position < kGridCells ? GetCellRect(position) : QRect();
}

// Repaints the old and the new position, since the raised edge leaves one and appears on the
// other. For a cell or the default box the colour is stored now, and End later accepts that stored
// value. The custom box has no colour until the dialog has run, so its preview carries the initial
// one.
void CColorGridPopup::MakeHot(int position) {
    const int previous = m_nHot;
    m_nHot = position;
    update(PositionRect(previous));
    update(PositionRect(position));
    if (position == kCustomBoxPosition) {
        SendToOwner(UWM_COLOR_PREVIEW, m_initialColor);
    } else if (position == kDefaultBoxPosition) {
        m_chosenColor = kDefaultBoxColor;
        SendToOwner(UWM_COLOR_PREVIEW, m_chosenColor);
    } else if (position >= 0 && position < kGridCells) {
        m_chosenColor = ColorTable[position].color;
        SendToOwner(UWM_COLOR_PREVIEW, m_chosenColor);
    }
}

void CColorGridPopup::SendToOwner(int message, uint32_t color) {
    switch (message) {
    case UWM_COLOR_PREVIEW:
        emit ColorPreview(color);
        break;
    case UWM_COLOR_ACCEPT:
        emit ColorAccept(color);
        break;
    case UWM_COLOR_CANCEL:
        emit ColorCancel(color);
        break;
    default:
        break;
    }
}

// An accept on the custom box first asks the colour dialog; any other accept sends what MakeHot
// stored. The message goes out before the window is hidden and freed, so slots connected directly
// can still query the popup.
void CColorGridPopup::End(bool accept) {
    if (m_bEnded) {
        return;
    }
    if (accept && m_nHot == kCustomBoxPosition) {
        // Set before hide(), whose hideEvent would otherwise end the choice as cancelled before
        // the dialog opens.
        m_bDialogOpen = true;
        // A popup keeps the mouse and the keys; the dialog needs them.
        hide();
        const QColor picked = QColorDialog::getColor(ToQColor(m_initialColor), m_pOwner);
        // A cancelled dialog returns an invalid colour, which turns the accept into a cancel.
        if (picked.isValid()) {
            m_chosenColor = FromQColor(picked);
        } else {
            accept = false;
        }
        m_bDialogOpen = false;
    }
    if (!accept) {
        // Undoes the colours that previews have stored, so a cancel reports the initial one.
        m_chosenColor = m_initialColor;
    }
    SendToOwner(accept ? UWM_COLOR_ACCEPT : UWM_COLOR_CANCEL, m_chosenColor);
    // An ending inside the colour dialog leaves the window to the ending that opened it.
    if (!m_bDialogOpen) {
        // Set before hide(), so that hideEvent does not send a second message. The deletion waits
        // for the event loop because End is often called from one of this object's own event
        // handlers.
        m_bEnded = true;
        hide();
        deleteLater();
    }
}

// Tool tips name the colour of the cell under the pointer. The boxes and margins have no name, so
// there an open tip is hidden.
bool CColorGridPopup::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (int cell = 0; cell < kGridCells; ++cell) {
            if (GetCellRect(cell).contains(help->pos())) {
                // Given the cell's rectangle, the tip goes away once the pointer leaves that cell.
                QToolTip::showText(help->globalPos(), QString::fromLatin1(ColorTable[cell].name),
                                   this, GetCellRect(cell));
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void CColorGridPopup::mouseMoveEvent(QMouseEvent* event) {
    const int position = PositionAt(event->position().toPoint());
    // Off every position the last hot one stays hot, and moves within one position send no further
    // previews.
    if (position != kNoPosition && position != m_nHot) {
        MakeHot(position);
    }
}

void CColorGridPopup::mousePressEvent(QMouseEvent* event) {
    // The popup has the mouse: a press outside it arrives here too.
    if (event->button() == Qt::LeftButton) {
        m_bButtonDown = true;
    }
}

void CColorGridPopup::mouseReleaseEvent(QMouseEvent* event) {
    // The release of the click that opened the popup comes without a press of its own.
    if (event->button() != Qt::LeftButton || !m_bButtonDown) {
        return;
    }
    // Inside the window this accepts whatever is hot, even when the button comes up on a margin.
    End(m_windowRect.contains(event->globalPosition().toPoint()));
}

// The arrows step from the hot position, and whether each box exists is passed along with it.
// Enter and Space accept what is hot; Escape cancels.
void CColorGridPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
        MakeHot(NextGridPosition(GridMove::Down, m_nHot, HasDefaultBox(), HasCustomBox()));
        return;
    case Qt::Key_Up:
        MakeHot(NextGridPosition(GridMove::Up, m_nHot, HasDefaultBox(), HasCustomBox()));
        return;
    case Qt::Key_Right:
        MakeHot(NextGridPosition(GridMove::Right, m_nHot, HasDefaultBox(), HasCustomBox()));
        return;
    case Qt::Key_Left:
        MakeHot(NextGridPosition(GridMove::Left, m_nHot, HasDefaultBox(), HasCustomBox()));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        End(true);
        return;
    case Qt::Key_Escape:
        m_chosenColor = m_initialColor;
        End(false);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CColorGridPopup::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closed from outside (the platform, the owner): the owner still hears of it.
    if (!m_bEnded && !m_bDialogOpen) {
        End(false);
    }
}

void CColorGridPopup::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(m_font);
    if (HasDefaultBox()) {
        PaintBox(painter, kDefaultBoxPosition, m_defaultBox, m_strDefaultText);
    }
    for (int cell = 0; cell < kGridCells; ++cell) {
        PaintCell(painter, cell);
    }
    if (HasCustomBox()) {
        PaintBox(painter, kCustomBoxPosition, m_customBox, m_strCustomText);
    }
    // Drawn last, over the cells and boxes.
    DrawEdge3D(painter, rect(), Edge3D::Raised, palette());
}

// Hot takes precedence over chosen: a cell that is both gets the raised edge and the plain button
// background.
void CColorGridPopup::PaintCell(QPainter& painter, int cell) {
    const QPalette& colors = palette();
    const QRect rect = GetCellRect(cell);
    const bool hot = cell == m_nHot;
    const bool chosen = cell == m_nChosen;
    painter.fillRect(rect, colors.color(chosen && !hot ? QPalette::Light : QPalette::Button));
    if (hot) {
        DrawEdge3D(painter, rect, Edge3D::RaisedInner, colors);
    } else if (chosen) {
        DrawEdge3D(painter, rect, Edge3D::SunkenOuter, colors);
    }
    // Three pixels on each side leave a swatch of 12 by 12 in a cell of 18.
    const int inset = m_nMargin + 1;
    const QRect swatch = rect.adjusted(inset, inset, -inset, -inset);
    painter.fillRect(swatch, ToQColor(ColorTable[cell].color));
    painter.setPen(colors.color(QPalette::Dark));
    painter.setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen extends one pixel beyond its rectangle's width and
    // height, so it is made one smaller to stay on the swatch.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void CColorGridPopup::PaintBox(QPainter& painter, int position, const QRect& box,
                               const QString& text) {
    const QPalette& colors = palette();
    const int m = m_nMargin;
    QRect rect = box;
    if (position == kCustomBoxPosition) {
        // The custom box sits under a separator line across its top.
        rect.setTop(rect.top() + 2 * m);
        painter.fillRect(rect, colors.color(QPalette::Button));
        const int left = box.left() + 2 * m;
        // For a box 100 wide starting at 2, the line runs from 6 to 97, four pixels short of the
        // box at both ends. A light line right under the dark one makes it look engraved.
        const int right = left + box.width() - 4 * m - 1;
        painter.setPen(colors.color(QPalette::Dark));
        painter.drawLine(left, box.top(), right, box.top());
        painter.setPen(colors.color(QPalette::Light));
        painter.drawLine(left, box.top() + 1, right, box.top() + 1);
    } else {
        painter.fillRect(rect, colors.color(QPalette::Button));
    }
    rect.adjust(1, 1, -1, -1);
    const bool hot = position == m_nHot;
    const bool chosen = position == m_nChosen;
    painter.fillRect(rect, colors.color(chosen && !hot ? QPalette::Midlight : QPalette::Button));
    if (position == kDefaultBoxPosition) {
        painter.setPen(colors.color(QPalette::Dark));
        painter.setBrush(Qt::NoBrush);
        // The frame lies 2 * m inside the box; the extra 1 at the right and bottom makes up for
        // the pen's width.
        painter.drawRect(rect.adjusted(2 * m, 2 * m, -2 * m - 1, -2 * m - 1));
    }
    if (hot) {
        DrawEdge3D(painter, rect, Edge3D::RaisedInner, colors);
    } else if (chosen) {
        DrawEdge3D(painter, rect, Edge3D::SunkenOuter, colors);
    }
    // Set again here because the frame and separator have left other pens in the painter; the text
    // goes over everything else.
    painter.setPen(colors.color(QPalette::ButtonText));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
}
