#pragma once
// What the programs need to know of Unicode: UTF-8 decoding, which code
// points are characters of their own, their display widths, word
// characters and simple case folding. Widths, categories and case come from
// utf8proc.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
int decodeUtf8(const uint8_t* p, size_t n, char32_t& cp);
// Writes the UTF-8 form of `cp` (at most 4 bytes) to `out`; answers its length.
int encodeUtf8(char32_t cp, char* out);
// Appends the UTF-8 form of `cp` to `s`.
void appendUtf8(std::string& s, char32_t cp);
// Whether all n bytes at p are well-formed UTF-8.
bool isValidUtf8(const uint8_t* p, size_t n);
inline bool isValidUtf8(std::string_view s) {
    return isValidUtf8(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Whether `cp` takes no column of its own and joins the character before it
// (combining marks, zero-width joiners, variation selectors ...).
bool isZeroWidth(char32_t cp);
// The columns `cp` takes on a terminal: 2 for East Asian wide characters and
// emoji, 0 for zero-width code points, 1 for the others.
int charWidth(char32_t cp);
// Whether `cp` is a letter or a digit of any script.
bool isLetterOrDigit(char32_t cp);
// The simple case folding of `cp`: the lower-case form of its capital, so
// that all forms of one letter fold to one (Σ, σ and ς to σ); code points
// without case are answered unchanged.
char32_t foldCase(char32_t cp);

// One character of a UTF-8 text: a code point with the zero-width code
// points after it, or a single byte that is not part of valid UTF-8.
struct Utf8Char {
    uint16_t bytes = 0; // its length in bytes (at least 1 when n > 0)
    uint8_t width = 1;  // columns: 1 or 2
    bool valid = false; // false: one invalid byte, shown as its code page 437 glyph
    char32_t base = 0;  // the first code point (valid) or the byte (invalid)
};
// The character that begins at p, n bytes available (n > 0). Control
// characters (below 0x20, 0x7F to 0x9F) never take zero-width code points after
// them; a zero-width code point with no character before it in the same
// run is a character of width 1 on its own.
Utf8Char nextUtf8Char(const uint8_t* p, size_t n);
// The length of the character that ends at p + n (n bytes available before
// and including it), by the rule of nextUtf8Char. n > 0.
size_t prevUtf8CharLength(const uint8_t* p, size_t n);

} // namespace host
