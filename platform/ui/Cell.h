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
//                              cell to the left;
// and the number of a wide character (its first code point is wide) has
// wideGlyphBit set besides. A cell that holds a wide character's left half
// is followed by a wideTail cell; a half without its partner is shown as a
// blank.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ui {

struct Cell {
    uint32_t ch : 24 = ' ';
    uint32_t attr : 8 = 0x07;
    constexpr bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 4);

inline Cell makeCell(uint32_t glyph, uint8_t attr) {
    Cell c;
    c.ch = glyph;
    c.attr = attr;
    return c;
}

// The four bytes of a cell as one number.
inline uint32_t cellBits(Cell c) {
    uint32_t v;
    std::memcpy(&v, &c, 4);
    return v;
}

// Sets the n cells from `to` to `c`, four at a time where SSE2 is there.
inline void fillCells(Cell* to, long n, Cell c) {
    long i = 0;
#if defined(__SSE2__)
    if (n >= 4) {
        // The last store may overlap the one before.
        const __m128i v = _mm_set1_epi32(static_cast<int>(cellBits(c)));
        for (; i + 4 <= n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
        if (i < n) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 4), v);
        return;
    }
#endif
    for (; i < n; ++i)
        to[i] = c;
}

// An allocator for cell buffers that are filled with fillCells as they grow:
// it leaves the new cells unset instead of setting each to a blank first.
// A cell is an aggregate of plain numbers, so the storage holds cells as it
// is; everything else is std::allocator's.
template <class T> struct UnsetCellAllocator : std::allocator<T> {
    using value_type = T;
    template <class U> struct rebind { using other = UnsetCellAllocator<U>; };
    UnsetCellAllocator() = default;
    template <class U> UnsetCellAllocator(const UnsetCellAllocator<U>&) noexcept {}
    void construct(Cell*) noexcept {}
};
using CellVector = std::vector<Cell, UnsetCellAllocator<Cell>>;

} // namespace ui
