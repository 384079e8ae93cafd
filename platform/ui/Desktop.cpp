/*
 * Keeps windows stacked in front of one background and switches between them. The background is
 * made late, on first use or once there is an owner, through makeBackground(). A window about to
 * lose the focus is asked with validate(cmdReleasedFocus), and a refusal drops the switch.
 * Stacking follows children_, which runs from front to back.
 */
#include "Desktop.h"

#include "Background.h"
#include "Commands.h"
#include "Program.h"
#include "Window.h"

#include <vector>

namespace ui {

Desktop::Desktop(const Rect& bounds) : Group(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
    // No window is active yet.
    for (uint16_t c : {cmdClose, cmdZoom, cmdMoveResize, cmdNext, cmdPrev})
        disableCommand(c);
}

Background* Desktop::createBackground(const Rect& bounds) {
    return new Background(bounds, ' ');
}

void Desktop::makeBackground() {
    if (backgroundMade_) return;
    // Set before the call, so that a createBackground() that answers nullptr is not asked again
    // and a nested call returns at once.
    backgroundMade_ = true;
    background_ = createBackground(getExtent());
    if (background_) insertBefore(background_, nullptr);
}

Background* Desktop::background() {
    makeBackground();
    return background_;
}

void Desktop::setState(uint16_t flag, bool enable) {
    // The background is made once the derived desktop is complete, so that
    // its createBackground is the one called.
    if (owner_) makeBackground();
    Group::setState(flag, enable);
}

Desktop* Desktop::of(const Program* app) {
    if (!app) app = Program::application;
    return app ? dynamic_cast<Desktop*>(app->desktop()) : nullptr;
}

Window* Desktop::insertWindow(Window* window) {
    if (!window) return nullptr;
    makeBackground();
    if (Program::application) {
        if (!Program::application->validView(window)) return nullptr;
    } else if (!window->validate(cmValid)) {
        destroy(window);
        return nullptr;
    }
    // Asked before insert(), so a refusal leaves the active window as it was. The new window is
    // gone then, and the caller must not use its pointer after nullptr.
    if (current() && !current()->validate(cmdReleasedFocus)) {
        destroy(window);
        return nullptr;
    }
    insert(window);
    return window;
}

void Desktop::cascade(const Rect& area) {
    std::vector<View*> taking;
    for (View* v : children_)
        if (v->isVisible() && (v->options & ofTileable)) taking.push_back(v);
    int n = static_cast<int>(taking.size());
    if (n == 0) return;
    Point min, max;
    taking.back()->sizeLimits(min, max);
    // With three windows on an 80 by 23 area, a minimum width above 77 or a minimum height above
    // 20 leaves them all where they are.
    if (min.x > area.width() - n || min.y > area.height() - n) return;
    lock();
    for (int i = 0; i < n; ++i) {
        // Of three windows the frontmost gets k = 2 and the backmost k = 0.
        int k = n - 1 - i;
        taking[i]->locate(Rect(area.a.x + k, area.a.y + k, area.b.x, area.b.y));
    }
    unlock();
}

void Desktop::calcBounds(Rect& bounds, Point delta) {
    if (owner_ && owner_ == Program::application && Program::application->desktop() == this) {
        Point s = owner_->size();
        // An 80 by 25 screen gives rows 1 to 23. With two rows or fewer the clamps give an empty
        // rectangle, not one whose bottom lies above its top.
        int top = std::min<int>(1, s.y);
        bounds = Rect(0, top, s.x, std::max<int>(top, s.y - 1));
        return;
    }
    Group::calcBounds(bounds, delta);
}

void Desktop::handleEvent(Event& ev) {
    Group::handleEvent(ev);
    if (ev.what != evCommand) return;
    switch (ev.message.command) {
    case cmdNext:
        // The backmost window comes to the front.
        if (current() && !current()->validate(cmdReleasedFocus)) break;
        selectNext(false);
        clearEvent(ev);
        break;
    case cmdPrev:
        // The active window goes to the back.
        if (View* cur = current()) {
            if (!cur->validate(cmdReleasedFocus)) break;
            cur->putInFrontOf(background());
            resetCurrent();
        }
        clearEvent(ev);
        break;
    default:
        break;
    }
}

} // namespace ui
