#include "KeyNormalize.h"

#include "Keys.h"

namespace ui {

namespace {

struct Replacement {
    uint8_t scanCode;
    uint8_t modifiers; // any of these held
    uint16_t code;
};

// Tried in order: Ctrl comes before Shift for the same key.
constexpr Replacement replacements[] = {
    {0x39, kbAltShift, kbAltSpace}, {0x52, kbCtrlShift, kbCtrlIns}, {0x52, kbShift, kbShiftIns},
    {0x53, kbCtrlShift, kbCtrlDel}, {0x53, kbShift, kbShiftDel},    {0x0E, kbAltShift, kbAltBack},
};

} // namespace

void normalizeKey(Event& ev) {
    if (ev.what != evKeyDown) return;
    uint8_t scan = ev.keyDown.scanCode();
    for (const Replacement& r : replacements) {
        if (scan == r.scanCode && (ev.modifiers & r.modifiers)) {
            ev.keyDown.keyCode = r.code;
            return;
        }
    }
}

} // namespace ui
