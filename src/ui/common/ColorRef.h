#pragma once
// Colours travel through the program as 32-bit values 0x00BBGGRR; Qt paints with QColor.

#include <QColor>

#include <cstdint>

constexpr uint32_t MakeColorRef(int red, int green, int blue) {
    return static_cast<uint32_t>(red & 0xFF) | (static_cast<uint32_t>(green & 0xFF) << 8) |
           (static_cast<uint32_t>(blue & 0xFF) << 16);
}

// The top byte is a flag (0xFF000000 is the colour picker's default box), never drawn.
inline QColor ToQColor(uint32_t color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

inline uint32_t FromQColor(const QColor& color) {
    return MakeColorRef(color.red(), color.green(), color.blue());
}
