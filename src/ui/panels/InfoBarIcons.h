#pragma once
// The small icons of the info bar's lists, cut from one strip of 16 x 16 pictures with
// white as the transparent colour.

#include <QPixmap>

#include <vector>

namespace infobar_icon {
inline constexpr int Patient = 0;
inline constexpr int Heart = 1;
inline constexpr int Lungs = 2;
inline constexpr int Vessels = 3;
inline constexpr int Head = 4;
inline constexpr int PumpConsole = 5;
inline constexpr int Interface = 6;
inline constexpr int GreenBall = 7;
inline constexpr int TealBall = 8;
inline constexpr int Filter = 9;
inline constexpr int DevicePanel = 10;
inline constexpr int Compartment = 11;
inline constexpr int Blank = 12;
inline constexpr int Size = 16;
} // namespace infobar_icon

// Loaded once; the lists keep a pointer to it for their whole life.
const std::vector<QPixmap>& InfoBarIcons();
