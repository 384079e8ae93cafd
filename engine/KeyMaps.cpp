#include "engine/KeyMaps.h"

#include "engine/EditorCommands.h"
#include "platform/ui/Commands.h"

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
// The character codes a map's entries have, as 256 bits: a key whose
// character code no entry has (every letter typed, in the editor's maps)
// is answered without going through the entries.
struct CharCodes {
    uint64_t bits[4] = {};
    explicit CharCodes(const uint16_t* map) {
        for (uint16_t i = 0; i < map[0]; ++i) {
            const uint8_t ch = map[1 + 2 * i] & 0xFF;
            bits[ch >> 6] |= uint64_t{1} << (ch & 63);
        }
    }
    bool has(uint8_t ch) const { return (bits[ch >> 6] >> (ch & 63)) & 1; }
};
} // namespace

uint16_t scanKeyMap(const uint16_t* map, uint16_t keyCode) {
    static const CharCodes editorMaps[3] = {CharCodes(baseKeyMap), CharCodes(ctrlQKeyMap),
                                            CharCodes(ctrlKKeyMap)};
    const uint16_t count = map[0];
    const uint8_t ch = keyCode & 0xFF;
    for (int i = 0; i < 3; ++i)
        if (map == mapsByKeyState[i] && !editorMaps[i].has(ch)) return 0;
    const uint8_t scan = keyCode >> 8;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t entryKey = map[1 + 2 * i];
        if ((entryKey & 0xFF) != ch) continue;
        const uint8_t entryScan = entryKey >> 8;
        if (entryScan == 0 || entryScan == scan) return map[2 + 2 * i];
    }
    return 0;
}

} // namespace engine
