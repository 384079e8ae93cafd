#pragma once
// Glyph numbers: what a Cell's `ch` holds beyond the 256 code page 437
// glyphs. A Unicode character is its code point above unicodeGlyphBase; a
// character with zero-width code points after it is an entry of one
// program-wide table of such clusters (with their width: the same code
// points can be one glyph of each width), made on first use and kept. A
// wide character's number has wideGlyphBit set, so that its width is known
// from the number alone.

#include "platform/host/Unicode.h"
#include "platform/ui/Cell.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ui {

inline constexpr uint32_t unicodeGlyphBase = 0x100;
inline constexpr uint32_t clusterGlyphBase = unicodeGlyphBase + 0x110000;
// The right half of a wide character; the clusters' numbers stay below it.
inline constexpr uint32_t wideTail = 0x7FFFFF;
inline constexpr uint32_t wideGlyphBit = 0x800000;

// The glyph that shows the code point `cp`: an ASCII character is its byte,
// a code point the terminal must not receive (a control, a surrogate, an
// unassigned or private code point, a line or paragraph separator) is shown
// as U+FFFD. `width` is charWidth(cp).
inline uint32_t glyphOfCodePoint(char32_t cp, int width) {
    if (cp < 0x80) return cp;
    if (!host::isShownCodePoint(cp)) return unicodeGlyphBase + 0xFFFD; // the replacement character
    return (unicodeGlyphBase + cp) | (width == 2 ? wideGlyphBit : 0);
}
inline uint32_t glyphOfCodePoint(char32_t cp) {
    return glyphOfCodePoint(cp, host::charWidth(cp));
}
// The glyph of the character `c` that begins at p, of several code points
// and at most two columns: an entry of the cluster table, wide when
// c.width is 2.
uint32_t glyphOfCluster(const uint8_t* p, const host::Utf8Char& c);
// The glyph of the character `c` that begins at p, at most two columns
// wide: an invalid byte is its code page 437 glyph, a code point alone
// glyphOfCodePoint, several code points a cluster.
inline uint32_t glyphOfChar(const uint8_t* p, const host::Utf8Char& c) {
    if (!c.valid) return p[0];
    // A character of one code point is that code point, whose UTF-8 length
    // tells it apart.
    const size_t baseLength = c.base < 0x80 ? 1 : c.base < 0x800 ? 2 : c.base < 0x10000 ? 3 : 4;
    if (baseLength >= c.bytes) return glyphOfCodePoint(c.base, c.width);
    return glyphOfCluster(p, c);
}
// The glyphs of the c.width cells of the character `c` that begins at p,
// which is wider than two columns (the terminal was not measured to join
// it): it is drawn as its parts, each a code point with the zero-width code
// points after it, as a terminal that does not join them shows them; a
// wide part is followed by its wideTail. The parts send the character's
// code points but the joiners (U+200D) between them, which would make a
// terminal join the next part to the one before.
void widePartGlyphs(const uint8_t* p, const host::Utf8Char& c, std::vector<uint32_t>& out);
// Whether glyph g is a Unicode character or cluster (not a code page 437
// glyph, not a wide tail).
inline bool isUnicodeGlyph(uint32_t g) {
    return g >= unicodeGlyphBase && g != wideTail;
}
// The code points glyph g stands for (isUnicodeGlyph(g)): one for a plain
// character (held in `single`), the base and its zero-width code points
// for a cluster (held by the table).
std::u32string_view glyphCodePoints(uint32_t g, char32_t& single);
// Whether glyph g is a wide character: it takes its cell and a wideTail
// after it.
inline bool isWideGlyph(uint32_t g) {
    return (g & wideGlyphBit) != 0;
}

// After cells [x1, x2) of a frame row of `width` cells were written: the
// halves of wide characters that lost their other half at the edges of the
// write - inside it or just outside - become blanks. Costs two comparisons
// where no Unicode glyph is near the edges.
void mendWideEdgesSlow(Cell* row, int width, int x1, int x2);
inline void mendWideEdges(Cell* row, int width, int x1, int x2) {
    if (x1 >= x2) return;
    const uint32_t near = row[x1].ch | row[x2 - 1].ch | (x1 > 0 ? row[x1 - 1].ch : 0u) |
                          (x2 < width ? row[x2].ch : 0u);
    if (near >= unicodeGlyphBase) mendWideEdgesSlow(row, width, x1, x2);
}

} // namespace ui
