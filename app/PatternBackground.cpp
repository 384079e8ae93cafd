/*
 * Fills the desktop with a short text repeated along each row. The constructor prepares the line
 * once, and draw() copies it into a single row buffer that serves for the full height.
 */
#include "app/PatternBackground.h"

#include <cassert>

namespace app {

PatternBackground::PatternBackground(const ui::Rect& bounds, std::string_view text)
    : ui::Background(bounds, ' '), patternText(text.substr(0, maxPatternLength)),
      unitLength_(patternText.size()) {
    assert(!text.empty());
    if (patternText.empty()) return;
    // The loop needs its own copy of the text, because patternText grows with each pass. With
    // "abc", 26 whole repeats make 78 characters and the cut leaves "ab" at the end.
    const std::string unit = patternText;
    while (patternText.size() < maxPatternLength)
        patternText = (patternText + unit).substr(0, maxPatternLength);
}

void PatternBackground::draw() {
    ui::DrawBuffer b;
    const uint8_t colour = mapColor(1);
    const int w = std::min(width(), ui::DrawBuffer::maxWidth);
    for (int x = 0; x < w; ++x) {
        // Past the 80 characters of the line the text goes on repeating.
        size_t i = static_cast<size_t>(x);
        // With "abc", column 79 holds 'b' and column 80 takes index 80 % 3 = 2, 'c', so no seam
        // shows. A zero unit length must not reach the modulo.
        uint8_t ch = i < patternText.size() ? static_cast<uint8_t>(patternText[i])
                     : unitLength_ > 0      ? static_cast<uint8_t>(patternText[i % unitLength_])
                                            : static_cast<uint8_t>(' ');
        b.moveChar(x, ch, colour, 1);
    }
    writeLine(0, 0, w, height(), b);
}

} // namespace app
