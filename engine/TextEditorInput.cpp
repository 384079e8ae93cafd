// Keys, commands, the mouse and the wheel.

#include "engine/TextEditor.h"

#include "platform/host/BiosDataArea.h"
#include "platform/host/Cp437.h"
#include "platform/host/Unicode.h"
#include "platform/ui/Keys.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace engine {

namespace {

// Whether a Shift key is held, from the keyboard flags byte (bits 0 and 1).
bool shiftHeld() {
    return (host::biosData().keyboardFlags() & ui::kbShift) != 0;
}

// The wheel scrolls this many lines per notch.
constexpr int wheelLines = 3;

// The bytes that a typed key puts into a text of the given kind (at most
// four, in `out`), or 0 when the key types nothing there: TAB and the
// characters from 32 on. A byte text takes the key's code page 437 byte (a
// character without one types nothing); a UTF-8 text takes the character
// as UTF-8, from the code page 437 byte where the key carries no character.
int typedBytes(const ui::KeyDownEvent& key, engine::TextKind kind, uint8_t* out) {
    const uint8_t ch = key.charCode();
    if (kind == engine::TextKind::Bytes || key.keyCode != ui::kbUnicodeChar) {
        if (ch != 9 && ch < 32) return 0;
        if (kind == engine::TextKind::Bytes || ch < 0x80) {
            out[0] = ch;
            return 1;
        }
    }
    char32_t cp = key.text;
    if (cp == 0 || (cp < 32 && cp != 9) || cp > 0x10FFFF) {
        if (key.keyCode == ui::kbUnicodeChar) return 0;
        cp = host::cp437ToUnicode(ch);
    }
    return host::encodeUtf8(cp, reinterpret_cast<char*>(out));
}

// The bytes a pasted text (see ui::PastedText) puts into a text of the given
// kind, appended to `out`: a line break is CR LF, as Enter breaks a line; a
// byte text takes each character's code page 437 byte (one without a byte
// is dropped), a UTF-8 text its UTF-8; a byte that is not part of valid
// UTF-8 goes in as it is.
void pastedBytes(std::string_view text, engine::TextKind kind, std::string& out) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const uint8_t c = p[i];
        if (c < 0x80) {
            if (c == '\n')
                out += "\r\n";
            else if (c == '\t' || (c >= 0x20 && c != 0x7F))
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const int len = host::decodeUtf8(p + i, n - i, cp);
        if (len == 0) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (cp >= 0xA0) {
            if (kind == engine::TextKind::Utf8) {
                out.append(text.data() + i, static_cast<size_t>(len));
            } else {
                const int byte = host::unicodeToCp437(cp);
                if (byte >= 0) out += static_cast<char>(byte);
            }
        }
        i += static_cast<size_t>(len);
    }
}

} // namespace

bool TextEditor::insertPasted(const ui::PastedText& pasted) {
    std::string bytes;
    if (!pasted.cut) pastedBytes(pasted.text, kind, bytes);
    if (bytes.empty() && !pasted.cut) return true;
    const uint32_t need = uint32_t(length) - (selectionEnd - selectionStart) + bytes.size();
    if (pasted.cut || need > maxBufferSize) {
        // As a failed insertion: nothing goes in, the selection empties.
        selecting = false;
        EditorDialogHook(dcNoMemory, nullptr);
        selectionEnd = selectionStart;
        return false;
    }
    // The paste is an edit of its own: Undo takes back just the paste, and
    // what an earlier run held for undo no longer counts against the block.
    undoDeleted = 0;
    undoInserted = 0;
    return insertBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<uint16_t>(bytes.size()), isClipboardEditor());
}

void TextEditor::translateKey(ui::Event& ev) {
    if (ev.what != ui::evKeyDown) return;
    // With NumLock off, Shift turns the keypad's cursor keys into digits;
    // clearing the character makes them cursor keys again, and Shift then
    // extends the selection.
    const uint8_t scan = ev.keyDown.scanCode();
    if (shiftHeld() && scan >= 0x47 && scan <= 0x51) ev.keyDown.keyCode &= 0xFF00;

    uint16_t key = ev.keyDown.keyCode;
    if (prefixState != 0) {
        // After a prefix the letter counts with or without Ctrl, in either case.
        uint8_t ch = key & 0xFF;
        if (ch >= 1 && ch <= 26) ch += 0x40;
        if (ch >= 0x61 && ch <= 0x7A) ch -= 0x20;
        key = static_cast<uint16_t>((key & 0xFF00) | ch);
    }
    const int16_t state = (prefixState >= 0 && prefixState <= 2) ? prefixState : 0;
    const uint16_t command = scanKeyMap(mapsByKeyState[state], key);
    prefixState = 0;
    if (command == 0) return;
    if ((command >> 8) == 0xFF) {
        prefixState = command & 0xFF;
        clearEvent(ev);
    } else {
        ev.what = ui::evCommand;
        ev.message.command = command;
        ev.message.info = nullptr;
    }
}

void TextEditor::handleEvent(ui::Event& ev) {
    ui::View::handleEvent(ev);
    translateKey(ev);
    // Whether the cursor's line was off the screen before this event: then
    // the action brings it to the middle row.
    const bool centre = !cursorOnScreen();
    uint8_t mode = (selecting || shiftHeld()) ? extendMode : 0;

    switch (ev.what) {
    case ui::evMouseDown:
        if (ev.mouse.doubleClick) mode |= lineMode;
        trackMouse(ev, mode);
        clearEvent(ev);
        break;
    case ui::evMouseWheel:
        // The wheel scrolls the text; the cursor stays where it is.
        lockUpdates();
        scrollView(scrollPos.x, scrollPos.y + wheelLines * ev.mouse.wheel);
        unlockUpdates();
        clearEvent(ev);
        break;
    case ui::evKeyDown: {
        uint8_t typed[longestUtf8Sequence];
        const int count = typedBytes(ev.keyDown, kind, typed);
        if (count == 0) break; // left for the window and the application
        lockUpdates();
        // Overwriting replaces the character under the cursor, never a line
        // break and never when there is a selection. The selection starts
        // at the cursor: after a failed insertion the emptied selection may
        // lie before it, and a selection around the gap would corrupt the
        // text.
        if (overwrite && !selectionNonEmpty() && endOfLine(cursor) != cursor) {
            selectionStart = cursor;
            selectionEnd = stepForward(cursor);
        }
        insertBytes(typed, static_cast<uint16_t>(count), false);
        keepCursorVisible(centre);
        unlockUpdates();
        clearEvent(ev);
        break;
    }
    case ui::evPaste:
        // A paste is text, whatever keys it holds: a pending prefix is
        // dropped, and neither auto-indent nor overwrite applies.
        prefixState = 0;
        if (ev.pasted) {
            lockUpdates();
            insertPasted(*ev.pasted);
            keepCursorVisible(centre);
            unlockUpdates();
        }
        clearEvent(ev);
        break;
    case ui::evCommand:
        switch (ev.message.command) {
        case ui::cmdFind:
            find();
            clearEvent(ev);
            break;
        case ui::cmdReplace:
            replace();
            clearEvent(ev);
            break;
        case ui::cmdFindNext:
            searchAndReplace();
            clearEvent(ev);
            break;
        default:
            lockUpdates();
            if (runCommand(ev.message.command, mode)) {
                keepCursorVisible(centre);
                unlockUpdates();
                clearEvent(ev);
            } else {
                unlockUpdates();
            }
            break;
        }
        break;
    case ui::evBroadcast:
        if (ev.message.command == ui::cmdScrollBarMoved && ev.message.info &&
            (ev.message.info == horizontalBar || ev.message.info == verticalBar)) {
            const void* source = ev.message.info;
            syncFromScrollBar(horizontalBar, scrollPos.x, source);
            syncFromScrollBar(verticalBar, scrollPos.y, source);
            clearEvent(ev);
        }
        break;
    case ui::evNothing:
        break;
    default:
        clearEvent(ev);
        break;
    }
}

bool TextEditor::runCommand(uint16_t command, uint8_t mode) {
    const uint16_t p = cursor;
    const int h = height();
    // Line moves count the column they arrive at; it is passed on.
    auto moveLines = [&](int n) {
        int column;
        const uint16_t to = moveByLines(p, n, &column);
        moveCursor(to, mode, column);
    };
    switch (command) {
    case ui::cmdCut:
        cutToClipboard();
        break;
    case ui::cmdCopy:
        copyToClipboard();
        break;
    case ui::cmdPaste:
        pasteFromClipboard();
        break;
    case ui::cmdUndo:
        undoLastEdit();
        break;
    case ui::cmdClear:
        eraseSelection();
        break;
    case cmdLeft:
        moveCursor(stepBack(p), mode);
        break;
    case cmdRight:
        moveCursor(stepForward(p), mode);
        break;
    case cmdWordBack:
        moveCursor(prevWordStart(p), mode);
        break;
    case cmdWordForward:
        moveCursor(nextWordStart(p), mode);
        break;
    case cmdHome:
        moveCursor(startOfLine(p), mode);
        break;
    case cmdEnd:
        moveCursor(endOfLine(p), mode);
        break;
    case cmdUp:
        moveLines(-1);
        break;
    case cmdDown:
        moveLines(1);
        break;
    case cmdPageBack:
        moveLines(-(h - 1));
        break;
    case cmdPageForward:
        moveLines(h - 1);
        break;
    case cmdTop:
        moveCursor(0, mode);
        break;
    case cmdBottom:
        moveCursor(length, mode);
        break;
    case cmdBreakLine:
        breakLine();
        break;
    case cmdDeleteBack:
        deleteSpan(stepBack(p), p, true);
        break;
    case cmdDeleteForward:
        deleteSpan(p, stepForward(p), true);
        break;
    case cmdDeleteWord:
        deleteSpan(p, nextWordStart(p), false);
        break;
    case cmdDeleteToLineStart:
        deleteSpan(startOfLine(p), p, false);
        break;
    case cmdDeleteToLineEnd:
        deleteSpan(p, endOfLine(p), false);
        break;
    case cmdDeleteLine:
        deleteSpan(startOfLine(p), nextLineStart(p), false);
        break;
    case cmdToggleOverwrite:
        toggleOverwrite();
        break;
    case cmdBeginBlock:
        beginBlock();
        break;
    case cmdHideBlock:
        dropSelection();
        break;
    case cmdToggleIndent:
        autoIndent = !autoIndent;
        break;
    default:
        return false;
    }
    return true;
}

void TextEditor::trackMouse(ui::Event& ev, uint8_t mode) {
    do {
        lockUpdates();
        if (ev.what == ui::evMouseAuto) {
            // Held beyond an edge: scroll one step that way per auto-repeat.
            const ui::Point m = makeLocal(ev.mouse.where);
            int x = scrollPos.x;
            int y = scrollPos.y;
            if (m.x < 0)
                --x;
            else if (m.x >= width())
                ++x;
            if (m.y < 0)
                --y;
            else if (m.y >= height())
                ++y;
            scrollView(x, y);
        }
        moveCursor(offsetAtPoint(ev.mouse.where), mode);
        mode |= extendMode;
        unlockUpdates();
    } while (mouseEvent(ev, ui::evMouseMove | ui::evMouseAuto));
}

uint16_t TextEditor::offsetAtPoint(ui::Point where) {
    const ui::Point m = makeLocal(where);
    const int x = std::max(0, std::min<int>(m.x, width() - 1));
    const int y = std::max(0, std::min<int>(m.y, height() - 1));
    return offsetAtColumn(moveByLines(topPtr, y + scrollPos.y - topLine), x + scrollPos.x);
}

} // namespace engine
