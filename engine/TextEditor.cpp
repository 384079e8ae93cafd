// Construction, the text block and the position arithmetic of the editor.

#include "engine/TextEditor.h"

#include "platform/host/BlockAllocator.h"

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
    // The wheel is the host's addition to the presses, keys, commands and
    // broadcasts the editor takes.
    eventMask =
        ui::evMouseDown | ui::evKeyDown | ui::evCommand | ui::evBroadcast | ui::evMouseWheel;
    showCursor();
    horizontalBar = hScrollBar;
    verticalBar = vScrollBar;
    positionIndicator = indicator;
    capacity = bufSize;
    undoEnabled = true;
    extent = ui::Point(rowCells, 1);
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
    // A derived editor with its own releaseBuffer() gives the block back in
    // its destructor; this call then finds none.
    releaseBuffer();
}

// --- the text block -------------------------------------------------------------

void TextEditor::allocateBuffer() {
    if (!host::blockAllocator().allocate(buffer, capacity)) buffer = nullptr;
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
    if (byteAt(p) == CR && byteAt(p + 1) == LF) return p + 2;
    return p + 1;
}

uint16_t TextEditor::stepBack(uint16_t p) const {
    if (p <= 1) return 0;
    if (byteAt(p - 2) == CR && byteAt(p - 1) == LF) return p - 2;
    return p - 1;
}

uint16_t TextEditor::nextLineStart(uint16_t p) const {
    return stepForward(endOfLine(p));
}

uint16_t TextEditor::prevLineStart(uint16_t p) const {
    return startOfLine(stepBack(p));
}

uint16_t TextEditor::nextWordStart(uint16_t p) const {
    while (p < length && isWordChar(byteAt(p)))
        p = stepForward(p);
    while (p < length && !isWordChar(byteAt(p)))
        p = stepForward(p);
    return p;
}

uint16_t TextEditor::prevWordStart(uint16_t p) const {
    while (p > 0 && !isWordChar(byteAt(stepBack(p))))
        p = stepBack(p);
    while (p > 0 && isWordChar(byteAt(stepBack(p))))
        p = stepBack(p);
    return p;
}

uint16_t TextEditor::moveByLines(uint16_t p, int16_t n) const {
    const uint16_t origin = p;
    p = startOfLine(p);
    const int16_t column = columnOf(p, origin);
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
    if (p != before) p = offsetAtColumn(p, column);
    return p;
}

int16_t TextEditor::columnOf(uint16_t s, uint16_t p) const {
    int column = 0;
    // Every byte takes one column except TAB, which goes on to the next
    // multiple of 8; the runs between TABs are counted in one go, on each
    // side of the gap.
    auto walk = [&column](const uint8_t* q, const uint8_t* end) {
        while (q < end) {
            const auto* tab = static_cast<const uint8_t*>(std::memchr(q, TAB, end - q));
            if (!tab) {
                column += static_cast<int>(end - q);
                return;
            }
            column = ((column + static_cast<int>(tab - q)) | 7) + 1;
            q = tab + 1;
        }
    };
    if (s >= p) return 0;
    if (s < cursor) walk(buffer + s, buffer + std::min(p, cursor));
    if (p > cursor) walk(buffer + gapSize + std::max(s, cursor), buffer + gapSize + p);
    return static_cast<int16_t>(column);
}

uint16_t TextEditor::offsetAtColumn(uint16_t p, int16_t c) const {
    int column = 0;
    while (column < c && p < length) {
        const uint8_t b = byteAt(p);
        if (b == CR) break;
        if (b == TAB) column |= 7;
        ++column;
        ++p;
    }
    // A column inside a TAB's blanks belongs to the TAB. A column of 0 or
    // less never entered the loop and leaves p as it was (stepping back
    // from it could leave the text).
    if (c > 0 && column > c) --p;
    return p;
}

void TextEditor::resetText(uint16_t n) {
    length = n;
    gapSize = capacity - n;
    selectionStart = selectionEnd = cursor = 0;
    cursorPos = ui::Point(0, 0);
    scrollPos = ui::Point(0, 0);
    extent = ui::Point(rowCells, countCRs(buffer + (capacity - n), n) + 1);
    topLine = 0;
    topPtr = 0;
    editedFrom = 0;
    rowCache.clear();
    undoDeleted = 0;
    undoInserted = 0;
    modified = false;
    requestUpdate(redrawView);
}

} // namespace engine
