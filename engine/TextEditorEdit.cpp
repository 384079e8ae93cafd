// Editing through replaceSelection, selection and gap movement, undo, the
// clipboard, update deferral and the editor's commands.

#include "engine/TextEditor.h"

#include "platform/host/Cp437.h"
#include "platform/host/Unicode.h"
#include "platform/ui/Program.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace engine {

namespace {
constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;
constexpr uint8_t TAB = 9;
} // namespace

bool TextEditor::replaceSelection(uint8_t* const* source, uint16_t offset, uint16_t count,
                                  bool allowUndo, bool keepSelected) {
    selecting = false;
    const uint16_t d = selectionEnd - selectionStart;
    if (d == 0 && count == 0) return true;

    // The deleted bytes to hold for undo. Bytes that this run inserted itself
    // (the last undoInserted bytes before the cursor) need not be kept.
    uint16_t k = 0;
    if (allowUndo) {
        if (cursor == selectionStart)
            k = d;
        else
            k = d > undoInserted ? d - undoInserted : 0;
    }

    // The held undo bytes count against the block too. The block is only
    // ever grown here, and only when it cannot hold the result already: a
    // resize that shrank it could move the text over bytes still to be read
    // (undo copies its source out of this very gap).
    const uint32_t need = uint32_t(length) + undoDeleted - d + k + count;
    if (need > maxBufferSize || (need > capacity && !resizeBuffer(static_cast<uint16_t>(need)))) {
        EditorDialogHook(dcNoMemory, nullptr);
        selectionEnd = selectionStart;
        return false;
    }

    const uint16_t ld = countCRs(buffer + physicalOffset(selectionStart), d);
    // Typing adds characters at the cursor: its new column is counted on
    // from a place before it that the insertion leaves alone, not from the
    // line start.
    uint16_t anchor = 0;
    int anchorColumn = 0;
    const bool anchored = d == 0 && kind == TextKind::Utf8 && columnAnchor(anchor, anchorColumn);
    // Such a place keeps the characters before it in the line's kept row as
    // well; in a byte text every character before the cursor stays.
    const bool keepAll = d == 0 && kind == TextKind::Bytes;
    const bool keep = anchored || keepAll;
    const uint16_t keepTo = keepAll ? cursor : anchor;
    const int keepColumn = keepAll ? cursorPos.x : anchorColumn;
    // Nothing before the selection or the insertion point changes.
    const uint16_t editStart = d > 0 ? selectionStart : cursor;
    editedFrom = std::min({editedFrom, selectionStart, cursor});

    if (cursor == selectionEnd) {
        // The selection lies before the gap: keep its first k bytes just in
        // front of the bytes already held at the end of the gap.
        if (allowUndo) {
            std::memmove(buffer + cursor + gapSize - undoDeleted - k, buffer + selectionStart, k);
            undoInserted -= d - k;
        }
        cursor = selectionStart;
        cursorPos.y -= ld;
    }
    // When the selection lies after the gap nothing moves: its bytes become
    // the last bytes of the enlarged gap, right after the ones already held.

    if (scrollPos.y > cursorPos.y) scrollPos.y = std::max<int>(scrollPos.y - ld, cursorPos.y);

    // The source block pointer is read only now, after any resize. Undo's
    // source lies in this block's gap and may overlap the destination.
    if (count > 0) std::memmove(buffer + cursor, *source + offset, count);
    const uint16_t li = countCRs(buffer + cursor, count);

    length = length + count - d;
    gapSize = capacity - length;
    cursor += count;
    cursorPos.y += li;
    topLine = cursorPos.y;
    topPtr = startOfLine(cursor);
    cursorPos.x =
        anchored && li == 0 ? columnOf(anchor, cursor, anchorColumn) : columnOf(topPtr, cursor);
    assert(cursorPos.x == columnOf(topPtr, cursor));

    if (!keepSelected) selectionStart = cursor;
    selectionEnd = cursor;

    if (allowUndo) {
        undoDeleted += k;
        undoInserted += count;
    }

    // The line edited changed, and with a line break added or removed all
    // after it too. A change right after a CR can join an LF to that CR or
    // part them, which moves where the line after the CR starts.
    const bool afterCR = editStart > 0 && byteAt(editStart - 1) == CR;
    if (keep && ld == 0 && li == 0 && !afterCR && topPtr <= keepTo)
        rowCache.keepUpTo(cursorPos.y, static_cast<uint16_t>(keepTo - topPtr), keepColumn, count);
    else
        rowCache.forget(cursorPos.y - li,
                        ld != 0 || li != 0 ? RowCache::Reach::LineAndAfter : RowCache::Reach::Line);
    if (afterCR) rowCache.forget(cursorPos.y - li - 1, RowCache::Reach::Line);

    extent.y = extent.y + li - ld;
    scrollPos.y = std::max(0, std::min<int>(scrollPos.y, extent.y - height()));

    if (!isClipboardEditor()) modified = true;
    resizeBuffer(length + undoDeleted);
    requestUpdate(ld == 0 && li == 0 ? redrawLine : redrawView);
    return true;
}

bool TextEditor::insertBytes(const uint8_t* bytes, uint16_t count, bool keepSelected) {
    // replaceSelection reads through a block reference; a plain memory
    // source never moves, so a local reference does.
    uint8_t* source = const_cast<uint8_t*>(bytes);
    return replaceSelection(&source, 0, count, undoEnabled, keepSelected);
}

bool TextEditor::insertFromEditor(TextEditor* other) {
    return replaceSelection(&other->buffer, other->physicalOffset(other->selectionStart),
                            other->selectionEnd - other->selectionStart, undoEnabled,
                            isClipboardEditor());
}

void TextEditor::eraseSelection() {
    insertBytes(nullptr, 0, false);
}

void TextEditor::deleteSpan(uint16_t start, uint16_t end, bool selectionFirst) {
    if (selectionFirst && selectionNonEmpty()) {
        eraseSelection();
        return;
    }
    // With the cursor between a CR and its LF the line starts after the
    // cursor; a span reaching past it on the wrong side would select
    // backwards and erase a wrapped-around count of bytes. The span is kept
    // around the cursor instead.
    start = std::min(start, cursor);
    end = std::max(end, cursor);
    // Neither selectSpan moves the cursor, so the run of edits goes on.
    selectSpan(cursor, end, true);
    eraseSelection();
    selectSpan(start, cursor, false);
    eraseSelection();
}

void TextEditor::breakLine() {
    const uint16_t s = startOfLine(cursor);
    std::vector<uint8_t> indent;
    for (uint16_t q = s; q < cursor; ++q) {
        const uint8_t b = byteAt(q);
        if (b != ' ' && b != '\t') break;
        indent.push_back(b);
    }
    static const uint8_t lineBreak[2] = {CR, LF};
    if (insertBytes(lineBreak, 2, false) && autoIndent)
        insertBytes(indent.data(), static_cast<uint16_t>(indent.size()), false);
}

void TextEditor::selectSpan(uint16_t newStart, uint16_t newEnd, bool cursorAtStart, int column) {
    assert(newStart <= newEnd && newEnd <= length);
    const uint16_t p = cursorAtStart ? newStart : newEnd;
    uint8_t update = refreshStatus;
    if ((newStart != selectionStart || newEnd != selectionEnd) &&
        (newStart != newEnd || selectionStart != selectionEnd))
        update = redrawView;

    if (p != cursor) {
        const uint16_t from = cursor;
        const int fromRow = cursorPos.y;
        // The column of a move inside the line is counted from where the
        // cursor was, not from the line start, where that gives the same:
        // forwards from a character's start (a TAB's width depends on the
        // column it starts at, which is known); backwards to a character's
        // start over no TAB (the characters passed take their widths
        // whatever column they start at).
        bool fromCharacter = false;
        bool noTab = false;
        const bool counted = column < 0;
        if (p > cursor) {
            fromCharacter = counted && (kind == TextKind::Bytes || gapStartsCharacter());
            const uint16_t n = p - cursor;
            uint8_t* after = buffer + cursor + gapSize;
            cursorPos.y += countCRs(after, n);
            std::memmove(buffer + cursor, after, n);
        } else {
            const uint16_t n = cursor - p;
            noTab = counted && std::memchr(buffer + p, TAB, n) == nullptr;
            cursorPos.y -= countCRs(buffer + p, n);
            std::memmove(buffer + p + gapSize, buffer + p, n);
        }
        cursor = p;
        const uint16_t lineStart = startOfLine(p);
        // No CR passed, and the line starts where it did (not so where the
        // cursor stood between a CR and its LF).
        const bool sameLine = cursorPos.y == fromRow && lineStart <= std::min(from, p);
        topLine = cursorPos.y;
        topPtr = lineStart;
        // Whichever is nearer, the old place or the line start.
        const bool nearer = (p > from ? p - from : from - p) < p - lineStart;
        if (!counted)
            cursorPos.x = column;
        else if (sameLine && nearer && fromCharacter)
            cursorPos.x = columnOf(from, p, cursorPos.x);
        else if (sameLine && nearer && noTab && (kind == TextKind::Bytes || gapStartsCharacter()))
            cursorPos.x = cursorPos.x - columnOf(p, from);
        else
            cursorPos.x = columnOf(lineStart, p);
        assert(cursorPos.x == columnOf(topPtr, p));
        // Moving the gap overwrites what it held: the run of edits ends.
        undoDeleted = 0;
        undoInserted = 0;
        resizeBuffer(length);
    }
    selectionStart = newStart;
    selectionEnd = newEnd;
    requestUpdate(update);
}

void TextEditor::moveCursor(uint16_t p, uint8_t mode, int column) {
    uint16_t anchor = p;
    if (mode & extendMode) anchor = cursor == selectionStart ? selectionEnd : selectionStart;
    // Whole lines move the cursor off the column given.
    if (mode & lineMode) column = -1;
    if (p < anchor) {
        if (mode & lineMode) {
            p = prevLineStart(nextLineStart(p));
            anchor = nextLineStart(prevLineStart(anchor));
        }
        selectSpan(p, anchor, true, column);
    } else {
        if (mode & lineMode) {
            p = nextLineStart(p);
            anchor = prevLineStart(nextLineStart(anchor));
        }
        selectSpan(anchor, p, false, column);
    }
}

void TextEditor::undoLastEdit() {
    if (undoDeleted == 0 && undoInserted == 0) return;
    selectionStart = cursor - undoInserted;
    selectionEnd = cursor;
    const uint16_t n = undoDeleted;
    undoDeleted = 0;
    undoInserted = 0;
    // The held bytes are read from this block's own gap; replaceSelection
    // grows the block only by moving the text after the gap, so they stay
    // at this offset.
    replaceSelection(&buffer, cursor + gapSize - n, n, false, true);
}

// --- the clipboard ---------------------------------------------------------------

std::string TextEditor::selectionAsUtf8() const {
    std::string text;
    text.reserve(selectionEnd - selectionStart);
    // The selection's bytes in one piece: a UTF-8 character may span the gap.
    std::string bytes;
    bytes.reserve(selectionEnd - selectionStart);
    for (uint16_t p = selectionStart; p < selectionEnd; ++p)
        bytes += static_cast<char>(byteAt(p));
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        if (b[i] == CR) {
            // CR LF and a lone CR both end a line; other programs want LF.
            text += '\n';
            i += i + 1 < n && b[i + 1] == LF ? 2 : 1;
        } else if (b[i] < 0x80) {
            text += static_cast<char>(b[i++]);
        } else if (kind == TextKind::Bytes) {
            host::appendUtf8(text, host::cp437ToUnicode(b[i++]));
        } else {
            char32_t cp;
            const int len = host::decodeUtf8(b + i, n - i, cp);
            if (len > 0) {
                text.append(bytes, i, static_cast<size_t>(len));
                i += static_cast<size_t>(len);
            } else {
                host::appendUtf8(text, U'\uFFFD');
                ++i;
            }
        }
    }
    return text;
}

bool TextEditor::copyToClipboard() {
    if (!clipboardEditor || clipboardEditor == this) return false;
    // The system's clipboard gets the text only once the program's own has it.
    const std::string text = selectionNonEmpty() ? selectionAsUtf8() : std::string();
    const bool ok = clipboardEditor->insertFromEditor(this);
    selecting = false;
    requestUpdate(refreshStatus);
    if (ok && !text.empty() && ui::Program::application)
        ui::Program::application->backend().setClipboard(text);
    return ok;
}

void TextEditor::cutToClipboard() {
    if (copyToClipboard()) eraseSelection();
}

void TextEditor::pasteFromClipboard() {
    if (clipboardEditor && clipboardEditor != this) insertFromEditor(clipboardEditor);
}

// --- small operations -------------------------------------------------------------

void TextEditor::dropSelection() {
    selecting = false;
    selectSpan(cursor, cursor, false);
}

void TextEditor::beginBlock() {
    dropSelection();
    selecting = true;
}

void TextEditor::toggleOverwrite() {
    overwrite = !overwrite;
    setState(ui::sfCursorIns, !getState(ui::sfCursorIns));
}

// --- update deferral and commands ----------------------------------------------------

void TextEditor::lockUpdates() {
    ++lockDepth;
}

void TextEditor::unlockUpdates() {
    if (lockDepth == 0) return;
    if (--lockDepth == 0) {
        // The last lock closes a user action: its edits are complete.
#ifndef NDEBUG
        checkInvariants();
#endif
        flushUpdates();
    }
}

void TextEditor::requestUpdate(uint8_t bits) {
    pendingUpdates |= bits;
    if (lockDepth == 0) flushUpdates();
}

void TextEditor::setCommandEnabled(uint16_t command, bool on) {
    ui::View::setCommandEnabled(command, on && getState(ui::sfActive));
}

void TextEditor::refreshCommands() {
    setCommandEnabled(ui::cmdUndo, undoDeleted != 0 || undoInserted != 0);
    if (!isClipboardEditor()) {
        setCommandEnabled(ui::cmdCut, selectionNonEmpty());
        setCommandEnabled(ui::cmdCopy, selectionNonEmpty());
        setCommandEnabled(ui::cmdPaste, clipboardEditor && clipboardEditor->selectionNonEmpty());
    }
    setCommandEnabled(ui::cmdClear, selectionNonEmpty());
    setCommandEnabled(ui::cmdFind, true);
    setCommandEnabled(ui::cmdReplace, true);
    setCommandEnabled(ui::cmdFindNext, true);
}

} // namespace engine
