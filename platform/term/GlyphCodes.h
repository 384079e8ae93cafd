#pragma once
// The bytes that show each glyph on the terminal: the 256 code page 437
// glyphs as UTF-8, or as ASCII with the alternate character set for line
// drawing; Unicode characters and clusters as their UTF-8 (or the code page
// 437 glyph that looks the same, or "?", on a terminal without Unicode).
//
// Invariants: built once; a glyph's bytes are at most four, those of a
// Unicode glyph at most maxGlyphBytes; each code page 437 glyph takes one
// column on the terminal.

#include "platform/term/TermCaps.h"
#include "platform/ui/Cell.h"

#include <cstdint>

namespace term {

// How code page 437 glyphs reach the terminal: as UTF-8, or as 7-bit ASCII
// with the alternate character set for line drawing.
enum class Charset : uint8_t { Utf8, Ascii };

// How one code page 437 byte is written.
struct alignas(8) Glyph {
    char bytes[4] = {};
    uint8_t length = 0;
    bool alternate = false; // needs the alternate character set
};

class GlyphCodes {
public:
    GlyphCodes(const TermCaps& caps, Charset charset);

    Charset charset() const { return charset_; }
    bool utf8() const { return charset_ == Charset::Utf8; }
    // The table of the code page 437 glyphs, indexed by glyph number.
    const Glyph* table() const { return glyphs_; }
    const Glyph& operator[](uint32_t b) const { return glyphs_[b]; }
    // Whether some glyph is in the alternate set.
    bool anyAlternate() const { return alternateGlyphs_; }

    // The bytes of Unicode glyph `g` as the terminal shows it (a wide one
    // in two columns); answers their length (at most maxGlyphBytes) and
    // whether they need the alternate set.
    static constexpr int maxGlyphBytes = 64;
    int unicodeBytes(uint32_t g, char* to, bool& alternate) const;
    // The bytes of cell `c` shown in one column: a wide character's half is
    // a blank there ("?" on a terminal without Unicode).
    int narrowBytes(const ui::Cell& c, char* to, bool& alternate) const;

    // Whether the terminal is sent glyph `g` (a Unicode character or
    // cluster that it shows itself, not a tail or a half shown as a blank)
    // as a character whose width terminals dispute: a cluster, or a code
    // point outside host::widthIsAgreed. Never on a terminal without
    // Unicode, where every glyph is one byte.
    bool disputed(uint32_t g) const {
        return g >= 256 && charset_ == Charset::Utf8 && disputedSlow(g);
    }
    // The most columns a terminal may give disputed glyph `g`, which the
    // program shows in `columns`.
    int widest(uint32_t g, int columns) const;

private:
    bool disputedSlow(uint32_t g) const;

    Charset charset_;
    Glyph glyphs_[256];
    bool alternateGlyphs_ = false;
};

} // namespace term
