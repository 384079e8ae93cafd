#include "StatusLine.h"

#include "Commands.h"
#include "Group.h"
#include "MenuView.h"
#include "Program.h"

namespace ui {

namespace {
// Normal, disabled, shortcut, selected, selected disabled, selected
// shortcut: the application's menu colours.
constexpr char statusPalette[] = {2, 3, 4, 5, 6, 7};
} // namespace

StatusLine::StatusLine(const Rect& bounds, std::vector<StatusDef> defs)
    : View(bounds), defs_(std::move(defs)) {
    options |= ofPreProcess;
    eventMask |= evBroadcast;
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    // There is no owner yet, so outside a running menu this sees only the view's own help context;
    // update() has to run again once the view is inserted.
    update();
}

std::string_view StatusLine::getPalette() const {
    return {statusPalette, sizeof statusPalette};
}

// The last non-zero context on the way down wins: contexts 5, 10 and 0 from the top view to the
// focused one give 10.
uint16_t StatusLine::helpContext() const {
    if (MenuView* m = MenuView::executing()) return m->currentHelpCtx();
    const View* top = this;
    while (top->owner())
        top = top->owner();
    uint16_t ctx = top->helpCtx;
    for (const View* v = top; const Group* g = v->asGroup();) {
        v = g->current();
        if (!v) break;
        if (v->helpCtx) ctx = v->helpCtx;
    }
    return ctx;
}

void StatusLine::update() {
    uint16_t ctx = helpContext();
    const StatusDef* found = nullptr;
    // The first match wins, so a narrow range must stand before a wider one that contains it.
    for (const StatusDef& d : defs_) {
        if (ctx >= d.min && ctx <= d.max) {
            found = &d;
            break;
        }
    }
    if (found != def_) {
        def_ = found;
        drawView();
    }
}

template <typename Visit> void StatusLine::forEachShownItem(Visit visit) const {
    if (!def_) return;
    int at = 0;
    for (int i = 0; i < static_cast<int>(def_->items.size()); ++i) {
        const StatusItem& it = def_->items[i];
        if (it.text.empty()) continue;
        int w = cstrLen(it.text) + 2;
        // A key that does not fit whole is left out, and so is every key
        // after it.
        if (at + w > width()) break;
        visit(i, at, w);
        at += w;
    }
}

int StatusLine::itemAt(int x) const {
    int found = -1;
    forEachShownItem([&](int i, int at, int w) {
        if (x >= at && x < at + w) found = i;
    });
    return found;
}

void StatusLine::draw() {
    DrawBuffer b;
    b.moveChar(0, ' ', static_cast<uint8_t>(getColor(0x0301)), width());
    forEachShownItem([&](int i, int at, int w) {
        const StatusItem& it = def_->items[i];
        bool enabled = commandEnabled(it.command);
        uint16_t colors = i == pressed_ ? (enabled ? getColor(0x0604) : getColor(0x0505))
                                        : (enabled ? getColor(0x0301) : getColor(0x0202));
        b.moveChar(at, ' ', static_cast<uint8_t>(colors), w);
        b.moveCStr(at + 1, it.text, colors);
    });
    writeLine(0, 0, width(), 1, b);
}

void StatusLine::handleEvent(Event& ev) {
    View::handleEvent(ev);
    switch (ev.what) {
    case evMouseDown: {
        if (!containsMouse(ev)) break;
        clearEvent(ev);
        const StatusDef* pressedDef = def_;
        auto under = [this](const Event& e) {
            return containsMouse(e) ? itemAt(makeLocal(e.mouse.where).x) : -1;
        };
        pressed_ = under(ev);
        drawView();
        Event e;
        while (mouseEvent(e, evMouseMove)) {
            int i = under(e);
            if (i != pressed_) {
                pressed_ = i;
                drawView();
            }
        }
        // The loop also ends when the input runs out, and without a release nothing is chosen.
        int chosen = e.what == evMouseUp ? under(e) : -1;
        pressed_ = -1;
        drawView();
        // The definition may have changed while the button was held.
        if (chosen >= 0 && def_ == pressedDef && commandEnabled(def_->items[chosen].command))
            putEvent(Event::command(def_->items[chosen].command));
        break;
    }
    case evKeyDown:
        if (!def_) break;
        for (const StatusItem& it : def_->items) {
            // Key code 0 matches no key press, and a disabled item leaves the event for later
            // items or other views.
            if (it.keyCode && it.keyCode == ev.keyDown.keyCode && commandEnabled(it.command)) {
                clearEvent(ev);
                putEvent(Event::command(it.command));
                break;
            }
        }
        break;
    case evBroadcast:
        if (ev.message.command == cmdCommandSetChanged) {
            update();
            // update() redraws only for a different definition, but enabled states may have
            // changed within the same one.
            drawView();
        }
        break;
    default:
        break;
    }
}

// Ignores delta and the grow mode: an 80 by 25 owner gives row 24, and one of height 0 gives an
// empty rectangle.
void StatusLine::calcBounds(Rect& bounds, Point delta) {
    if (owner_ && owner_ == Program::application && Program::application->statusLine() == this) {
        Point s = owner_->size();
        bounds = Rect(0, std::max(0, s.y - 1), s.x, s.y);
        return;
    }
    View::calcBounds(bounds, delta);
}

} // namespace ui
