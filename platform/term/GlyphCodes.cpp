/*
 * Builds, once in the constructor, the bytes for each code page 437 glyph, and works out those of
 * larger glyph numbers at each call. In UTF-8 the table holds encoded characters; in ASCII it
 * holds single bytes, some marked as needing the alternate set. unicodeBytes() falls back on that
 * table when the terminal has no Unicode, so both paths share one answer. Callers supply the
 * buffer, and must heed the alternate flag handed back with the bytes.
 */
#include "platform/term/GlyphCodes.h"

#include "platform/host/Cp437.h"
#include "platform/host/Unicode.h"
#include "platform/host/WidthAgreement.h"
#include "platform/ui/Glyphs.h"

#include <algorithm>
#include <cstring>

namespace term {

GlyphCodes::GlyphCodes(const TermCaps& caps, Charset charset) : charset_(charset) {
    // The alternate set's map: VT100 character -> the terminal's character.
    char acsMap[128] = {};
    // Both switching strings are needed: with either missing the map stays empty and line drawing
    // falls back to plain ASCII.
    if (!caps.smacs.empty() && !caps.rmacs.empty())
        for (size_t i = 0; i + 1 < caps.acsc.size(); i += 2) {
            auto from = static_cast<unsigned char>(caps.acsc[i]);
            if (from < 128) acsMap[from] = caps.acsc[i + 1];
        }
    for (int b = 0; b < 256; ++b) {
        Glyph& g = glyphs_[b];
        auto byte = static_cast<uint8_t>(b);
        if (charset_ == Charset::Utf8) {
            g.length = static_cast<uint8_t>(host::encodeUtf8(host::cp437ToUnicode(byte), g.bytes));
            continue;
        }
        char acs = host::cp437AcsChar(byte);
        if (acs != 0 && acsMap[static_cast<unsigned char>(acs)] != 0) {
            g.bytes[0] = acsMap[static_cast<unsigned char>(acs)];
            g.alternate = true;
        } else {
            g.bytes[0] = host::cp437AsciiFallback(byte);
        }
        g.length = 1;
    }
    alternateGlyphs_ = std::any_of(std::begin(glyphs_), std::end(glyphs_),
                                   [](const Glyph& g) { return g.alternate; });
}

int GlyphCodes::unicodeBytes(uint32_t g, char* to, bool& alternate) const {
    alternate = false;
    char32_t single;
    const std::u32string_view points = ui::glyphCodePoints(g, single);
    // A glyph number without code points still takes its column, as a question mark.
    if (points.empty()) {
        to[0] = '?';
        return 1;
    }
    if (charset_ == Charset::Ascii) {
        // The code page 437 glyph that looks the same, where there is one.
        const int byte = host::unicodeToCp437(points[0]);
        if (byte < 0) {
            to[0] = '?';
            return 1;
        }
        const Glyph& same = glyphs_[byte];
        alternate = same.alternate;
        std::memcpy(to, same.bytes, same.length);
        return same.length;
    }
    int n = 0;
    // A zero-width code point alone would join the character to its left
    // on the terminal; it is shown on a blank of its own.
    if (host::charWidth(points[0]) == 0) to[n++] = ' ';
    for (char32_t cp : points) {
        // Stops while four bytes, the longest UTF-8 form, still fit: with n at 61 a further code
        // point could pass 64.
        if (n + 4 > maxGlyphBytes) break;
        n += host::encodeUtf8(cp, to + n);
    }
    return n;
}

int GlyphCodes::narrowBytes(const ui::Cell& c, char* to, bool& alternate) const {
    if (c.ch < 256) {
        const Glyph& g = glyphs_[c.ch];
        alternate = g.alternate;
        std::memcpy(to, g.bytes, g.length);
        return g.length;
    }
    alternate = false;
    // This one byte serves both early returns below; unicodeBytes() overwrites it otherwise.
    to[0] = charset_ == Charset::Ascii ? '?' : ' ';
    if (c.ch == ui::wideTail) return 1;
    if (charset_ == Charset::Utf8 && ui::isWideGlyph(c.ch)) return 1;
    return unicodeBytes(c.ch, to, alternate);
}

bool GlyphCodes::disputedSlow(uint32_t g) const {
    // Without the wide bit, a wide character and a narrow one are tested by the same number
    // ranges.
    const uint32_t number = g & ~ui::wideGlyphBit;
    if (number == ui::wideTail) return false;
    if (number >= ui::clusterGlyphBase) return true;
    return !host::widthIsAgreed(static_cast<char32_t>(number - ui::unicodeGlyphBase));
}

int GlyphCodes::widest(uint32_t g, int columns) const {
    char32_t single;
    const std::u32string_view points = ui::glyphCodePoints(g, single);
    return std::max(columns, host::widestDrawing(points));
}

} // namespace term
