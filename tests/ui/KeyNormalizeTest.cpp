// The keyboard replacements, alone and on the way through the program's
// event source.

#include "platform/ui/KeyNormalize.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Program.h"
#include "platform/ui/ScriptedBackend.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

TEST(KeyNormalize, ReplacesTheSixCombinationsCtrlBeforeShift) {
    // Several rows guard the limits of the rule: Ctrl wins when Shift is held too, a modifier that
    // forms no known pair leaves the code alone, and a code that is already replaced stays as it
    // is.
    struct Row {
        const char* name;
        uint16_t code;
        uint8_t mods;
        uint16_t expect;
    } rows[] = {
        {"Alt+Space", 0x3920, kbAltShift, kbAltSpace},
        {"Ctrl+Ins", kbIns, kbCtrlShift, kbCtrlIns},
        {"Shift+Ins (left)", kbIns, kbLeftShift, kbShiftIns},
        {"Shift+Ins (right)", 0x52E0, kbRightShift, kbShiftIns},
        {"Ctrl+Del", kbDel, kbCtrlShift, kbCtrlDel},
        {"Shift+Del", kbDel, kbLeftShift, kbShiftDel},
        {"Ctrl+Shift+Del is Ctrl+Del", kbDel, kbCtrlShift | kbLeftShift, kbCtrlDel},
        {"Ctrl+Shift+Ins is Ctrl+Ins", kbIns, kbCtrlShift | kbRightShift, kbCtrlIns},
        {"Alt+Backspace", kbBack, kbAltShift, kbAltBack},
        {"Alt+Backspace as DEL byte", 0x0E7F, kbAltShift, kbAltBack},
        {"plain Space", 0x3920, 0, 0x3920},
        {"Ctrl+Space", 0x3920, kbCtrlShift, 0x3920},
        {"plain Ins", kbIns, 0, kbIns},
        {"Alt+Del", kbDel, kbAltShift, kbDel},
        {"already replaced", kbShiftDel, kbLeftShift, kbShiftDel},
        {"plain Backspace", kbBack, 0, kbBack},
    };
    for (const Row& r : rows) {
        Event ev = Event::key(r.code, r.mods);
        normalizeKey(ev);
        EXPECT_EQ(ev.keyDown.keyCode, r.expect) << r.name;
        // Only the key code may change; the modifiers must still tell which keys were held.
        EXPECT_EQ(ev.modifiers, r.mods) << r.name;
    }
    // An event that is not a key must pass through untouched, even with Alt set in its modifiers.
    Event cmd = Event::command(0x0E08);
    cmd.modifiers = kbAltShift;
    normalizeKey(cmd);
    EXPECT_EQ(cmd.message.command, 0x0E08);
}

// The test never calls normalizeKey itself: plain Del with Shift goes into the backend, and
// getEvent must already return the combined code.
TEST(KeyNormalize, TheProgramDeliversReplacedCodes) {
    ScriptedBackend screen(20, 5);
    Program program(screen);
    screen.pushKey(kbDel, kbLeftShift);
    Event ev;
    program.getEvent(ev);
    EXPECT_EQ(ev.keyDown.keyCode, kbShiftDel);
}

} // namespace
