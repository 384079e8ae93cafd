/*
 * Mouse, keyboard and broadcast input all end in press(), which queues the command instead of
 * running it, so the handler finishes before the command is acted on. draw() and the mouse loop
 * share drawState(), which shows the face either raised or shifted one column into its shadow. The
 * disabled state is copied from the command set: the constructor reads it once, and
 * cmdCommandSetChanged refreshes it through updateEnabled().
 */
#include "Button.h"

#include "Commands.h"
#include "Group.h"
#include "Keys.h"

#include <cctype>

namespace ui {

namespace {

// Button palette into the dialog: 1 normal, 2 default, 3 focused,
// 4 disabled, 5 shortcut (normal), 6 shortcut (default), 7 shortcut
// (focused), 8 shadow.
constexpr char buttonPalette[] = {10, 11, 12, 13, 14, 14, 14, 15};

// Shadow glyphs of code page 437.
constexpr uint8_t lowerHalf = 0xDC;
constexpr uint8_t fullBlock = 0xDB;
constexpr uint8_t upperHalf = 0xDF;

} // namespace

Button::Button(const Rect& bounds, std::string_view title, uint16_t command, uint8_t flags)
    : View(bounds), title_(title), command_(command), flags_(flags) {
    // Post-processing only: a plain hot letter must reach the focused control
    // first, which may take it as text.
    options |= ofSelectable | ofFirstClick | ofPostProcess;
    eventMask |= evBroadcast;
    updateEnabled();
}

std::string_view Button::getPalette() const {
    return {buttonPalette, sizeof buttonPalette};
}

void Button::updateEnabled() {
    bool enabled = commandEnabled(command_);
    // Returns when the state already agrees, so a change to other commands causes no redraw
    // through setState().
    if (enabled == !(state & sfDisabled)) return;
    setState(sfDisabled, !enabled);
}

void Button::draw() {
    drawState(false);
}

void Button::drawState(bool down) {
    // The low byte colours the face and the plain title text, the high byte the hot letter.
    // Disabled wins over focused, and focused over default.
    uint16_t colors;
    if (state & sfDisabled)
        colors = getColor(0x0404);
    else if (state & sfFocused)
        colors = getColor(0x0703);
    else if (flags_ & bfDefault)
        colors = getColor(0x0602);
    else
        colors = getColor(0x0501);
    uint8_t shadow = mapColor(8);
    int w = width();
    int h = height();
    // A height of 4 gives 3 face rows with the title on row 1. A height of 1 keeps its only row as
    // face, and the shadow row below is skipped.
    int faceRows = std::max(1, h - 1);
    int faceWidth = std::max(0, w - 1);
    int titleRow = (faceRows - 1) / 2;
    DrawBuffer b;
    for (int y = 0; y < faceRows; ++y) {
        b.moveChar(0, ' ', shadow, w);
        int faceX = down ? 1 : 0;
        b.moveChar(faceX, ' ', static_cast<uint8_t>(colors), faceWidth);
        if (!down) b.putChar(w - 1, y == 0 ? lowerHalf : fullBlock);
        if (y == titleRow) {
            int len = cstrLen(title_);
            // A width of 10 leaves a face of 9, so a six-letter title starts at (9 - 6) / 2 = 1. A
            // title longer than the face can give a negative x, which is raised to 0.
            int x = (flags_ & bfLeftJust) ? 1 : (faceWidth - len) / 2;
            b.moveCStr(faceX + std::max(0, x), title_, colors);
        }
        // The face never paints over the shadow column.
        if (!down && w > 0) b.putAttribute(w - 1, shadow);
        writeLine(0, y, w, 1, b);
    }
    if (h >= 2) {
        b.moveChar(0, ' ', shadow, w);
        if (!down) b.moveChar(1, upperHalf, shadow, w - 1);
        writeLine(0, h - 1, w, 1, b);
    }
}

void Button::press() {
    putEvent(Event::command(command_, this));
}

void Button::handleEvent(Event& ev) {
    View::handleEvent(ev);
    switch (ev.what) {
    case evMouseDown: {
        if (state & sfDisabled) break;
        // The button follows the pointer until the release, and fires only
        // when the button is released over it.
        bool down = true;
        drawState(true);
        Event m = ev;
        while (mouseEvent(m, evMouseMove | evMouseAuto)) {
            bool inside = containsMouse(m);
            // Redraws only when the pointer crosses the button's edge, not on each move or auto
            // event.
            if (inside != down) {
                down = inside;
                drawState(down);
            }
        }
        drawState(false);
        if (m.what == evMouseUp && containsMouse(m)) press();
        clearEvent(ev);
        break;
    }
    case evKeyDown: {
        if (state & sfDisabled) break;
        uint16_t key = ev.keyDown.keyCode;
        char hot = hotKey(title_);
        // A title without a hot letter must not match; otherwise its 0 would equal the character
        // code of a key that has none.
        bool hotHit =
            hot != 0 && (key == altLetterCode(hot) || std::toupper(ev.keyDown.charCode()) == hot);
        // Space and Enter count only with the focus, unlike the hot letter.
        bool ownKey = (state & sfFocused) && (ev.keyDown.charCode() == ' ' || key == kbEnter);
        if (hotHit || ownKey) {
            press();
            clearEvent(ev);
        }
        break;
    }
    case evBroadcast:
        if (ev.message.command == cmdDefault && (flags_ & bfDefault) && !(state & sfDisabled)) {
            press();
            clearEvent(ev);
        } else if (ev.message.command == cmdCommandSetChanged) {
            updateEnabled();
        }
        break;
    default:
        break;
    }
}

void Button::setState(uint16_t flag, bool enable) {
    View::setState(flag, enable);
    if (flag & (sfFocused | sfDisabled | sfActive)) drawView();
    // Compared with == where the redraw uses a mask: the broadcast goes out only for a call that
    // changes the focus alone.
    if (flag == sfFocused)
        message(owner(), evBroadcast, enable ? cmdReceivedFocus : cmdReleasedFocus, this);
}

} // namespace ui
