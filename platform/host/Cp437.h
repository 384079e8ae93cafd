#pragma once
// Code page 437, the character set of the screen cells: its glyphs in
// Unicode, and the fallbacks for terminals that cannot show Unicode.

#include <cstdint>

namespace host {

// The Unicode code point of the glyph that code page 437 shows for `byte`,
// the control glyphs 1-31 and 127 included (byte 0 shows as a blank).
char32_t cp437ToUnicode(uint8_t byte);

// The code page 437 byte whose glyph is `codePoint`, or -1 when there is
// none. Only bytes 32-126 and 128-255 are answered: the control glyphs stand
// for control characters, which a typed character must never become.
int unicodeToCp437(char32_t codePoint);

// The DEC special graphics character ("alternate character set") that
// draws `byte`, or 0 when the set has no such glyph. Single and double lines
// both become single lines.
char cp437AcsChar(uint8_t byte);

// A printable ASCII character that stands in for `byte` on a terminal
// without Unicode: the byte itself for 32-126, an approximation otherwise.
char cp437AsciiFallback(uint8_t byte);

} // namespace host
