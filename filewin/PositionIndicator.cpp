/*
 * Paints the last reported cursor position and modified flag over a strip of frame line. A new
 * report is stored first and then drawn, because draw() works only from the stored fields and the
 * view's state.
 */
#include "filewin/PositionIndicator.h"

#include "platform/ui/DrawBuffer.h"

#include <charconv>
#include <string_view>

namespace filewin {

namespace {
constexpr uint8_t doubleLine = 205; // the active frame's bottom line
constexpr uint8_t singleLine = 196; // the frame's line while it is dragged
constexpr uint8_t sunSymbol = 15;   // the modified mark
} // namespace

PositionIndicator::PositionIndicator(const ui::Rect& bounds) : engine::PositionDisplay(bounds) {
    growMode = ui::gfGrowLoY | ui::gfGrowHiY;
}

void PositionIndicator::showPosition(engine::TextPoint pos, bool isModified) {
    if (pos == shownPosition && isModified == modified) return;
    shownPosition = pos;
    modified = isModified;
    drawView();
}

void PositionIndicator::draw() {
    const bool dragging = getState(ui::sfDragging);
    const uint8_t attr = mapColor(dragging ? 2 : 1);
    ui::DrawBuffer b;
    // The fill covers the whole row, so it must come before the mark and the numbers or it would
    // erase them.
    b.moveChar(0, dragging ? singleLine : doubleLine, attr, width());
    if (modified) b.putChar(0, sunSymbol);
    // " line:column ", both counted from 1; 32 bytes hold two ints of any
    // value.
    char text[32];
    text[0] = ' ';
    char* p = std::to_chars(text + 1, text + 12, shownPosition.y + 1).ptr;
    const int colonAt = static_cast<int>(p - text);
    *p++ = ':';
    p = std::to_chars(p, p + 11, shownPosition.x + 1).ptr;
    *p++ = ' ';
    b.moveStr(colonCell - colonAt, std::string_view(text, static_cast<size_t>(p - text)), attr);
    writeLine(0, 0, width(), 1, b);
}

std::string_view PositionIndicator::getPalette() const {
    static constexpr char palette[] = {2, 3};
    return {palette, sizeof palette};
}

void PositionIndicator::setState(uint16_t flag, bool enable) {
    // The base class goes first so that the redraw sees the new dragging state.
    engine::PositionDisplay::setState(flag, enable);
    if (flag & ui::sfDragging) drawView();
}

} // namespace filewin
