#pragma once
// One screen cell: a character and a PC text attribute (bits 0-3
// foreground, 4-6 background, bit 7 bright background), in four bytes.
//
// The character `ch` is a glyph number (see Glyphs.h):
//   0 .. 255                   the code page 437 glyph of that byte;
//   unicodeGlyphBase + c       the Unicode character c (c >= 0x80; ASCII
//                              characters are their bytes, whose glyphs agree);
//   clusterGlyphBase + i       entry i of the cluster table: a character with
//                              the zero-width code points that follow it;
//   wideTail                   the right half of the wide character in the
//                              cell to the left.
// A cell that holds a wide character's left half is followed by a wideTail
// cell; a half without its partner is shown as a blank.

#include <cstdint>

namespace ui {

struct Cell {
    uint32_t ch : 24 = ' ';
    uint32_t attr : 8 = 0x07;
    constexpr bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 4);

} // namespace ui
