#pragma once
// Which characters every terminal gives the same width. Terminals measure
// characters with tables of different Unicode versions and join emoji
// sequences differently, so for many characters the column the cursor
// reaches after one is not certain. The agreed set is kept conservative:
// printable ASCII, the code page 437 glyphs the program draws, and letters
// and ideographs whose width has stayed the same in every Unicode version
// since their first - Latin, Greek, Cyrillic, Hebrew and Arabic letters
// without marks, common punctuation, CJK ideographs of Unicode 1.1 and
// Extension A, Hangul syllables, kana, CJK punctuation and the full-width
// forms. Everything else - emoji, marks, joiners, variation selectors,
// flags, scripts with spacing vowel signs, letters added later - is
// disputed.

#include <string_view>

namespace host {

// Whether every terminal gives the code point `cp`, shown by itself, the
// width the program counts for it.
bool widthIsAgreed(char32_t cp);

// The most columns a terminal may give the character made of `points` (a
// code point and the zero-width ones after it) when its table or its way
// of joining differs: each code point by itself, a wide one two columns, a
// spacing mark or a variation selector one (U+FE0F may make its base
// wide), a nonspacing mark and the zero-width joiner none.
int widestDrawing(std::u32string_view points);

} // namespace host
