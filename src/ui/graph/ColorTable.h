#pragma once
// The 40 named colours of the colour picker's grid, in grid order. Several names do not
// describe their values; the values are what curves get.

#include <array>
#include <cstdint>

struct ColorTableEntry {
    uint32_t color; // 0x00BBGGRR
    const char* name;
};

constexpr int kColorTableSize = 40;

extern const std::array<ColorTableEntry, kColorTableSize> ColorTable;
