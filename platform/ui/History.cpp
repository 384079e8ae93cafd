/*
 * Runs the history window modally inside the button's owner when the button is pressed or Down
 * reaches it, and puts the chosen text into the linked line. handleEvent() calls openList(), which
 * waits in execView() until the window ends. Button and window share only the history number: the
 * broadcast branch adds texts under it, and the window reads them back.
 */
#include "History.h"

#include "Commands.h"
#include "Group.h"
#include "HistoryList.h"
#include "HistoryWindow.h"
#include "InputLine.h"
#include "Keys.h"
#include "Program.h"

namespace ui {

namespace {

// History button palette into the dialog: 1 arrow, 2 sides.
constexpr char historyPalette[] = {22, 23};

constexpr uint8_t rightHalf = 0xDE;
constexpr uint8_t downArrow = 0x19;
constexpr uint8_t leftHalf = 0xDD;

} // namespace

History::History(const Rect& bounds, InputLine* link, uint8_t historyId)
    : View(bounds), link_(link), historyId_(historyId) {
    // Post-processing brings in the Down key, which the focused input line leaves uncleared.
    options |= ofPostProcess;
    eventMask |= evBroadcast;
}

std::string_view History::getPalette() const {
    return {historyPalette, sizeof historyPalette};
}

void History::draw() {
    uint8_t arrow = mapColor(1);
    uint8_t sides = mapColor(2);
    DrawBuffer b;
    b.moveChar(0, rightHalf, sides, 1);
    b.moveChar(1, downArrow, arrow, 1);
    b.moveChar(2, leftHalf, sides, 1);
    writeLine(0, 0, std::min(3, width()), 1, b);
}

void History::openList() {
    Group* g = owner();
    if (!link_ || !g) return;
    link_->select();
    // The list opens over the line and the rows below it, within the
    // owner's inside (its frame stays visible).
    Rect r = link_->getBounds();
    // A line at columns 10 to 30 and rows 5 to 6 gives columns 9 to 31 and rows 4 to 13, before
    // clipping.
    r.a.x = static_cast<int16_t>(r.a.x - 1);
    r.b.x = static_cast<int16_t>(r.b.x + 1);
    r.a.y = static_cast<int16_t>(r.a.y - 1);
    r.b.y = static_cast<int16_t>(r.b.y + 7);
    Rect inside = g->getExtent();
    inside.grow(-1, -1);
    r.intersect(inside);
    // Anything smaller has no cell left inside the window's frame.
    if (r.width() < 3 || r.height() < 3) return;
    View* p = new HistoryWindow(r, historyId_);
    if (Program::application) p = Program::application->validView(p);
    auto* w = static_cast<HistoryWindow*>(p);
    if (!w) return;
    uint16_t result = g->execView(w);
    if (result == cmdOk && w->hasSelection()) {
        link_->setText(w->selection());
        link_->selectAll(true);
    }
    // The selection must be read before this, since the window holds the list.
    destroy(w);
}

void History::handleEvent(Event& ev) {
    View::handleEvent(ev);
    if (ev.what == evMouseDown) {
        clearEvent(ev);
        openList();
    } else if (ev.what == evKeyDown) {
        if (ev.keyDown.keyCode == kbDown && link_ && (link_->state & sfFocused)) {
            clearEvent(ev);
            openList();
        }
    } else if (ev.what == evBroadcast && ev.message.command == cmdRecordHistory && link_) {
        HistoryList::add(historyId_, link_->text());
    }
}

} // namespace ui
