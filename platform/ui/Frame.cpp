#include "Frame.h"

#include "Commands.h"
#include "Window.h"

#include <algorithm>
#include <string>

namespace ui {

namespace {

// Colour indices of the window palette the frame uses.
constexpr uint8_t colorPassive = 1;
constexpr uint8_t colorActive = 2;
constexpr uint8_t colorIcons = 3;

// Code page 437 box characters: corners top-left, top-right, bottom-left,
// bottom-right, then horizontal and vertical lines.
struct LineSet {
    uint8_t tl, tr, bl, br, h, v;
};
constexpr LineSet doubleLines{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr LineSet singleLines{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};

constexpr uint8_t chCloseIcon = 0xFE;  // ■
constexpr uint8_t chZoomIcon = 0x18;   // ↑ : the window can grow to the whole desktop
constexpr uint8_t chUnzoomIcon = 0x12; // ↕ : the window is zoomed

} // namespace

Frame::Frame(const Rect& bounds) : View(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
}

Window* Frame::window() const {
    return dynamic_cast<Window*>(owner());
}

void Frame::draw() {
    int w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    Window* win = window();
    bool active = state & sfActive;
    bool dragging = state & sfDragging;
    const LineSet& ls = (active && !dragging) ? doubleLines : singleLines;
    uint8_t frameAttr = mapColor(dragging ? colorIcons : active ? colorActive : colorPassive);
    uint8_t iconAttr = mapColor(colorIcons);
    uint8_t flags = win ? win->flags : 0;

    DrawBuffer b;
    // The top line: corners, the title, the number and the boxes.
    b.moveChar(0, ls.h, frameAttr, w);
    b.putChar(0, ls.tl);
    if (w > 1) b.putChar(w - 1, ls.tr);
    if (win) {
        bool zoomBox = flags & wfZoom;
        int numberX = zoomBox ? w - numberFromRight : w - 3;
        bool showNumber = win->number >= 1 && win->number <= 9;
        int left = (flags & wfClose) ? closeBoxX + 4 : 2;
        int right = zoomBox ? w - zoomBoxFromRight - 1 : w - 1; // exclusive
        if (showNumber) right = std::min(right, numberX - 1);
        int maxSize = right - left - 2;
        if (maxSize > 0) {
            // Titles are file names and paths: host strings, cut between
            // characters.
            std::string t = win->title(maxSize);
            t.resize(hostStrPrefix(t, maxSize));
            if (!t.empty()) {
                int len = hostStrWidth(t) + 2;
                int x = std::clamp((w - len) / 2, left, right - len);
                b.moveChar(x, ' ', frameAttr, 1);
                b.moveHostStr(x + 1, t, frameAttr);
                b.moveChar(x + len - 1, ' ', frameAttr, 1);
            }
        }
        if (showNumber && numberX > 0 && numberX < w - 1)
            b.moveChar(numberX, static_cast<uint8_t>('0' + win->number), frameAttr, 1);
        if (active && (flags & wfClose) && closeBoxX + 3 < w) {
            b.moveStr(closeBoxX, "[ ]", frameAttr);
            b.moveChar(closeBoxX + 1, chCloseIcon, iconAttr, 1);
        }
        int zx = w - zoomBoxFromRight;
        if (active && zoomBox && zx > closeBoxX + 3) {
            b.moveStr(zx, "[ ]", frameAttr);
            b.moveChar(zx + 1, win->isZoomed() ? chUnzoomIcon : chZoomIcon, iconAttr, 1);
        }
    }
    writeLine(0, 0, w, 1, b);
    if (h == 1) return;

    // The sides, with the interior in the passive frame colour: a window
    // without interior views (a dialog) shows it as its background.
    b.moveChar(0, ' ', mapColor(colorPassive), w);
    b.moveChar(0, ls.v, frameAttr, 1);
    if (w > 1) b.moveChar(w - 1, ls.v, frameAttr, 1);
    writeLine(0, 1, w, h - 2, b);

    // The bottom line; an active resizable window marks its corner.
    b.moveChar(0, ls.h, frameAttr, w);
    b.putChar(0, ls.bl);
    if (w > 1) b.putChar(w - 1, ls.br);
    if (active && !dragging && (flags & wfGrow) && w > 2) {
        b.moveChar(w - 2, singleLines.h, iconAttr, 1);
        b.moveChar(w - 1, singleLines.br, iconAttr, 1);
    }
    writeLine(0, h - 1, w, 1, b);
}

void Frame::setState(uint16_t flag, bool enable) {
    View::setState(flag, enable);
    if (flag & (sfActive | sfDragging)) drawView();
}

void Frame::handleEvent(Event& ev) {
    View::handleEvent(ev);
    Window* win = window();
    if (ev.what != evMouseDown || !win) return;
    Point p = makeLocal(ev.mouse.where);
    int w = width(), h = height();
    bool active = state & sfActive;
    auto inBox = [&](const Event& e, int x) {
        Point q = makeLocal(e.mouse.where);
        return q.y == 0 && q.x >= x && q.x < x + 3;
    };
    // A box acts when the button is released over it, so that a press can
    // still be taken back by moving away.
    auto trackBox = [&](int x) {
        Event e;
        while (mouseEvent(e, evMouseMove)) {
        }
        return e.what == evMouseUp && inBox(e, x);
    };
    if (p.y == 0) {
        int zx = w - zoomBoxFromRight;
        if (active && (win->flags & wfClose) && inBox(ev, closeBoxX) && closeBoxX + 3 < w) {
            clearEvent(ev);
            if (trackBox(closeBoxX)) putEvent(Event::command(cmdClose, win));
        } else if ((win->flags & wfZoom) && ev.mouse.doubleClick) {
            clearEvent(ev);
            putEvent(Event::command(cmdZoom, win));
        } else if (active && (win->flags & wfZoom) && inBox(ev, zx) && zx > closeBoxX + 3) {
            clearEvent(ev);
            if (trackBox(zx)) putEvent(Event::command(cmdZoom, win));
        } else if (win->flags & wfMove) {
            win->dragWithMouse(ev, DragMode::Move);
            clearEvent(ev);
        }
    } else if (p.y == h - 1 && p.x >= w - 2 && (win->flags & wfGrow)) {
        win->dragWithMouse(ev, DragMode::Grow);
        clearEvent(ev);
    }
}

} // namespace ui
