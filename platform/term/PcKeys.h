#pragma once
// PC keyboard BIOS key codes for keys and typed characters with modifiers,
// and the platform's replacement codes (Shift-Ins 0x0500 and so on).

#include "platform/ui/Event.h"

#include <cstdint>

namespace term {

// The keys that do not type a character of their own.
enum class PcKey : uint8_t {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PgUp,
    PgDn,
    Ins,
    Del,
    Center,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Tab,
    Enter,
    Backspace,
    Esc,
    Space,
};

// The key event of `key` pressed with the kb* modifier bits `mods`: Alt's
// code before Ctrl's before Shift's; with Shift alone the unshifted code
// (the modifier is recorded in the event).
ui::Event pcKeyEvent(PcKey key, uint8_t mods);

// The key event of the character byte `ch` (printable ASCII, a control
// character 0-31 or 127, or 128-255) typed with `mods`: printable
// characters get the scan code of their key on the US keyboard, control
// characters Ctrl and the letter's key, Alt makes the character code 0.
// Without Ctrl and Alt a printable one carries its glyph's code point as
// the event's text.
ui::Event pcCharEvent(uint8_t ch, uint8_t mods);
// pcCharEvent without the text.
ui::Event pcByteEvent(uint8_t ch, uint8_t mods);

// The key event of the Unicode character `cp` typed with `mods`: that of
// its code page 437 byte where it has one, else kbUnicodeChar; the text is
// `cp` (none with Ctrl or Alt). False where it is no key: a C1 control, or
// a character without a byte typed with Ctrl or Alt.
bool unicodeCharEvent(char32_t cp, uint8_t mods, ui::Event& ev);

// The kb* modifier bits of an xterm modifier parameter (1 + Shift 1, Alt 2,
// Ctrl 4, Meta 8; Meta counts as Alt).
uint8_t xtermModifiers(int param);

// The scan code of the US-keyboard key that types the printable ASCII
// character `ch`, or 0.
uint8_t scanCodeOf(uint8_t ch);

} // namespace term
