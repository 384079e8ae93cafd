#pragma once
// One screen cell: a code page 437 character byte and a PC text attribute
// (bits 0-3 foreground, 4-6 background, bit 7 bright background).

#include <cstdint>

namespace ui {

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    constexpr bool operator==(const Cell&) const = default;
};

} // namespace ui
