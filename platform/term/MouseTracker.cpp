/*
 * Keeps the set of held buttons across mouse reports and paces the repeats that follow from it.
 * complete() updates that set and saves position and modifiers; autoRepeat() builds its events
 * from them, and timeoutMs() gives the wait until the next.
 */
#include "platform/term/MouseTracker.h"

#include <algorithm>

namespace term {

void MouseTracker::complete(ui::Event& ev, int64_t nowMs) {
    switch (ev.what) {
    case ui::evMouseDown: {
        const uint8_t button = ev.mouse.buttons;
        // A double click cannot start another: quick presses at 0, 200 and 350 ms give single,
        // double, single.
        const bool dbl = havePress_ && !lastWasDouble_ && lastButton_ == button &&
                         lastWhere_ == ev.mouse.where && nowMs - lastPressMs_ <= doubleClickMs;
        havePress_ = true;
        lastWasDouble_ = dbl;
        lastButton_ = button;
        lastWhere_ = ev.mouse.where;
        lastPressMs_ = nowMs;
        held_ |= button;
        ev.mouse.buttons = held_;
        ev.mouse.doubleClick = dbl;
        nextAutoMs_ = nowMs + autoDelayMs;
        break;
    }
    case ui::evMouseUp: {
        // A report that does not say which button was released ends all.
        const uint8_t released = ev.mouse.buttons != 0 ? ev.mouse.buttons : held_;
        held_ &= static_cast<uint8_t>(~released);
        ev.mouse.buttons = held_;
        break;
    }
    case ui::evMouseMove:
        // A move with a button we missed the press of holds it from now on.
        held_ |= ev.mouse.buttons;
        ev.mouse.buttons = held_;
        break;
    default:
        // Other events, the wheel included, leave the saved position and modifiers alone.
        return;
    }
    where_ = ev.mouse.where;
    mods_ = ev.modifiers;
}

bool MouseTracker::autoRepeat(int64_t nowMs, ui::Event& ev) {
    if (held_ == 0 || nowMs < nextAutoMs_) return false;
    ev = ui::Event::mouseEvent(ui::evMouseAuto, where_, held_, false, mods_);
    nextAutoMs_ += autoIntervalMs;
    // Due at 400 and called at 410, the next is 450; called at 900, it is 950.
    if (nextAutoMs_ <= nowMs) nextAutoMs_ = nowMs + autoIntervalMs;
    return true;
}

int MouseTracker::timeoutMs(int64_t nowMs) const {
    if (held_ == 0) return -1;
    // Overdue gives 0, since -1 means no wait.
    return static_cast<int>(std::max<int64_t>(0, nextAutoMs_ - nowMs));
}

void MouseTracker::reset() {
    held_ = 0;
    havePress_ = false;
}

} // namespace term
