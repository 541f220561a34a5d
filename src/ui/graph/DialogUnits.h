#pragma once
// Dialog units, the measure the program's forms and dialogs are laid out in: a quarter of
// the font's average character width across, an eighth of its height down.

#include <QFont>
#include <QRect>

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int X(int units) const { return units * m_baseWidth / 4; }
    int Y(int units) const { return units * m_baseHeight / 8; }
    // A rectangle given as x, y, width, height in dialog units.
    QRect Rect(int x, int y, int width, int height) const {
        return QRect(X(x), Y(y), X(width), Y(height));
    }

private:
    int m_baseWidth;
    int m_baseHeight;
};
