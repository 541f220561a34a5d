#pragma once
// What the colour picker tells its owner, with the colour: the message numbers owners dispatch
// on, and the colour that stands for the default box.

#include <cstdint>

// The hot position changed.
constexpr int UWM_COLOR_PREVIEW = 0x7E9;
// A colour was chosen.
constexpr int UWM_COLOR_ACCEPT = 0x7EC;
// The choice was cancelled; the colour is the initial one.
constexpr int UWM_COLOR_CANCEL = 0x7ED;

constexpr uint32_t kDefaultBoxColor = 0xFF000000;
