#pragma once
// Event records. An event is handled when its kind is evNothing: `clear()`
// marks it so that nobody else sees it.

#include "Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace ui {

class View;

// Event kinds (bits, so that masks can combine them).
enum : uint16_t {
    evNothing = 0x0000,
    evMouseDown = 0x0001,
    evMouseUp = 0x0002,
    evMouseMove = 0x0004,
    evMouseAuto = 0x0008,
    evKeyDown = 0x0010,
    evMouseWheel = 0x0020,
    // A text pasted into the terminal (bracketed paste), for the focused
    // view to take as text: Event::pasted holds it.
    evPaste = 0x0040,
    evCommand = 0x0100,
    evBroadcast = 0x0200,

    evMouse = evMouseDown | evMouseUp | evMouseMove | evMouseAuto | evMouseWheel,
    evKeyboard = evKeyDown,
    evMessage = 0xFF00,
    // Positional events go to the view under the pointer.
    evPositional = evMouse,
    // Focused events go along the chain of focused views.
    evFocused = evKeyboard | evCommand | evPaste,
};

// Mouse buttons.
enum : uint8_t { mbLeftButton = 0x01, mbRightButton = 0x02, mbMiddleButton = 0x04 };

// Modifier bits, laid out as the PC keyboard flags byte (0x40:0x17).
enum : uint8_t {
    kbRightShift = 0x01,
    kbLeftShift = 0x02,
    kbShift = kbRightShift | kbLeftShift,
    kbCtrlShift = 0x04,
    kbAltShift = 0x08,
};

struct MouseEvent {
    Point where;         // screen coordinates
    uint8_t buttons = 0; // mb* bits held (for evMouseUp: the buttons still held)
    bool doubleClick = false;
    int8_t wheel = 0; // evMouseWheel: -1 up (away from the user), +1 down
};

struct KeyDownEvent {
    uint16_t keyCode = 0; // scan code in the high byte, character code in the low byte
    // The Unicode character a typed or pasted character key stands for, or 0
    // (keys that are no character, Ctrl and Alt combinations). keyCode holds
    // its code page 437 byte, or kbUnicodeChar where it has none.
    char32_t text = 0;
    uint8_t charCode() const { return keyCode & 0xFF; }
    uint8_t scanCode() const { return keyCode >> 8; }
};

struct MessageEvent {
    uint16_t command = 0;
    void* info = nullptr; // the source view of a broadcast, or a pointer argument
};

// The text of an evPaste event. Lines are separated by one LF each
// (whatever the terminal sent: CR LF, LF or CR); TAB stays; no other control
// character is in it. Characters are UTF-8; a byte that is not part of
// valid UTF-8 stands for itself. `cut` says that the paste was longer than
// the terminal layer keeps and `text` holds only its beginning.
struct PastedText {
    std::string text;
    bool cut = false;
};

struct Event {
    uint16_t what = evNothing;
    uint8_t modifiers = 0; // kb* bits held when the event happened
    MouseEvent mouse;
    KeyDownEvent keyDown;
    MessageEvent message;
    // evPaste: the pasted text (shared, so that events stay cheap to copy).
    std::shared_ptr<const PastedText> pasted;

    void clear() { what = evNothing; }

    static Event key(uint16_t code, uint8_t mods = 0) {
        Event e;
        e.what = evKeyDown;
        e.keyDown.keyCode = code;
        e.modifiers = mods;
        return e;
    }
    static Event command(uint16_t cmd, void* info = nullptr) {
        Event e;
        e.what = evCommand;
        e.message = {cmd, info};
        return e;
    }
    static Event broadcast(uint16_t cmd, void* source = nullptr) {
        Event e;
        e.what = evBroadcast;
        e.message = {cmd, source};
        return e;
    }
    static Event paste(std::string text, bool cut = false) {
        Event e;
        e.what = evPaste;
        e.pasted = std::make_shared<const PastedText>(PastedText{std::move(text), cut});
        return e;
    }
    static Event mouseEvent(uint16_t kind, Point where, uint8_t buttons = mbLeftButton,
                            bool dbl = false, uint8_t mods = 0) {
        Event e;
        e.what = kind;
        e.mouse.where = where;
        e.mouse.buttons = buttons;
        e.mouse.doubleClick = dbl;
        e.modifiers = mods;
        return e;
    }
};

} // namespace ui
