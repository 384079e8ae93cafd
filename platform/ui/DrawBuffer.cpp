/*
 * Composes one row of screen cells from characters, byte strings, marked-up strings, locale text
 * and ready-made cells, clipping each piece to columns 0 to maxWidth. Cells are blanked lazily:
 * set_ marks how far the row holds defined cells, so a write first covers the gap before it and
 * then extends the mark. The host helpers below measure and step through text by the same
 * character rules that moveHostStr draws with, so widths and cut points agree with the picture.
 */
#include "DrawBuffer.h"

#include "Glyphs.h"

#include <algorithm>

namespace ui {

// Const because blanking the unset cells up to `end` only makes real what a reader is meant to
// find there; set_ therefore changes even in a const buffer.
void DrawBuffer::setBlanks(int end) const {
    fillCells(data_ + set_, end - set_, Cell{});
    set_ = end;
}

// An `attr` of 0 keeps the attributes already in the row and replaces only the characters. With
// indent -2 and count 5, cells 0 to 2 are written.
void DrawBuffer::moveChar(int indent, uint8_t ch, uint8_t attr, int count) {
    const int begin = std::max(0, indent);
    const int end = std::min(maxWidth, indent + count);
    if (begin >= end) return;
    if (attr) {
        cover(begin);
        fillCells(data_ + begin, end - begin, Cell{ch, attr});
        extend(end);
    } else {
        // The old attributes survive here, so the whole range must be defined before the
        // characters go in, not just the part before it.
        cover(end);
        for (int i = begin; i < end; ++i)
            data_[i].ch = ch;
    }
}

int DrawBuffer::moveStr(int indent, std::string_view s, uint8_t attr) {
    if (s.empty()) return 0;
    const long size = static_cast<long>(s.size());
    const int begin = std::max(0, indent);
    const int end = static_cast<int>(std::min<long>(maxWidth, indent + size));
    if (begin < end) {
        const char* from = s.data() + (begin - indent);
        if (attr) {
            cover(begin);
            for (int i = begin; i < end; ++i)
                data_[i] = Cell{static_cast<uint8_t>(from[i - begin]), attr};
            extend(end);
        } else {
            cover(end);
            for (int i = begin; i < end; ++i)
                data_[i].ch = static_cast<uint8_t>(from[i - begin]);
        }
    }
    // A text that runs past the buffer counts up to the first byte that
    // did not fit, as callers have always been told.
    if (indent + size > maxWidth) return std::max(1, maxWidth - indent + 1);
    // The sum is taken in long. Ten bytes starting three columns before maxWidth write 3 cells but
    // answer 4; a start beyond the edge answers 1.
    return static_cast<int>(size);
}

// The low byte of `attrs` colours normal text, the high byte the text between tildes. "~F~ile"
// draws F with the high byte, "ile" with the low one, and answers 4. Both bytes are stored as
// given, even 0.
int DrawBuffer::moveCStr(int indent, std::string_view s, uint16_t attrs) {
    cover(std::clamp(indent, 0, maxWidth));
    bool hot = false;
    int n = 0;
    for (char c : s) {
        if (c == '~') {
            hot = !hot;
            continue;
        }
        // Counted before clipping, so characters left of column 0 and the first one past the edge
        // are part of the answer.
        int i = indent + n++;
        if (i < 0) continue;
        if (i >= maxWidth) break;
        data_[i].ch = static_cast<uint8_t>(c);
        data_[i].attr = hot ? static_cast<uint8_t>(attrs >> 8) : static_cast<uint8_t>(attrs);
        extend(i + 1);
    }
    return n;
}

// Answers the columns advanced from `indent`, not bytes.
int DrawBuffer::moveHostStr(int indent, std::string_view s, uint8_t attr) {
    if (!host::utf8Locale() || host::isAscii(s)) return moveStr(indent, s, attr);
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const size_t n = s.size();
    int x = indent;
    cover(std::clamp(indent, 0, maxWidth));
    auto put = [&](int at, uint32_t glyph) {
        if (at < 0 || at >= maxWidth) return;
        if (attr) {
            data_[at] = Cell{glyph, attr};
        } else {
            cover(at + 1);
            data_[at].ch = glyph;
        }
        extend(at + 1);
    };
    for (size_t at = 0; at < n && x < maxWidth;) {
        // ASCII before ASCII is one cell.
        if (p[at] < 0x80 && (at + 1 == n || p[at + 1] < 0x80)) {
            put(x++, p[at++]);
            continue;
        }
        // ASCII followed by a non-ASCII byte comes here too, since that byte may begin a
        // zero-width mark belonging to the same cell.
        const host::Utf8Char c = host::nextUtf8Char(p + at, n - at);
        if (c.width == 1) {
            put(x++, glyphOfChar(p + at, c));
        } else {
            // Part of a character is blank: at either end of the buffer.
            const bool whole = x >= 0 && x + c.width <= maxWidth;
            if (c.width == 2) {
                put(x, whole ? glyphOfChar(p + at, c) : ' ');
                put(x + 1, whole ? wideTail : ' ');
            } else {
                // Static so that its storage is reused from one character to the next.
                static std::vector<uint32_t> parts;
                widePartGlyphs(p + at, c, parts);
                for (int k = 0; k < c.width; ++k)
                    put(x + k, whole ? parts[static_cast<size_t>(k)] : ' ');
            }
            x += c.width;
        }
        at += c.bytes;
    }
    return x - indent;
}

int hostStrWidth(std::string_view s) {
    if (!host::utf8Locale() || host::isAscii(s)) return static_cast<int>(s.size());
    int columns = 0;
    for (size_t at = 0; at < s.size();) {
        int w;
        at += hostCharAt(s, at, w);
        columns += w;
    }
    return columns;
}

// Never splits a character: with 3 columns and two double-width characters, the first leaves 1
// column, the second does not fit, and only the first one's bytes are counted.
size_t hostStrPrefix(std::string_view s, int columns) {
    if (columns <= 0) return 0;
    if (!host::utf8Locale() || host::isAscii(s))
        return std::min(s.size(), static_cast<size_t>(columns));
    size_t at = 0;
    while (at < s.size()) {
        int w;
        const size_t len = hostCharAt(s, at, w);
        if (w > columns) break;
        columns -= w;
        at += len;
    }
    return at;
}

// At the end of the text the length is 0 but `width` is still 1, so loops must test the position
// themselves.
size_t hostCharAt(std::string_view s, size_t at, int& width) {
    width = 1;
    if (at >= s.size()) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    if (!host::utf8Locale() || (p[at] < 0x80 && (at + 1 == s.size() || p[at + 1] < 0x80))) return 1;
    const host::Utf8Char c = host::nextUtf8Char(p + at, s.size() - at);
    width = c.width;
    return c.bytes;
}

size_t hostCharBefore(std::string_view s, size_t at) {
    if (at == 0) return 0;
    if (!host::utf8Locale()) return 1;
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    return host::prevUtf8CharLength(p, at);
}

void DrawBuffer::moveBuf(int indent, const Cell* cells, int count) {
    const int begin = std::max(0, indent);
    const int end = std::min(maxWidth, indent + count);
    if (begin >= end) return;
    cover(begin);
    std::copy(cells + (begin - indent), cells + (end - indent), data_ + begin);
    extend(end);
}

// Counts bytes without the tildes, which matches columns only where each byte is one cell.
int cstrLen(std::string_view s) {
    return static_cast<int>(s.size() - std::count(s.begin(), s.end(), '~'));
}

// Only a to z are raised to capitals: "E~x~it" gives 'X'. No tilde, or one that ends the text,
// gives 0.
char hotKey(std::string_view s) {
    auto p = s.find('~');
    if (p == std::string_view::npos || p + 1 >= s.size()) return 0;
    char c = s[p + 1];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

} // namespace ui
