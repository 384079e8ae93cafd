// Construction, the text block and the position arithmetic of the editor.

#include "engine/TextEditor.h"

#include "platform/host/BlockAllocator.h"
#include "platform/host/Unicode.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace engine {

TextEditor* clipboardEditor = nullptr;

namespace {
constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;
constexpr uint8_t TAB = 9;
} // namespace

// --- construction -------------------------------------------------------------

TextEditor::TextEditor(const ui::Rect& bounds, ui::ScrollBar* hScrollBar, ui::ScrollBar* vScrollBar,
                       PositionDisplay* indicator, uint16_t bufSize)
    : ui::View(bounds) {
    initView(hScrollBar, vScrollBar, indicator, bufSize);
    setUpBuffer();
}

TextEditor::TextEditor(const ui::Rect& bounds, ui::ScrollBar* hScrollBar, ui::ScrollBar* vScrollBar,
                       PositionDisplay* indicator, uint16_t bufSize, DeferBufferSetup)
    : ui::View(bounds) {
    initView(hScrollBar, vScrollBar, indicator, bufSize);
}

void TextEditor::initView(ui::ScrollBar* hScrollBar, ui::ScrollBar* vScrollBar,
                          PositionDisplay* indicator, uint16_t bufSize) {
    // The editor fills its window: its right and bottom edges follow the
    // owner's when the window is resized.
    growMode = ui::gfGrowHiX | ui::gfGrowHiY;
    options |= ui::ofSelectable;
    // The wheel and pasted texts are the host's additions to the presses,
    // keys, commands and broadcasts the editor takes.
    eventMask = ui::evMouseDown | ui::evKeyDown | ui::evCommand | ui::evBroadcast |
                ui::evMouseWheel | ui::evPaste;
    showCursor();
    horizontalBar = hScrollBar;
    verticalBar = vScrollBar;
    positionIndicator = indicator;
    capacity = bufSize;
    undoEnabled = true;
    extent = TextPoint(rowCells, 1);
}

void TextEditor::setUpBuffer() {
    allocateBuffer();
    if (buffer) {
        valid = true;
    } else {
        EditorDialogHook(dcNoMemory, nullptr);
        capacity = 0;
    }
    resetText(0);
}

TextEditor::~TextEditor() {
    // Every editor's block goes back here: derived editors choose how a
    // block is obtained (allocateBuffer), not how it is given back.
    releaseBuffer();
}

// --- the text block -------------------------------------------------------------

void TextEditor::allocateBuffer() {
    allocateBlock(capacity);
}

void TextEditor::allocateBlock(uint16_t size) {
    if (!host::blockAllocator().allocate(buffer, size)) buffer = nullptr;
}

void TextEditor::releaseBuffer() {
    if (buffer) host::blockAllocator().release(buffer);
    buffer = nullptr;
}

bool TextEditor::resizeBuffer(uint16_t needed) {
    if (needed <= capacity) return true;
    return resizeBlock(needed);
}

bool TextEditor::resizeBlock(uint16_t newCapacity) {
    if (newCapacity == capacity) return true;
    if (!buffer) return false;
    assert(newCapacity >= length + undoDeleted);
    const uint16_t tail = length - cursor + undoDeleted;
    if (newCapacity > capacity && !host::blockAllocator().resize(buffer, newCapacity)) return false;
    // The held undo bytes and the text after the gap stay the last bytes of
    // the block; everything in front of them keeps its offset.
    std::memmove(buffer + newCapacity - tail, buffer + capacity - tail, tail);
    if (newCapacity < capacity) host::blockAllocator().resize(buffer, newCapacity);
    capacity = newCapacity;
    gapSize = capacity - length;
    return true;
}

// --- positions ---------------------------------------------------------------------

uint8_t TextEditor::byteAt(uint16_t p) const {
    return buffer[physicalOffset(p)];
}

uint16_t TextEditor::physicalOffset(uint16_t p) const {
    return p < cursor ? p : static_cast<uint16_t>(p + gapSize);
}

uint16_t TextEditor::countCRs(const uint8_t* memory, uint16_t n) {
    uint16_t count = 0;
    const uint8_t* end = memory + n;
    // memchr skips the long runs without a CR quickly.
    while (memory < end) {
        const void* hit = std::memchr(memory, CR, static_cast<size_t>(end - memory));
        if (!hit) break;
        ++count;
        memory = static_cast<const uint8_t*>(hit) + 1;
    }
    return count;
}

uint16_t TextEditor::startOfLine(uint16_t p) const {
    const uint8_t* hit = nullptr;
    uint16_t q = 0; // the logical offset just after the CR found
    if (p > cursor) {
        const uint8_t* after = buffer + cursor + gapSize;
        hit = static_cast<const uint8_t*>(memrchr(after, CR, p - cursor));
        if (hit) q = static_cast<uint16_t>(hit - after + cursor + 1);
    }
    if (!hit) {
        uint16_t before = p < cursor ? p : cursor;
        if (before == 0) return 0;
        hit = static_cast<const uint8_t*>(memrchr(buffer, CR, before));
        if (!hit) return 0;
        q = static_cast<uint16_t>(hit - buffer + 1);
    }
    if (q < length && byteAt(q) == LF) ++q;
    return q;
}

uint16_t TextEditor::endOfLine(uint16_t p) const {
    if (p < cursor) {
        const void* hit = std::memchr(buffer + p, CR, cursor - p);
        if (hit) return static_cast<uint16_t>(static_cast<const uint8_t*>(hit) - buffer);
        p = cursor;
    }
    if (p >= length) return length;
    const uint8_t* after = buffer + cursor + gapSize;
    const void* hit = std::memchr(after + (p - cursor), CR, length - p);
    if (!hit) return length;
    return static_cast<uint16_t>(static_cast<const uint8_t*>(hit) - after + cursor);
}

uint16_t TextEditor::stepForward(uint16_t p) const {
    if (p >= length) return p;
    if (p + 1 == length) return p + 1;
    const uint8_t b = byteAt(p);
    const uint8_t next = byteAt(p + 1);
    if (b == CR && next == LF) return p + 2;
    // Two ASCII bytes in a row: the first is a character of its own.
    if (kind == TextKind::Bytes || (b < 0x80 && next < 0x80)) return p + 1;
    return static_cast<uint16_t>(p + charAt(p).bytes);
}

uint16_t TextEditor::stepBack(uint16_t p) const {
    if (p <= 1) return 0;
    const uint8_t before = byteAt(p - 1);
    if (byteAt(p - 2) == CR && before == LF) return p - 2;
    // An ASCII byte is never the last byte of a longer character.
    if (kind == TextKind::Bytes || before < 0x80) return p - 1;
    return static_cast<uint16_t>(p - prevCharLength(p));
}

bool TextEditor::isCharBoundary(uint16_t p) const {
    if (kind == TextKind::Bytes || p == 0 || p >= length || byteAt(p) < 0x80) return true;
    return stepForward(stepBack(p)) == p;
}

bool TextEditor::isWordCharAt(uint16_t p) const {
    const uint8_t b = byteAt(p);
    if (kind == TextKind::Bytes || b < 0x80) return isWordChar(b);
    const host::Utf8Char c = charAt(p);
    return c.valid ? host::isLetterOrDigit(c.base) : isWordChar(b);
}

uint16_t TextEditor::nextLineStart(uint16_t p) const {
    return stepForward(endOfLine(p));
}

uint16_t TextEditor::prevLineStart(uint16_t p) const {
    return startOfLine(stepBack(p));
}

uint16_t TextEditor::nextWordStart(uint16_t p) const {
    while (p < length && isWordCharAt(p))
        p = stepForward(p);
    while (p < length && !isWordCharAt(p))
        p = stepForward(p);
    return p;
}

uint16_t TextEditor::prevWordStart(uint16_t p) const {
    while (p > 0 && !isWordCharAt(stepBack(p)))
        p = stepBack(p);
    while (p > 0 && isWordCharAt(stepBack(p)))
        p = stepBack(p);
    return p;
}

uint16_t TextEditor::moveByLines(uint16_t p, int n, int* reached) const {
    const uint16_t origin = p;
    p = startOfLine(p);
    const int column = origin == cursor ? cursorPos.x : columnOf(p, origin);
    uint16_t before = origin; // the position before the last step
    while (n != 0) {
        before = p;
        if (n < 0) {
            p = prevLineStart(p);
            ++n;
        } else {
            p = nextLineStart(p);
            --n;
        }
    }
    // A last step that went nowhere (past either end of the text) keeps its
    // position without applying the column.
    // The line starts there, but for the end of a text whose last line has
    // no line end: past that line the end of the text is reached.
    if (reached) *reached = -1;
    if (p != before) p = offsetAtColumn(p, column, p < length ? reached : nullptr);
    return p;
}

namespace {
// Counts the columns of the bytes q .. end, none of them CR, each one
// column except TAB, which goes on to the next multiple of 8; the runs
// between TABs are counted in one go.
int asciiColumns(int column, const uint8_t* q, const uint8_t* end) {
    while (q < end) {
        const auto* tab = static_cast<const uint8_t*>(std::memchr(q, TAB, end - q));
        if (!tab) return column + static_cast<int>(end - q);
        column = ((column + static_cast<int>(tab - q)) | 7) + 1;
        q = tab + 1;
    }
    return column;
}
} // namespace

int TextEditor::columnOf(uint16_t s, uint16_t p, int column) const {
    if (s >= p) return column;
    if (kind == TextKind::Bytes) {
        if (s < cursor) column = asciiColumns(column, buffer + s, buffer + std::min(p, cursor));
        if (p > cursor)
            column =
                asciiColumns(column, buffer + gapSize + std::max(s, cursor), buffer + gapSize + p);
        return column;
    }
    // A UTF-8 text: its ASCII bytes are counted as in a byte text; from the
    // last ASCII byte before a byte from 0x80 on, and over the gap,
    // character by character. Every character that begins before p counts
    // whole.
    uint16_t q = s;
    while (q < p) {
        const bool beforeGap = q < cursor;
        const uint8_t* base = beforeGap ? buffer : buffer + gapSize;
        const uint16_t runEnd = beforeGap ? std::min(p, cursor) : p;
        const uint16_t high = static_cast<uint16_t>(q + host::asciiPrefix(base + q, runEnd - q));
        if (high == p) {
            // The last byte may begin a character that goes on after p
            // (a letter with a spacing mark or an emoji modifier).
            if (p < length && byteAt(p) >= 0x80 && base[p - 1] != TAB) {
                column = asciiColumns(column, base + q, base + p - 1) + charAt(p - 1).width;
                break;
            }
            column = asciiColumns(column, base + q, base + p);
            break;
        }
        // The byte before a byte from 0x80, or the last one before the gap,
        // may begin a character that goes on there.
        const uint16_t plainEnd = high > q ? high - 1 : q;
        column = asciiColumns(column, base + q, base + plainEnd);
        q = plainEnd;
        do {
            const host::Utf8Char c = charAt(q);
            column = c.base == TAB && c.valid ? (column | 7) + 1 : column + c.width;
            q = static_cast<uint16_t>(q + c.bytes);
        } while (q < p && byteAt(q) >= 0x80);
    }
    return column;
}

bool TextEditor::columnAnchor(uint16_t& from, int& column) const {
    // A character always begins at an ASCII byte, and the characters before
    // one are read from the bytes before it alone: an insertion after it
    // leaves them as they are. The last ASCII byte before the cursor is
    // such a place when it is in the cursor's line, and the line start
    // stays where it is when it is no CR or LF (an LF inserted after a CR
    // would move it). Only bytes from 0x80 lie between it and the cursor,
    // so no TAB there depends on the column it starts at; a TAB at the
    // place itself does, and the character after it, which it never joins,
    // is taken instead.
    uint16_t z = cursor;
    while (z > 0 && buffer[z - 1] >= 0x80)
        --z;
    if (z == 0) return false;
    --z;
    if (buffer[z] == CR || buffer[z] == LF) return false;
    from = buffer[z] == TAB ? static_cast<uint16_t>(z + 1) : z;
    // Right before the cursor the place is the cursor itself after a TAB,
    // else its character's columns to its left: one, unless it goes on
    // after the cursor (a letter with a spacing mark typed in front of the
    // mark).
    if (z + 1 == cursor)
        column = from == cursor ? cursorPos.x
                 : cursor == length || buffer[cursor + gapSize] < 0x80
                     ? cursorPos.x - 1
                     : cursorPos.x - charAt(z).width;
    else
        column = cursorPos.x - columnOf(from, cursor);
    return true;
}

uint16_t TextEditor::offsetAtColumn(uint16_t p, int c, int* reached) const {
    int column = 0;
    int before = 0;    // the column of the last character passed
    uint16_t last = 0; // and its length
    // The bytes from p on lie in one piece up to `end`: the gap or the end
    // of the text.
    bool beforeGap = false;
    const uint8_t* piece = buffer;
    uint16_t end = 0;
    while (column < c && p < length) {
        if (p >= end) {
            beforeGap = p < cursor;
            piece = buffer + (beforeGap ? 0 : gapSize);
            end = beforeGap ? cursor : length;
        }
        before = column;
        const uint8_t b = piece[p];
        if (b == CR) break;
        if (b == TAB) column |= 7;
        auto asciiNext = [&] {
            return p + 1 < end ? piece[p + 1] < 0x80 : p + 1 == length || byteAt(p + 1) < 0x80;
        };
        if (kind == TextKind::Bytes || (b < 0x80 && asciiNext())) {
            ++column;
            ++p;
            last = 1;
            continue;
        }
        // Read in place, unless it ends close enough to the gap to go on
        // after it.
        host::Utf8Char ch = host::nextUtf8Char(piece + p, end - p);
        if (beforeGap && TextReader::nearGap(end - p, ch.bytes)) ch = charAt(p);
        column += b == TAB ? 1 : ch.width;
        last = ch.bytes;
        p = static_cast<uint16_t>(p + last);
    }
    // A column inside a TAB's blanks, or in a wide character's right half,
    // belongs to that character. A column of 0 or less never entered the
    // loop and leaves p as it was (stepping back from it could leave the
    // text).
    if (c > 0 && column > c) {
        p = static_cast<uint16_t>(p - last);
        column = before;
    }
    if (reached) *reached = column;
    return p;
}

void TextEditor::resetText(uint16_t n) {
    const uint8_t* text = buffer + (capacity - n);
    kind = host::utf8Locale() && host::isValidUtf8(text, n) ? TextKind::Utf8 : TextKind::Bytes;
    length = n;
    gapSize = capacity - n;
    selectionStart = selectionEnd = cursor = 0;
    cursorPos = TextPoint(0, 0);
    scrollPos = TextPoint(0, 0);
    extent = TextPoint(rowCells, countCRs(buffer + (capacity - n), n) + 1);
    topLine = 0;
    topPtr = 0;
    editedFrom = 0;
    rowCache.clear();
    undoDeleted = 0;
    undoInserted = 0;
    modified = false;
#ifndef NDEBUG
    checkInvariants();
#endif
    requestUpdate(redrawView);
}

void TextEditor::checkInvariants() const {
    // The gap fills the block but for the text, and holds the undo bytes.
    assert(length <= capacity);
    assert(gapSize == capacity - length);
    assert(undoDeleted <= gapSize);
    // The gap sits at the cursor, which is one end of the selection; only
    // an insertion that did not fit leaves it after the emptied selection,
    // until the next insertion or cursor move.
    assert(cursor <= length);
    assert(selectionStart <= selectionEnd && selectionEnd <= length);
    assert(cursor == selectionStart || cursor == selectionEnd ||
           (selectionStart == selectionEnd && selectionEnd < cursor));
    // The current run inserted bytes before the cursor only.
    assert(undoInserted <= cursor);
    // The remembered line start lies in the text, as does the cursor's line.
    assert(topPtr <= length && topLine >= 0 && topLine < extent.y);
    assert(cursorPos.y >= 0 && cursorPos.y < extent.y);
    assert(extent.x == rowCells);
}

} // namespace engine
