#pragma once
// The cell layout the terminal writer relies on, named once and checked,
// and the scans over rows of cells that read it: comparing rows, hashing
// them, and finding the wide characters and their tails.
//
// A ui::Cell is one little-endian 32-bit word: the glyph number in the low
// three bytes, the PC attribute in the high byte. Glyph numbers below 256
// are code page 437 glyphs; the numbers from ui::wideTail on are the wide
// tail and the wide characters (ui::wideGlyphBit), so bits 22 and 23 of a
// word tell a row with either from one without.

#include "platform/ui/Cell.h"
#include "platform/ui/Glyphs.h"
#include "platform/ui/ScreenBuffer.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace term {

namespace cellLayout {
// The glyph number: the word's low three bytes.
inline constexpr uint32_t glyphMask = 0x00FFFFFF;
// The attribute: the word's high byte.
inline constexpr int attrShift = 24;
// Set in the word of a wide character or a tail, and in no other.
inline constexpr uint32_t wideOrTailBits = 0x00C00000;
} // namespace cellLayout

static_assert(sizeof(ui::Cell) == 4, "a cell is one 32-bit word");
static_assert(std::endian::native == std::endian::little, "cells are read as little-endian words");
static_assert(ui::wideTail >> 22 == 1 && ui::clusterGlyphBase < 1u << 22 &&
                  (ui::wideGlyphBit & cellLayout::wideOrTailBits) != 0,
              "wide characters and tails are the glyph numbers with bit 22 or 23 set");
static_assert(ui::wideGlyphBit > ui::wideTail && ui::wideTail >= ui::clusterGlyphBase,
              "the glyph numbers from wideTail on are the tail and the wide characters");
static_assert((ui::wideGlyphBit | ui::wideTail) <= cellLayout::glyphMask,
              "glyph numbers fit in the word's low three bytes");

// The cell as its word.
inline uint32_t cellWord(const ui::Cell& c) {
    uint32_t u;
    std::memcpy(&u, &c, 4);
    return u;
}

// Whether two cells are equal, compared as words.
inline bool sameCell(const ui::Cell& a, const ui::Cell& b) {
    return cellWord(a) == cellWord(b);
}

// How many of the first (leadingSame) or last (trailingSame) of `n` cells
// of `a` and `b` are equal; compared eight at a time where SSE2 is there.
int leadingSame(const ui::Cell* a, const ui::Cell* b, int n);
int trailingSame(const ui::Cell* a, const ui::Cell* b, int n);
// How many of the `w` cells of `a` and `b` differ.
int differingCells(const ui::Cell* a, const ui::Cell* b, int w);
// A hash of the `w` cells of a row; equal hashes must be confirmed by
// comparing the cells.
uint64_t rowHash(const ui::Cell* row, int w);

// Whether a row holds a wide character or a tail.
enum class RowGlyphs : uint8_t { Unknown, NoWide, WideToo };
// rowGlyphs of the first n cells of `row`, sixteen cells a step.
RowGlyphs rowGlyphs(const ui::Cell* row, int n);

// Of the first n (at most 8) cells, bit x set for each that holds a wide
// tail, or a wide character.
struct PairCells {
    unsigned tail = 0, wide = 0;
};
PairCells pairCells(const ui::Cell* cells, int n);

// The frame being flushed, with the rowGlyphs of its rows measured once a
// flush, when first asked for. Valid between begin() and the flush's end.
class FlushedFrame {
public:
    // Starts a flush of `frame`, whose rows are written `width` cells wide
    // on a screen of `height` rows.
    void begin(const ui::ScreenBuffer& frame, int width, int height) {
        frame_ = &frame;
        width_ = width;
        glyphs_.assign(static_cast<size_t>(height), RowGlyphs::Unknown);
    }
    const ui::ScreenBuffer& frame() const { return *frame_; }
    // The cells of the rows being written: min(screen width, frame width).
    int width() const { return width_; }
    // rowGlyphs of row y.
    RowGlyphs rowGlyphs(int y) const {
        RowGlyphs& known = glyphs_[static_cast<size_t>(y)];
        if (known == RowGlyphs::Unknown) known = term::rowGlyphs(frame_->row(y), width_);
        return known;
    }

private:
    const ui::ScreenBuffer* frame_ = nullptr;
    int width_ = 0;
    mutable std::vector<RowGlyphs> glyphs_;
};

} // namespace term
