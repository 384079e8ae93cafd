#pragma once
// The keyboard replacements: six key combinations that the PC keyboard
// BIOS reports ambiguously get codes of their own, so that key maps and
// menus can tell them apart.

#include "Event.h"

namespace ui {

// Replaces the key code of a key event by the platform's code when the
// event is one of Alt+Space (0x0200), Ctrl+Ins (0x0400), Shift+Ins
// (0x0500), Ctrl+Del (0x0600), Shift+Del (0x0700) or Alt+Backspace
// (0x0800), judged by its scan code and modifiers and tried in that order,
// so Ctrl wins over Shift. Other events are left alone, and so are codes
// that are already replaced.
void normalizeKey(Event& ev);

} // namespace ui
