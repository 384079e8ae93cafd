/*
 * Sizes, draws and hit-tests a framed column of menu items, while MenuView runs it. Entry i sits
 * on row i + 1 in drawing, hit testing and submenu placement alike, so a change to the frame must
 * be made in all of them together.
 */
#include "MenuBox.h"

#include <algorithm>

namespace ui {

namespace {

// Code page 437 single-line box characters.
constexpr uint8_t chTopLeft = 0xDA, chTopRight = 0xBF, chBottomLeft = 0xC0, chBottomRight = 0xD9,
                  chHorizontal = 0xC4, chVertical = 0xB3, chTeeLeft = 0xC3, chTeeRight = 0xB4;
// Shown in place of a key label beside a submenu.
constexpr char submenuMark[] = "\x10";

// sizeFor and draw both use this, so the width reserved matches the label drawn.
std::string_view labelOf(const MenuItem& it) {
    return it.kind == MenuItemKind::Submenu ? std::string_view(submenuMark) : it.keyLabel;
}

} // namespace

Point MenuBox::sizeFor(const std::vector<MenuItem>& items) {
    int w = 0;
    for (const MenuItem& it : items) {
        if (!it.isSelectable()) continue;
        int l = cstrLen(it.text);
        std::string_view label = labelOf(it);
        // A 4-cell text with a 2-byte label counts 4 + 2 + 2 = 8, two cells keeping them apart;
        // the margins then make the box 12 wide.
        if (!label.empty()) l += static_cast<int>(label.size()) + 2;
        w = std::max(w, l);
    }
    // Frame and one blank on each side of the text.
    return Point(w + 4, static_cast<int>(items.size()) + 2);
}

MenuBox::MenuBox(Point origin, const std::vector<MenuItem>* items, MenuView* parent)
    : MenuView(Rect(origin, origin + sizeFor(*items)), items, parent) {}

int MenuBox::itemAt(Point p) const {
    int i = p.y - 1;
    if (p.x < 1 || p.x >= width() - 1 || i < 0 || i >= static_cast<int>(items_->size())) return -1;
    return (*items_)[i].isSelectable() ? i : -1;
}

// One row below the item's own row and 4 columns in from the right edge: column 8 for a box 12
// wide.
Point MenuBox::submenuOrigin(int index) const {
    return makeGlobal(Point(std::max(2, width() - 4), index + 2));
}

void MenuBox::draw() {
    int w = width();
    if (w <= 0 || height() <= 0) return;
    uint8_t frameAttr = static_cast<uint8_t>(getColor(0x0301));
    DrawBuffer b;
    auto line = [&](int y, uint8_t left, uint8_t fill, uint8_t right) {
        b.moveChar(0, fill, frameAttr, w);
        b.putChar(0, left);
        if (w > 1) b.putChar(w - 1, right);
        writeLine(0, y, w, 1, b);
    };
    line(0, chTopLeft, chHorizontal, chTopRight);
    for (int i = 0; i < static_cast<int>(items_->size()); ++i) {
        const MenuItem& it = (*items_)[i];
        if (!it.isSelectable()) {
            line(i + 1, chTeeLeft, chHorizontal, chTeeRight);
            continue;
        }
        uint16_t colors = itemColors(it, i == current_);
        b.moveChar(0, chVertical, frameAttr, 1);
        // The item's colours cover columns 1 to w - 2, so the highlight leaves the frame alone.
        b.moveChar(1, ' ', static_cast<uint8_t>(colors), std::max(0, w - 2));
        b.moveCStr(2, it.text, colors);
        std::string_view label = labelOf(it);
        // At width 12 a 2-byte label takes columns 8 and 9, column 10 stays blank and 11 is the
        // frame.
        if (!label.empty())
            b.moveStr(w - 2 - static_cast<int>(label.size()), label, static_cast<uint8_t>(colors));
        if (w > 1) b.moveChar(w - 1, chVertical, frameAttr, 1);
        writeLine(0, i + 1, w, 1, b);
    }
    line(height() - 1, chBottomLeft, chHorizontal, chBottomRight);
}

} // namespace ui
