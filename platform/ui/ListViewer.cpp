/*
 * Keeps a focus bar and a scroll position over a counted list and turns keys, mouse events and
 * scroll bar messages into moves of that bar. User input goes through focusItem, which lets
 * setFocused clamp, scroll, update the scroll bar and redraw before the owner is told. While the
 * list is not empty, focused_ stays within 0 to range_ - 1.
 */
#include "ListViewer.h"

#include "Commands.h"
#include "Group.h"
#include "Keys.h"
#include "ScrollBar.h"

namespace ui {

namespace {

// List palette into the dialog: 1 normal, 2 focused item while the list has
// the focus, 3 focused item otherwise, 4 divider.
constexpr char listViewerPalette[] = {26, 27, 28, 29};

} // namespace

ListViewer::ListViewer(const Rect& bounds, ScrollBar* scrollBar)
    : View(bounds), scrollBar_(scrollBar) {
    options |= ofSelectable | ofFirstClick;
    eventMask |= evBroadcast;
}

std::string_view ListViewer::getPalette() const {
    return {listViewerPalette, sizeof listViewerPalette};
}

// The lower bounds serve the extremes: an empty list passes a maximum of 0 rather than -1, and a
// one-row list still passes 1 as its page size.
void ListViewer::updateScrollBar() {
    if (scrollBar_)
        scrollBar_->setParams(focused_, 0, std::max(0, range_ - 1), std::max(1, height() - 1), 1);
}

void ListViewer::setRange(int count) {
    range_ = std::max(0, count);
    focused_ = 0;
    topItem_ = 0;
    updateScrollBar();
    drawView();
}

void ListViewer::setFocused(int item) {
    if (range_ == 0) return;
    focused_ = std::clamp(item, 0, range_ - 1);
    int h = std::max(1, height());
    if (focused_ < topItem_) topItem_ = focused_;
    // With 5 rows and topItem_ 0, focusing item 7 gives 7 - 5 + 1 = 3, which puts it on the last
    // row.
    if (focused_ >= topItem_ + h) topItem_ = focused_ - h + 1;
    updateScrollBar();
    drawView();
}

void ListViewer::focusItem(int item) {
    if (range_ == 0) return;
    setFocused(item);
    message(owner(), evBroadcast, cmdListItemFocused, this);
}

void ListViewer::selectItem(int) {
    message(owner(), evBroadcast, cmdListItemSelected, this);
}

int ListViewer::itemAtRow(int y) const {
    return std::clamp(topItem_ + y, 0, std::max(0, range_ - 1));
}

void ListViewer::draw() {
    uint8_t normal = mapColor(1);
    uint8_t focusColor = mapColor((state & sfFocused) ? 2 : 3);
    int w = width();
    DrawBuffer b;
    for (int y = 0; y < height(); ++y) {
        int item = topItem_ + y;
        // An empty list also has focused_ 0, so without the range_ test its blank first row would
        // be drawn as the focus bar.
        uint8_t color = (item == focused_ && range_ > 0) ? focusColor : normal;
        b.moveChar(0, ' ', color, w);
        if (item < range_) drawText(b, 1, item, std::max(0, w - 1), color);
        writeLine(0, y, w, 1, b);
    }
    setCursor(1, focused_ - topItem_);
}

void ListViewer::drawText(DrawBuffer& b, int x, int item, int cells, uint8_t color) const {
    b.moveStr(x, getText(item, cells), color);
}

void ListViewer::handleEvent(Event& ev) {
    View::handleEvent(ev);
    switch (ev.what) {
    case evMouseDown: {
        if (range_ == 0) {
            clearEvent(ev);
            return;
        }
        // The focus moves first, so that a double click selects the item under the pointer.
        focusItem(itemAtRow(makeLocal(ev.mouse.where).y));
        if (ev.mouse.doubleClick) {
            selectItem(focused_);
            clearEvent(ev);
            return;
        }
        // Dragging moves the focus bar, scrolling past either end.
        Event m = ev;
        while (mouseEvent(m, evMouseMove | evMouseAuto)) {
            int y = makeLocal(m.mouse.where).y;
            // Above or below the view the target is one item past the focus, which setFocused
            // clamps; auto events keep the list scrolling while the pointer rests there.
            int item = y < 0 ? focused_ - 1 : y >= height() ? focused_ + 1 : itemAtRow(y);
            if (item != focused_) focusItem(item);
        }
        clearEvent(ev);
        return;
    }
    case evMouseWheel:
        if (range_ > 0) focusItem(focused_ + ev.mouse.wheel * 3);
        clearEvent(ev);
        return;
    case evKeyDown: {
        int h = std::max(1, height());
        int to;
        switch (ev.keyDown.keyCode) {
        case kbUp:
            to = focused_ - 1;
            break;
        case kbDown:
            to = focused_ + 1;
            break;
        case kbPgUp:
            // A height of 10 moves the bar by 9; a one-row list moves by 1, since 0 would leave
            // the bar stuck.
            to = focused_ - (h - 1 > 0 ? h - 1 : 1);
            break;
        case kbPgDn:
            to = focused_ + (h - 1 > 0 ? h - 1 : 1);
            break;
        case kbHome:
            to = topItem_;
            break;
        case kbEnd:
            to = topItem_ + h - 1;
            break;
        case kbCtrlPgUp:
            to = 0;
            break;
        case kbCtrlPgDn:
            to = range_ - 1;
            break;
        default:
            if (ev.keyDown.charCode() == ' ' && range_ > 0) {
                selectItem(focused_);
                clearEvent(ev);
            }
            return;
        }
        if (range_ > 0) focusItem(to);
        clearEvent(ev);
        return;
    }
    case evBroadcast:
        // setFocused stores focused_ before it updates the scroll bar, so a move message caused by
        // that update finds an equal value and ends here instead of looping.
        if (scrollBar_ && ev.message.info == scrollBar_ &&
            ev.message.command == cmdScrollBarMoved && scrollBar_->value() != focused_ &&
            range_ > 0)
            focusItem(scrollBar_->value());
        return;
    default:
        return;
    }
}

void ListViewer::setState(uint16_t flag, bool enable) {
    View::setState(flag, enable);
    if (flag & (sfFocused | sfActive)) drawView();
    // A label bound to this list switches its highlight on this message. Because of the equality
    // test, a call that combines sfFocused with other flags redraws but sends nothing.
    if (flag == sfFocused)
        message(owner(), evBroadcast, enable ? cmdReceivedFocus : cmdReleasedFocus, this);
}

} // namespace ui
