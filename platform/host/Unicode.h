#pragma once
// What the programs need to know of Unicode: UTF-8 decoding, which code
// points are characters of their own, their display widths, word
// characters and simple case folding. Widths, categories and case come from
// utf8proc.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

// Whether texts and host names are UTF-8: the locale's character set is
// UTF-8. Set once at start (setUtf8Locale) by the program; false until then.
bool utf8Locale();
void setUtf8Locale(bool on);
// Reads the locale of the environment (LC_ALL, LC_CTYPE, LANG) and answers
// whether its character set is UTF-8.
bool environmentLocaleIsUtf8();

// The length (1-4) of the well-formed UTF-8 sequence at p (n bytes
// available) with its code point in `cp`, or 0 when the bytes there are
// not one (an invalid byte, a truncated sequence, an overlong form, a
// surrogate, a code point beyond U+10FFFF).
inline int decodeUtf8(const uint8_t* p, size_t n, char32_t& cp) {
    if (n == 0) return 0;
    const uint8_t c0 = p[0];
    cp = c0;
    if (c0 < 0x80) return 1;
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        if (n < 2 || (p[1] & 0xC0) != 0x80) return 0;
        cp = static_cast<char32_t>(c0 & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    if (c0 >= 0xE0 && c0 <= 0xEF) {
        if (n < 3) return 0;
        const uint8_t lo = c0 == 0xE0 ? 0xA0 : 0x80;
        const uint8_t hi = c0 == 0xED ? 0x9F : 0xBF; // no surrogates
        if (p[1] < lo || p[1] > hi || (p[2] & 0xC0) != 0x80) return 0;
        cp = static_cast<char32_t>(c0 & 0x0F) << 12 | static_cast<char32_t>(p[1] & 0x3F) << 6 |
             (p[2] & 0x3F);
        return 3;
    }
    if (c0 >= 0xF0 && c0 <= 0xF4) {
        if (n < 4) return 0;
        const uint8_t lo = c0 == 0xF0 ? 0x90 : 0x80;
        const uint8_t hi = c0 == 0xF4 ? 0x8F : 0xBF; // nothing beyond U+10FFFF
        if (p[1] < lo || p[1] > hi || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80) return 0;
        cp = static_cast<char32_t>(c0 & 0x07) << 18 | static_cast<char32_t>(p[1] & 0x3F) << 12 |
             static_cast<char32_t>(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
        return 4;
    }
    return 0;
}
// Whether the n bytes at p (n > 0) are the start of a well-formed UTF-8
// sequence that is not complete yet: more bytes could make them one that
// decodeUtf8 takes. False for a whole sequence, for ASCII and for bytes that
// no further bytes can make well-formed.
bool isUtf8Prefix(const uint8_t* p, size_t n);
// Writes the UTF-8 form of `cp` (at most 4 bytes) to `out`; answers its length.
int encodeUtf8(char32_t cp, char* out);
// Appends the UTF-8 form of `cp` to `s`.
void appendUtf8(std::string& s, char32_t cp);
// The number of bytes from p on, of n, before the first byte from 0x80 on.
inline size_t asciiPrefix(const uint8_t* p, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    // Sixty-four bytes at a time, then eight, then one, to find the byte.
    auto load = [p](size_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    };
    for (; i + 64 <= n; i += 64) {
        const __m128i a = _mm_or_si128(load(i), load(i + 16));
        const __m128i b = _mm_or_si128(load(i + 32), load(i + 48));
        if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0) break;
    }
#endif
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        if (v & 0x8080808080808080ull) break;
    }
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}
inline bool isAscii(std::string_view s) {
    return asciiPrefix(reinterpret_cast<const uint8_t*>(s.data()), s.size()) == s.size();
}
// `text` as it may be written to a terminal outside the screen (standard
// error): each control character (C0, DEL, C1) and each byte that is not
// part of well-formed UTF-8 becomes a backslash and three octal digits per
// byte ("\033"), so that no name can drive the terminal.
std::string escapeForTerminal(std::string_view text);

// Whether all n bytes at p are well-formed UTF-8.
bool isValidUtf8(const uint8_t* p, size_t n);
inline bool isValidUtf8(std::string_view s) {
    return isValidUtf8(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// The blocks most texts are made of, answered without a table: below
// U+0300, and the Greek and Cyrillic letters from U+03A3 to U+0482, every
// code point is one column wide and takes none away; the CJK ideographs,
// kana, CJK punctuation, full-width forms and Hangul syllables are wide,
// assigned and no marks.
inline bool inRange(char32_t cp, char32_t from, char32_t to) {
    return cp - from <= to - from;
}
inline bool isPlainNarrow(char32_t cp) {
    return cp < 0x300 || inRange(cp, 0x3A3, 0x482);
}
inline bool isPlainWide(char32_t cp) {
    return inRange(cp, 0x4E00, 0x9FFF) || inRange(cp, 0x3041, 0x3096) ||
           inRange(cp, 0x309B, 0x30FF) || inRange(cp, 0x3000, 0x3029) ||
           inRange(cp, 0xFF01, 0xFF60) || inRange(cp, 0xAC00, 0xD7A3) ||
           inRange(cp, 0x3400, 0x4DBF);
}
// Whether no code point that the lead byte b begins is zero-width: those
// of U+0380 to U+047F (Greek and Cyrillic letters) and of U+4000 to U+9FFF
// (CJK ideographs), the lead bytes 0xCE to 0xD1 and 0xE4 to 0xE9.
inline bool leadsNoZeroWidth(uint8_t b) {
    return (b >= 0xCE && b <= 0xD1) || (b >= 0xE4 && b <= 0xE9);
}
bool isZeroWidthSlow(char32_t cp);
int charWidthSlow(char32_t cp);
bool isShownSlow(char32_t cp);

// Whether `cp` takes no column of its own: the C library gives it none and
// it is neither a spacing mark nor a stand-in (isStandIn).
inline bool isZeroWidth(char32_t cp) {
    if (isPlainNarrow(cp) || isPlainWide(cp)) return false;
    return isZeroWidthSlow(cp);
}
// The columns `cp` takes within a character: the C library's wcwidth (2
// for East Asian wide characters and emoji, 0 for combining marks, Hangul
// vowel and final jamo and the like), except that a spacing mark takes 1,
// and a code point the C library has no width for (a control, an
// unassigned one) or a stand-in takes 1.
inline int charWidth(char32_t cp) {
    if (isPlainNarrow(cp)) return 1;
    if (isPlainWide(cp)) return 2;
    return charWidthSlow(cp);
}
// Whether `cp` reaches the terminal as U+FFFD, one column wide, wherever it
// stands: the C1 controls, the bidirectional formatting characters and the
// invisible format characters (U+200B, U+2060-U+2064, U+FEFF), which a
// terminal would act on or draw 0 or 1 columns wide.
inline bool isStandIn(char32_t cp) {
    if (cp < 0xA0) return cp >= 0x80;
    if (cp < 0x61C) return false;
    return cp == 0x61C || cp == 0x200B || cp == 0x200E || cp == 0x200F ||
           inRange(cp, 0x202A, 0x202E) || inRange(cp, 0x2060, 0x2064) ||
           inRange(cp, 0x2066, 0x2069) || cp == 0xFEFF;
}
// Whether a terminal may be sent `cp`: not a control, a stand-in, a
// surrogate, a private or unassigned code point, or a line or paragraph
// separator.
inline bool isShownCodePoint(char32_t cp) {
    if (cp < 0x80) return cp >= 0x20 && cp < 0x7F;
    if (cp < 0xA0) return false;
    if (isPlainNarrow(cp) || isPlainWide(cp)) return true;
    return isShownSlow(cp);
}
// Whether `cp` is a letter or a digit of any script.
bool isLetterOrDigit(char32_t cp);
// The simple case folding of `cp`: the lower-case form of its capital, so
// that all forms of one letter fold to one (Σ, σ and ς to σ); code points
// without case are answered unchanged.
char32_t foldCase(char32_t cp);

// The kinds of character whose width terminals dispute. Each takes the sum
// of its code points' widths unless the terminal was measured to give the
// kind another width (setDisputedWidth).
enum class Disputed : uint8_t {
    None,        // not disputed: the sum of its code points' widths
    Flag,        // a pair of regional indicators
    ZwjSequence, // pictographs joined by U+200D
    SkinTone,    // an emoji with a skin-tone modifier
    Emoji,       // a character with U+FE0F (emoji presentation)
    SpacingMark, // a letter with a spacing mark (a vowel sign)
};
inline constexpr int disputedKinds = 6;
// The width the terminal gives every character of `kind` (1 or 2), or 0:
// the sum of its code points' widths. Raises widthGeneration() when that
// changes anything.
void setDisputedWidth(Disputed kind, int width);
int disputedWidth(Disputed kind);
// Counts the changes of setDisputedWidth: whatever keeps laid-out widths
// must lay them out again when it moves.
uint32_t widthGeneration();
// The kind of the character (UTF-8 bytes p, n of them, one whole
// character) and the sum of its code points' widths, the first at least 1.
Disputed disputedKind(const uint8_t* p, size_t n, int& sum);

// One character of a UTF-8 text: an extended grapheme cluster (a letter
// with its combining marks, a Hangul syllable of jamo, a consonant with its
// vowel signs, an emoji sequence, a flag, a prepended mark with the letter
// after it), or a single byte that is not part of valid UTF-8. Controls
// and stand-ins are characters of their own; an ASCII byte always begins a
// character (a prepended mark takes no ASCII letter), and CR never takes
// the LF after it.
struct Utf8Char {
    char32_t base = 0;  // the first code point (valid) or the byte (invalid)
    uint16_t bytes = 0; // its length in bytes (at least 1 when n > 0)
    uint16_t width = 1; // columns, at least 1
    bool valid = false; // false: one invalid byte, shown as its code page 437 glyph
};
// The rest of nextUtf8Char for the character `c` whose first code point
// takes `len` bytes, where more code points may join it.
Utf8Char clusterFrom(const uint8_t* p, size_t n, Utf8Char c, size_t len);
// The character that begins at p, n bytes available (n > 0).
inline Utf8Char nextUtf8Char(const uint8_t* p, size_t n) {
    Utf8Char c;
    if (n == 0) {
        c.bytes = 0;
        return c;
    }
    char32_t cp;
    const int len = decodeUtf8(p, n, cp);
    if (len == 0) {
        c.bytes = 1;
        c.base = p[0];
        return c;
    }
    c.valid = true;
    c.base = cp;
    // The letters of the common blocks take nothing that an ASCII byte,
    // a byte below 0xCC (before U+0300) or a lead byte of
    // leadsNoZeroWidth() begins.
    const size_t used = static_cast<size_t>(len);
    const bool narrow = isPlainNarrow(cp);
    if ((narrow || isPlainWide(cp)) && (used >= n || p[used] < 0xCC || leadsNoZeroWidth(p[used]))) {
        c.bytes = static_cast<uint16_t>(used);
        c.width = narrow ? 1 : 2;
        return c;
    }
    return clusterFrom(p, n, c, used);
}
// The length of the character that ends at p + n (n bytes available before
// and including it), by the rule of nextUtf8Char. n > 0.
size_t prevUtf8CharLength(const uint8_t* p, size_t n);
// Whether a character begins at p[at] (n bytes at p), whatever follows:
// true where the bytes before are no part of it. False when it cannot be
// told from the bytes at and right before `at` alone.
bool beginsCharacter(const uint8_t* p, size_t n, size_t at);

} // namespace host
