/*
 * Keeps a framed window inside its owner while the user zooms, drags or steps it about and while
 * the owner itself changes size. Both drag loops and zooming compute a rectangle in the owner's
 * coordinates, fit it to the size limits and hand it to locate(). Resizes of the owner come
 * through calcBounds() instead, which also records the rectangle the window really wanted.
 * Commands arrive in handleEvent() after the group's views have had their turn, and selection
 * changes switch the application-wide window commands on or off to match the window's flags.
 */
#include "Window.h"

#include "Commands.h"
#include "Frame.h"
#include "Keys.h"
#include "Palette.h"
#include "Program.h"

#include <algorithm>
#include <climits>

namespace ui {

// The base is built first, so getBounds() already answers here, and zoomRect is valid even for a
// window that is created covering its whole owner.
Window::Window(const Rect& bounds, std::string_view title, int16_t number)
    : Group(bounds), number(number), zoomRect(getBounds()), title_(title) {
    // The first click on an inactive window both selects it and reaches
    // its views, so that its frame can be dragged at once.
    options |= ofSelectable | ofTopSelect | ofFirstClick;
    // A child's bounds are relative to its group, hence the extent, which starts at (0, 0), and
    // not the window's own bounds.
    frame_ = new Frame(getExtent());
    insert(frame_);
}

std::string Window::title(int) const {
    return title_;
}

void Window::setTitle(std::string_view title) {
    title_ = title;
    if (frame_) frame_->drawView();
}

std::string_view Window::getPalette() const {
    switch (palette) {
    case WindowPalette::Cyan:
        return cyanWindowPalette();
    case WindowPalette::Gray:
        return grayWindowPalette();
    case WindowPalette::Dialog:
        return dialogPalette();
    case WindowPalette::Blue:
        break;
    }
    return blueWindowPalette();
}

void Window::close() {
    if (validate(cmdClose)) destroy(this);
}

// Zoomed is a matter of geometry, not a stored flag: a window dragged to exactly the owner's
// extent counts as zoomed too, and the next zoom() takes it back to zoomRect.
bool Window::isZoomed() const {
    return owner_ && getBounds() == owner_->getExtent();
}

void Window::zoom() {
    if (!owner_) return;
    if (!isZoomed()) {
        zoomRect = getBounds();
        locate(owner_->getExtent());
    } else {
        // The owner may have shrunk since zoomRect was saved, so the old rectangle is fitted again
        // before use.
        locate(keptInside(zoomRect));
    }
    if (frame_) frame_->drawView();
}

// With an owner smaller than 16 x 6 the maximum falls below the minimum. Code that clamps to these
// limits must raise the upper bound to the minimum first, because std::clamp is undefined when its
// bounds are reversed.
void Window::sizeLimits(Point& min, Point& max) {
    min = minWindowSize;
    max = owner_ ? owner_->size() : Point(INT16_MAX, INT16_MAX);
}

// Size is settled before position, since the furthest allowed origin depends on the final width
// and height. With an owner of 80 x 25, (70, 5)-(90, 15) keeps its 20 x 10 cells and moves to (60,
// 5)-(80, 15). When the window is larger than the owner, o.x - w is negative and the outer max
// pins the origin to 0.
Rect Window::keptInside(Rect r) {
    Point min, max;
    sizeLimits(min, max);
    int w = std::clamp<int>(r.width(), min.x, std::max(min.x, max.x));
    int h = std::clamp<int>(r.height(), min.y, std::max(min.y, max.y));
    int x = r.a.x, y = r.a.y;
    if (owner_) {
        Point o = owner_->size();
        x = std::max(0, std::min(x, o.x - w));
        y = std::max(0, std::min(y, o.y - h));
    }
    return Rect(x, y, x + w, y + h);
}

void Window::calcBounds(Rect& bounds, Point delta) {
    bounds = getBounds();
    if (!owner_) return;
    Point now = owner_->size();
    Point before = now - delta;
    // A window that an earlier resize pushed or squeezed to fit wants its
    // own rectangle back as far as the owner's new extent allows.
    const Rect wanted = layoutBounds();
    // A window that covered the old extent by its own wish follows the new one: 80 x 23 becomes
    // 100 x 30 along with its owner. One that was merely squeezed to the full extent has a
    // different wanted rectangle, so it skips this branch and can regain its size.
    if (wanted == bounds && bounds == Rect(0, 0, before.x, before.y)) {
        bounds = owner_->getExtent();
        setLayout(bounds, bounds);
        return;
    }
    bounds = keptInside(wanted);
    setLayout(wanted, bounds);
}

void Window::dragWithMouse(Event& ev, DragMode mode) {
    if (!owner_) return;
    Group* desk = owner_;
    Rect orig = getBounds();
    // All positions are taken in the owner's coordinates, which stay still while the window moves
    // under the pointer.
    Point press = desk->makeLocal(ev.mouse.where);
    Point min, max;
    sizeLimits(min, max);
    // Where the pointer holds the window: the offset of the origin from
    // the pointer (moving) or of the corner from the pointer (resizing).
    Point grip = mode == DragMode::Move ? orig.a - press : orig.b - press;
    auto apply = [&](Point m) {
        Point o = desk->size();
        if (mode == DragMode::Move) {
            Point a = m + grip;
            int x = std::max(0, std::min<int>(a.x, o.x - orig.width()));
            int y = std::max(0, std::min<int>(a.y, o.y - orig.height()));
            locate(Rect(x, y, x + orig.width(), y + orig.height()));
        } else {
            Point b = m + grip;
            int maxW = std::max<int>(min.x, std::min<int>(max.x, o.x - orig.a.x));
            int maxH = std::max<int>(min.y, std::min<int>(max.y, o.y - orig.a.y));
            int w = std::clamp<int>(b.x - orig.a.x, min.x, maxW);
            int h = std::clamp<int>(b.y - orig.a.y, min.y, maxH);
            locate(Rect(orig.a.x, orig.a.y, orig.a.x + w, orig.a.y + h));
        }
    };
    setState(sfDragging, true);
    Event e;
    while (mouseEvent(e, evMouseMove | evMouseAuto))
        apply(desk->makeLocal(e.mouse.where));
    // The release carries a position of its own, which may differ from that of the last move.
    if (e.what == evMouseUp) apply(desk->makeLocal(e.mouse.where));
    setState(sfDragging, false);
}

void Window::dragWithKeyboard() {
    if (!owner_ || !(flags & (wfMove | wfGrow))) return;
    Rect saved = getBounds();
    Point min, max;
    sizeLimits(min, max);
    setState(sfDragging, true);
    Program* app = Program::application;
    for (;;) {
        Event e;
        getEvent(e);
        // Once the input has run out no Enter or Esc can come, so the loop must end here; the move
        // counts as abandoned.
        if (app && app->inputExhausted()) {
            locate(saved);
            break;
        }
        if (e.what != evKeyDown) continue;
        uint16_t key = e.keyDown.keyCode;
        if (key == kbEnter) break;
        if (key == kbEsc) {
            locate(saved);
            break;
        }
        Rect r = getBounds();
        Point o = owner_->size();
        int w = r.width(), h = r.height();
        int x = r.a.x, y = r.a.y;
        bool grow = e.modifiers & kbShift;
        if (grow && (flags & wfGrow)) {
            switch (key) {
            case kbLeft:
                --w;
                break;
            case kbRight:
                ++w;
                break;
            case kbUp:
                --h;
                break;
            case kbDown:
                ++h;
                break;
            default:
                // Continues the outer for loop, so a key without a meaning here never reaches
                // locate().
                continue;
            }
            // The room to the right of the origin limits growth: at x = 10 in an owner 80 wide, w
            // stops at 70. The minimum wins when there is less room than that.
            w = std::clamp<int>(w, min.x, std::max<int>(min.x, std::min<int>(max.x, o.x - x)));
            h = std::clamp<int>(h, min.y, std::max<int>(min.y, std::min<int>(max.y, o.y - y)));
        } else if (!grow && (flags & wfMove)) {
            switch (key) {
            case kbLeft:
                --x;
                break;
            case kbRight:
                ++x;
                break;
            case kbUp:
                --y;
                break;
            case kbDown:
                ++y;
                break;
            case kbHome:
                x = 0;
                break;
            case kbEnd:
                x = o.x - w;
                break;
            case kbPgUp:
                y = 0;
                break;
            case kbPgDn:
                y = o.y - h;
                break;
            default:
                continue;
            }
            x = std::max(0, std::min(x, o.x - w));
            y = std::max(0, std::min(y, o.y - h));
        } else {
            continue;
        }
        locate(Rect(x, y, x + w, y + h));
    }
    setState(sfDragging, false);
}

void Window::handleEvent(Event& ev) {
    Group::handleEvent(ev);
    if (ev.what == evCommand) {
        void* info = ev.message.info;
        // A command that names a window in info is meant for that one alone; null addresses
        // whichever window receives it.
        if (info && info != this) return;
        switch (ev.message.command) {
        case cmdClose:
            if (!(flags & wfClose)) return;
            clearEvent(ev);
            // A modal window ends as if cancelled; any other closes itself
            // and must not be touched afterwards.
            if (state & sfModal)
                putEvent(Event::command(cmdCancel));
            else
                close();
            return;
        case cmdZoom:
            if (!(flags & wfZoom)) return;
            clearEvent(ev);
            zoom();
            return;
        case cmdMoveResize:
            if (!(flags & (wfMove | wfGrow))) return;
            clearEvent(ev);
            dragWithKeyboard();
            return;
        default:
            return;
        }
    }
    if (ev.what == evBroadcast && ev.message.command == cmdSelectWindowNum) {
        // For this broadcast, info holds the window number itself, cast to a pointer, and must not
        // be dereferenced.
        auto n = static_cast<intptr_t>(reinterpret_cast<intptr_t>(ev.message.info));
        if (n == number && number >= 1 && number <= 9 && isVisible() && (options & ofSelectable)) {
            select();
            clearEvent(ev);
        }
    }
}

void Window::setState(uint16_t flag, bool enable) {
    Group::setState(flag, enable);
    // The nested call passes sfActive without sfSelected, so it goes through this method once more
    // and stops there.
    if (flag & sfSelected) {
        setState(sfActive, enable);
        enableWindowCommands(enable);
    }
}

void Window::enableWindowCommands(bool enable) {
    if (!enable && owner_) {
        // When a modal window gives the selection back, the window it
        // returns to is still selected and keeps its commands.
        auto* other = dynamic_cast<Window*>(owner_->current());
        if (other && other != this && other->getState(sfSelected)) {
            other->enableWindowCommands(true);
            return;
        }
    }
    if (!enable) {
        for (uint16_t c : {cmdClose, cmdZoom, cmdMoveResize, cmdNext, cmdPrev})
            disableCommand(c);
        return;
    }
    enableCommand(cmdNext);
    enableCommand(cmdPrev);
    if (flags & wfClose) enableCommand(cmdClose);
    if (flags & wfZoom) enableCommand(cmdZoom);
    if (flags & (wfMove | wfGrow)) enableCommand(cmdMoveResize);
}

} // namespace ui
