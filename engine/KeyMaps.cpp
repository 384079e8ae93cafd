#include "engine/KeyMaps.h"

#include "engine/EditorCommands.h"
#include "platform/ui/Commands.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {
// A prefix command word: high byte 0xFF, low byte the next prefix state.
constexpr uint16_t prefix(int16_t state) {
    return static_cast<uint16_t>(0xFF00 | state);
}
} // namespace

// clang-format off
const uint16_t baseKeyMap[1 + 2 * 37] = {
    37,
    0x0001, cmdWordBack,           // Ctrl-A
    0x0003, cmdPageForward,        // Ctrl-C
    0x0004, cmdRight,              // Ctrl-D
    0x0005, cmdUp,                 // Ctrl-E
    0x0006, cmdWordForward,        // Ctrl-F
    0x0007, cmdDeleteForward,      // Ctrl-G
    0x0008, cmdDeleteBack,         // Ctrl-H, Backspace
    0x000B, prefix(prefixCtrlK),   // Ctrl-K
    0x000C, ui::cmdFindNext,       // Ctrl-L
    0x000D, cmdBreakLine,          // Ctrl-M, Enter
    0x000F, cmdToggleIndent,       // Ctrl-O
    0x0011, prefix(prefixCtrlQ),   // Ctrl-Q
    0x0012, cmdPageBack,           // Ctrl-R
    0x0013, cmdLeft,               // Ctrl-S
    0x0014, cmdDeleteWord,         // Ctrl-T
    0x0015, ui::cmdUndo,           // Ctrl-U
    0x0016, cmdToggleOverwrite,    // Ctrl-V
    0x0018, cmdDown,               // Ctrl-X
    0x0019, cmdDeleteLine,         // Ctrl-Y
    0x4B00, cmdLeft,               // Left
    0x4D00, cmdRight,              // Right
    0x7300, cmdWordBack,           // Ctrl-Left
    0x7400, cmdWordForward,        // Ctrl-Right
    0x4700, cmdHome,               // Home
    0x4F00, cmdEnd,                // End
    0x4800, cmdUp,                 // Up
    0x5000, cmdDown,               // Down
    0x4900, cmdPageBack,           // PgUp
    0x5100, cmdPageForward,        // PgDn
    0x8400, cmdTop,                // Ctrl-PgUp
    0x7600, cmdBottom,             // Ctrl-PgDn
    0x5200, cmdToggleOverwrite,    // Ins
    0x5300, cmdDeleteForward,      // Del
    0x0500, ui::cmdPaste,          // Shift-Ins
    0x0700, ui::cmdCut,            // Shift-Del
    0x0400, ui::cmdCopy,           // Ctrl-Ins
    0x0600, ui::cmdClear,          // Ctrl-Del
};
// clang-format on

// clang-format off
const uint16_t ctrlQKeyMap[1 + 2 * 8] = {
    8,
    0x0041, ui::cmdReplace,        // A
    0x0043, cmdBottom,             // C
    0x0044, cmdEnd,                // D
    0x0046, ui::cmdFind,           // F
    0x0048, cmdDeleteToLineStart,  // H
    0x0052, cmdTop,                // R
    0x0053, cmdHome,               // S
    0x0059, cmdDeleteToLineEnd,    // Y
};
// clang-format on

// clang-format off
const uint16_t ctrlKKeyMap[1 + 2 * 5] = {
    5,
    0x0042, cmdBeginBlock,         // B
    0x0043, ui::cmdPaste,          // C
    0x0048, cmdHideBlock,          // H
    0x004B, ui::cmdCopy,           // K
    0x0059, ui::cmdCut,            // Y
};
// clang-format on

const uint16_t* const mapsByKeyState[3] = {baseKeyMap, ctrlQKeyMap, ctrlKKeyMap};

namespace {
// Where a map's entries of each character code begin: a key whose character
// code no entry has (every letter typed, in the editor's maps) is answered
// without going through the entries, and any other key goes through them
// from the first entry of its character code (cursor keys, all of code 0,
// skip the Ctrl letters before them).
struct FirstEntries {
    static constexpr uint8_t none = 0xFF;
    uint8_t first[256];
    explicit FirstEntries(const uint16_t* map) {
        std::fill(std::begin(first), std::end(first), none);
        for (uint16_t i = map[0]; i-- > 0;)
            first[map[1 + 2 * i] & 0xFF] = static_cast<uint8_t>(i);
    }
};
} // namespace

uint16_t scanKeyMap(const uint16_t* map, uint16_t keyCode) {
    static const FirstEntries editorMaps[3] = {FirstEntries(baseKeyMap), FirstEntries(ctrlQKeyMap),
                                               FirstEntries(ctrlKKeyMap)};
    static_assert(std::size(baseKeyMap) / 2 < FirstEntries::none);
    const uint16_t count = map[0];
    const uint8_t ch = keyCode & 0xFF;
    uint16_t from = 0;
    for (int i = 0; i < 3; ++i) {
        if (map != mapsByKeyState[i]) continue;
        if (editorMaps[i].first[ch] == FirstEntries::none) return 0;
        from = editorMaps[i].first[ch];
        break;
    }
    const uint8_t scan = keyCode >> 8;
    for (uint16_t i = from; i < count; ++i) {
        const uint16_t entryKey = map[1 + 2 * i];
        if ((entryKey & 0xFF) != ch) continue;
        const uint8_t entryScan = entryKey >> 8;
        if (entryScan == 0 || entryScan == scan) return map[2 + 2 * i];
    }
    return 0;
}

} // namespace engine
