/*
 * One row of the fill character is built once and written over the full height, so drawing follows
 * whatever size the view has now.
 */
#include "Background.h"

#include "Palette.h"

namespace ui {

namespace {
constexpr char backgroundPalette[] = {apDesktop};
} // namespace

Background::Background(const Rect& bounds, uint8_t fill) : View(bounds), fill(fill) {
    growMode = gfGrowHiX | gfGrowHiY;
}

void Background::draw() {
    DrawBuffer b;
    b.moveChar(0, fill, mapColor(1), width());
    writeLine(0, 0, width(), height(), b);
}

std::string_view Background::getPalette() const {
    return {backgroundPalette, sizeof backgroundPalette};
}

} // namespace ui
