/*
 * Items run down the first column and then continue at the top of the next, and drawBox(),
 * itemAt() and the arrow keys all rely on that order. sel_ is the item that holds the cursor,
 * while value_ holds what is marked; derived classes give value_ its meaning through mark() and
 * press(). A click or a hot letter first moves sel_ to the item and then presses it.
 */
#include "Cluster.h"

#include "Commands.h"
#include "Group.h"
#include "Keys.h"

#include <cctype>
#include <cstring>

namespace ui {

namespace {

// Cluster palette into the dialog: 1 normal, 2 focused item, 3 shortcut,
// 4 shortcut of the focused item, 5 disabled.
constexpr char clusterPalette[] = {16, 17, 18, 18, 31};

// Width of the icon and the gap before the text, and the gap after it.
constexpr int iconWidth = 5;
constexpr int columnGap = 1;

} // namespace

Cluster::Cluster(const Rect& bounds, std::vector<std::string> items)
    : View(bounds), items_(std::move(items)) {
    options |= ofSelectable | ofFirstClick | ofPostProcess;
    state |= sfCursorVis;
}

std::string_view Cluster::getPalette() const {
    return {clusterPalette, sizeof clusterPalette};
}

void Cluster::setValue(uint16_t value) {
    value_ = value;
    drawView();
}

void Cluster::getData(void* rec) const {
    std::memcpy(rec, &value_, sizeof value_);
}

void Cluster::setData(const void* rec) {
    // Copied as bytes, so rec needs no alignment, and handed to setValue() so that the view is
    // redrawn.
    uint16_t v;
    std::memcpy(&v, rec, sizeof v);
    setValue(v);
}

// With height 2 and item widths 3, 5 and 4, items 0 and 1 start at 0 and item 2 at 5 + 5 + 1 = 11.
// The number may lie past the last item: itemAt() uses that to get the right edge of the last
// column.
int Cluster::column(int item) const {
    int h = std::max(1, height());
    int x = 0;
    // Each column is as wide as its widest item.
    for (int start = 0; start + h <= item; start += h) {
        int widest = 0;
        for (int i = start; i < start + h && i < itemCount(); ++i)
            widest = std::max(widest, cstrLen(items_[static_cast<size_t>(i)]));
        x += iconWidth + widest + columnGap;
    }
    return x;
}

int Cluster::itemAt(Point p) const {
    if (p.y < 0 || p.y >= height()) return -1;
    int h = std::max(1, height());
    for (int start = 0; start < itemCount(); start += h) {
        int x = column(start);
        int next = column(start + h);
        if (p.x >= x && p.x < next) {
            int i = start + p.y;
            // The last column can be shorter than the view: with 3 items in 2 rows, row 1 of the
            // second column gives 3, which is no item.
            return i < itemCount() ? i : -1;
        }
    }
    return -1;
}

void Cluster::drawBox(std::string_view icon, char marker) {
    // When disabled, both bytes are entry 5, so hot letters do not stand out.
    uint16_t normal = getColor((state & sfDisabled) ? 0x0505 : 0x0301);
    uint16_t focused = getColor(0x0402);
    DrawBuffer b;
    for (int y = 0; y < height(); ++y) {
        b.moveChar(0, ' ', static_cast<uint8_t>(normal), width());
        for (int i = y; i < itemCount(); i += std::max(1, height())) {
            int x = column(i);
            uint16_t colors = (i == sel_ && (state & sfFocused)) ? focused : normal;
            b.moveStr(x, icon, static_cast<uint8_t>(colors));
            // Cell 2 of an icon such as " [ ] " is the blank between the brackets; the cursor is
            // set on the same cell below.
            if (mark(i)) b.putChar(x + 2, static_cast<uint8_t>(marker));
            b.moveCStr(x + iconWidth, items_[static_cast<size_t>(i)], colors);
        }
        writeLine(0, y, width(), 1, b);
    }
    setCursor(column(sel_) + 2, row(sel_));
}

void Cluster::moveTo(int item) {
    // Returns first because std::clamp() must not get an upper bound of -1 under a lower bound of
    // 0.
    if (itemCount() == 0) return;
    sel_ = std::clamp(item, 0, itemCount() - 1);
    drawView();
}

void Cluster::handleEvent(Event& ev) {
    View::handleEvent(ev);
    if (state & sfDisabled) return;
    if (ev.what == evMouseDown) {
        int i = itemAt(makeLocal(ev.mouse.where));
        if (i < 0) {
            clearEvent(ev);
            return;
        }
        moveTo(i);
        // The item is pressed when the button is released over it.
        Event m = ev;
        // The empty loop only waits. mouseEvent() updates m, so afterwards m holds the release and
        // its position.
        while (mouseEvent(m, evMouseMove | evMouseAuto)) {
        }
        if (m.what == evMouseUp && itemAt(makeLocal(m.mouse.where)) == i) press(i);
        // A press() like that of CheckBoxes changes only the value, so the redraw has to follow
        // here.
        drawView();
        clearEvent(ev);
        return;
    }
    if (ev.what != evKeyDown || itemCount() == 0) return;
    uint16_t key = ev.keyDown.keyCode;
    int n = itemCount();
    int h = std::max(1, height());
    if (state & sfFocused) {
        switch (key) {
        case kbUp:
            // Adding n - 1 steps back without a negative operand: from item 0 of 4, (0 + 3) % 4 =
            // 3, the last item.
            moveTo((sel_ + n - 1) % n);
            clearEvent(ev);
            return;
        case kbDown:
            moveTo((sel_ + 1) % n);
            clearEvent(ev);
            return;
        case kbRight:
            // The neighbour in the next column is h items on: with height 3, from item 1 to item
            // 4. Without such an item the selection stays, but the key is still used up.
            if (sel_ + h < n) moveTo(sel_ + h);
            clearEvent(ev);
            return;
        case kbLeft:
            if (sel_ - h >= 0) moveTo(sel_ - h);
            clearEvent(ev);
            return;
        default:
            if (ev.keyDown.charCode() == ' ') {
                press(sel_);
                drawView();
                clearEvent(ev);
                return;
            }
            break;
        }
    }
    // Reached without the focus too, so that a hot letter works while another control has it.
    for (int i = 0; i < n; ++i) {
        char hot = hotKey(items_[static_cast<size_t>(i)]);
        if (hot == 0) continue;
        if (key == altLetterCode(hot) || std::toupper(ev.keyDown.charCode()) == hot) {
            select();
            moveTo(i);
            press(i);
            drawView();
            clearEvent(ev);
            return;
        }
    }
}

void Cluster::setState(uint16_t flag, bool enable) {
    View::setState(flag, enable);
    if (flag & (sfFocused | sfDisabled)) drawView();
    // Sent after View::setState(), so a receiver that looks back at this view finds its new focus
    // state.
    if (flag == sfFocused)
        message(owner(), evBroadcast, enable ? cmdReceivedFocus : cmdReleasedFocus, this);
}

} // namespace ui
