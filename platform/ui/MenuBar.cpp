/*
 * Draws the bar's titles in one row and turns clicks, F10, Alt letters and shortcut keys into
 * commands. The constructor copies the key codes out of the menu once, and handleEvent consults
 * that list for later key presses. A click, F10, an Alt letter or cmdActivateMenu sets up the
 * start state and then calls run(), which executes the bar modally and posts the chosen command as
 * a new event. A shortcut key posts its command without opening the bar.
 */
#include "MenuBar.h"

#include "Commands.h"
#include "Keys.h"
#include "Program.h"

#include <algorithm>

namespace ui {

namespace {
// Disabled items are collected too, since the command set can change later; findMenuKey checks
// that when the key arrives.
void collectKeyCodes(const std::vector<MenuItem>& items, std::vector<uint16_t>& codes) {
    for (const MenuItem& it : items) {
        if (it.kind == MenuItemKind::Command && it.keyCode != 0) codes.push_back(it.keyCode);
        if (it.kind == MenuItemKind::Submenu) collectKeyCodes(it.items, codes);
    }
}
} // namespace

MenuBar::MenuBar(const Rect& bounds, Menu menu)
    : MenuView(bounds, nullptr, nullptr), menu_(std::move(menu)) {
    // The base is built before menu_ exists, so it gets null and the pointer is set here, to the
    // member and not to the moved-from parameter.
    items_ = &menu_.items();
    // The bar's menu is its own and never changes after this.
    collectKeyCodes(*items_, keyCodes_);
    // handleEvent's binary_search relies on this order.
    std::sort(keyCodes_.begin(), keyCodes_.end());
    options |= ofPreProcess;
    growMode = gfGrowHiX;
}

// Must advance as draw() and itemAt() do: titles with a cstrLen of 4 and 4 start at columns 1 and
// 7.
int MenuBar::itemX(int index) const {
    int x = 1;
    for (int i = 0; i < index && i < static_cast<int>(items_->size()); ++i)
        if ((*items_)[i].isSelectable()) x += cstrLen((*items_)[i].text) + 2;
    return x;
}

int MenuBar::itemAt(Point p) const {
    if (p.y != 0) return -1;
    int x = 1;
    for (int i = 0; i < static_cast<int>(items_->size()); ++i) {
        const MenuItem& it = (*items_)[i];
        if (!it.isSelectable()) continue;
        int w = cstrLen(it.text) + 2;
        if (p.x >= x && p.x < x + w && x + w <= width()) return i;
        x += w;
    }
    return -1;
}

Point MenuBar::submenuOrigin(int index) const {
    return makeGlobal(Point(itemX(index), 1));
}

void MenuBar::draw() {
    DrawBuffer b;
    uint16_t normal = getColor(0x0301);
    b.moveChar(0, ' ', static_cast<uint8_t>(normal), width());
    int x = 1;
    for (int i = 0; i < static_cast<int>(items_->size()); ++i) {
        const MenuItem& it = (*items_)[i];
        if (!it.isSelectable()) continue;
        int w = cstrLen(it.text) + 2;
        // A title that does not fit whole is not shown (nor clickable).
        if (x + w > width()) break;
        uint16_t colors = itemColors(it, active_ && i == current_);
        b.moveChar(x, ' ', static_cast<uint8_t>(colors), w);
        b.moveCStr(x + 1, it.text, colors);
        x += w;
    }
    writeLine(0, 0, width(), 1, b);
}

void MenuBar::run() {
    active_ = true;
    drawView();
    uint16_t cmd = execute();
    active_ = false;
    // With no current item, the next click starts without an old highlight.
    current_ = -1;
    drawView();
    if (cmd) putEvent(Event::command(cmd));
}

void MenuBar::handleEvent(Event& ev) {
    MenuView::handleEvent(ev);
    switch (ev.what) {
    case evMouseDown:
        if (containsMouse(ev)) {
            firstEvent_ = ev;
            haveFirstEvent_ = true;
            clearEvent(ev);
            run();
        }
        break;
    case evKeyDown: {
        uint16_t k = ev.keyDown.keyCode;
        // While cmdActivateMenu is disabled, F10 falls through to the checks below.
        if (k == kbF10 && commandEnabled(cmdActivateMenu)) {
            clearEvent(ev);
            startAtFirstItem();
            run();
            break;
        }
        if (char letter = altCodeLetter(k)) {
            int i = findMenuHotLetter(*items_, letter);
            if (i >= 0) {
                clearEvent(ev);
                openAtStart_ = i;
                run();
                break;
            }
        }
        if (!std::binary_search(keyCodes_.begin(), keyCodes_.end(), k)) break;
        if (const MenuItem* it = findMenuKey(*items_, k)) {
            // Cleared only on a match, so the key of a disabled item stays available to other
            // views.
            clearEvent(ev);
            putEvent(Event::command(it->command));
        }
        break;
    }
    case evCommand:
        if (ev.message.command == cmdActivateMenu) {
            clearEvent(ev);
            startAtFirstItem();
            run();
        }
        break;
    default:
        break;
    }
}

void MenuBar::calcBounds(Rect& bounds, Point delta) {
    if (owner_ && owner_ == Program::application && Program::application->menuBar() == this) {
        Point s = owner_->size();
        bounds = Rect(0, 0, s.x, std::min<int>(1, s.y));
        return;
    }
    View::calcBounds(bounds, delta);
}

} // namespace ui
