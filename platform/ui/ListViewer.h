#pragma once
// A one-column list of items with a focus bar and an optional vertical
// scroll bar. Arrows, PgUp, PgDn, Home, End, Ctrl-PgUp and Ctrl-PgDn move
// the focus bar, the mouse places it, the wheel scrolls; a double click or
// Space selects the focused item. Derived classes give the items' texts.
//
// Notifications to the owner (broadcasts, info: the list):
// - cmdListItemFocused when the user moves the focus bar;
// - cmdListItemSelected when the user selects an item.

#include "View.h"

#include <string>

namespace ui {

class DrawBuffer;
class ScrollBar;

// Broadcast when the user moved a list's focus bar (info: the list).
inline constexpr uint16_t cmdListItemFocused = 2001;

class ListViewer : public View {
public:
    // `scrollBar` (may be null) follows the focused item.
    ListViewer(const Rect& bounds, ScrollBar* scrollBar);

    // Number of items.
    int range() const { return range_; }
    // The focused item (0 when the list is empty).
    int focused() const { return focused_; }
    // The item on the top row.
    int topItem() const { return topItem_; }

    // The text of item `item`, at most `maxChars` bytes.
    virtual std::string getText(int item, int maxChars) const = 0;

    // Sets the number of items; the focus goes to the first item (no
    // notification) and the list redraws.
    void setRange(int count);
    // Moves the focus bar to `item` and scrolls it into view (no
    // notification).
    void setFocused(int item);
    // The user moved the focus bar: setFocused, then cmdListItemFocused.
    virtual void focusItem(int item);
    // The user chose `item`: cmdListItemSelected to the owner.
    virtual void selectItem(int item);

    void draw() override;
    void handleEvent(Event& ev) override;
    void setState(uint16_t flag, bool enable) override;
    std::string_view getPalette() const override;

protected:
    // Writes the text of `item` at `x`, at most `cells` cells.
    virtual void drawText(DrawBuffer& b, int x, int item, int cells, uint8_t color) const;

private:
    void updateScrollBar();
    // The item on view row `y`, clamped to the list.
    int itemAtRow(int y) const;

    ScrollBar* scrollBar_;
    int range_ = 0;
    int focused_ = 0;
    int topItem_ = 0;
};

} // namespace ui
