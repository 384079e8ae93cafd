/*
 * Edits one line of text kept as bytes in text_, with the cursor, the scroll position and the
 * selection all stored as byte indexes into it. handleEvent turns keys, mouse actions and pastes
 * into changes of text_, moving the cursor through moveCursor and deleteSelection so that
 * selection and anchor stay in step. After a change makeCursorVisible has to run before drawView,
 * because draw takes firstPos_ as it finds it. nextPos, prevPos and columns do the stepping and
 * measuring in a UTF-8 locale, where bytes, characters and cells differ. Owners exchange the text
 * through getData and setData, in the format fixed at construction.
 */
#include "InputLine.h"

#include "Commands.h"
#include "DrawBuffer.h"
#include "Group.h"
#include "Keys.h"
#include "platform/host/Cp437.h"
#include "platform/host/Unicode.h"

#include <cassert>
#include <cstring>

namespace ui {

namespace {

// Input line palette into the dialog: 1 passive, 2 focused, 3 selected
// text, 4 arrows.
constexpr char inputLinePalette[] = {19, 19, 20, 21};

constexpr uint8_t leftArrow = 0x11;
constexpr uint8_t rightArrow = 0x10;
// Scan code 0x15 of the Y key in the high byte, control character 0x19 (Y is letter 25) in the low
// byte.
constexpr uint16_t kbCtrlY = 0x1519;

} // namespace

// A negative maximum becomes 0, so the later casts of maxLen_ to size_t cannot wrap to a huge
// value.
InputLine::InputLine(const Rect& bounds, int maxLength, DataFormat format)
    : View(bounds), maxLen_(std::max(0, maxLength)), format_(format) {
    // The short format stores the length in one byte, which cannot count past 255.
    assert(format_ != DataFormat::ShortString || maxLen_ <= 255);
    state |= sfCursorVis;
    options |= ofSelectable | ofFirstClick;
    eventMask |= evPaste;
}

std::string_view InputLine::getPalette() const {
    return {inputLinePalette, sizeof inputLinePalette};
}

void InputLine::setText(std::string_view text) {
    size_t cut = std::min(text.size(), static_cast<size_t>(maxLen_));
    // A cut never splits a UTF-8 character.
    if (host::utf8Locale())
        while (cut > 0 && cut < text.size() && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80)
            --cut;
    text_ = std::string(text.substr(0, cut));
    // With the focus, selectAll also puts the cursor at the end; without it, selectAll only clamps
    // the old cursor, so the block below moves it there.
    selectAll(state & sfFocused);
    if (!(state & sfFocused)) {
        curPos_ = static_cast<int>(text_.size());
        makeCursorVisible();
    }
    drawView();
}

void InputLine::selectAll(bool enable) {
    int len = static_cast<int>(text_.size());
    selStart_ = 0;
    selEnd_ = enable ? len : 0;
    anchor_ = 0;
    curPos_ = enable ? len : std::min(curPos_, len);
    makeCursorVisible();
    drawView();
}

size_t InputLine::dataSize() const {
    // The extra byte is the length byte: a maximum of 20 gives a record of 21 bytes.
    return format_ == DataFormat::String ? sizeof(std::string) : static_cast<size_t>(maxLen_) + 1;
}

size_t InputLine::dataAlign() const {
    return format_ == DataFormat::String ? alignof(std::string) : 1;
}

// For the String format, rec must point to a live std::string, since it is assigned to and not
// constructed. For the short format it must have room for dataSize() bytes; the copy stays inside
// because text_ is no longer than maxLen_.
void InputLine::getData(void* rec) const {
    if (format_ == DataFormat::String) {
        *static_cast<std::string*>(rec) = text_;
        return;
    }
    auto* bytes = static_cast<uint8_t*>(rec);
    bytes[0] = static_cast<uint8_t>(text_.size());
    std::memset(bytes + 1, 0, static_cast<size_t>(maxLen_));
    std::memcpy(bytes + 1, text_.data(), text_.size());
}

void InputLine::setData(const void* rec) {
    if (format_ == DataFormat::String) {
        setText(*static_cast<const std::string*>(rec));
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(rec);
    // The stored length is capped at maxLen_, so a length byte larger than the field does not read
    // past the record.
    size_t len = std::min<size_t>(bytes[0], static_cast<size_t>(maxLen_));
    setText(std::string_view(reinterpret_cast<const char*>(bytes + 1), len));
}

// Callers check that pos lies before the end of the text; prevPos likewise is called only with pos
// above 0.
int InputLine::nextPos(int pos) const {
    int w;
    return pos + static_cast<int>(hostCharAt(text_, static_cast<size_t>(pos), w));
}

int InputLine::prevPos(int pos) const {
    return pos - static_cast<int>(hostCharBefore(text_, static_cast<size_t>(pos)));
}

int InputLine::columns(int from, int to) const {
    if (to <= from) return 0;
    return hostStrWidth(
        std::string_view(text_).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

void InputLine::makeCursorVisible() {
    int vis = visibleWidth();
    int len = static_cast<int>(text_.size());
    // An edit may have left the text shorter than the old scroll position.
    firstPos_ = std::clamp(firstPos_, 0, std::max(0, len));
    if (curPos_ < firstPos_) firstPos_ = curPos_;
    if (!host::utf8Locale()) {
        // Puts the cursor in the last text cell: with vis 8 and the cursor at 20, firstPos_
        // becomes 13 and the cursor is 7 cells in. At the end of a 20-byte text this shows 7
        // characters and leaves the eighth cell for the cursor.
        if (curPos_ - firstPos_ >= vis) firstPos_ = curPos_ - vis + 1;
        // No blank room is left at the end while earlier text is hidden.
        if (firstPos_ > 0 && len - firstPos_ < vis - 1) firstPos_ = std::max(0, len - vis + 1);
        firstPos_ = std::clamp(firstPos_, 0, std::max(0, len));
        return;
    }
    // The same by cells: the cursor's cell inside the line, and no blank
    // room at the end while earlier text is hidden.
    for (int cells = columns(firstPos_, curPos_); cells >= vis && firstPos_ < curPos_;) {
        const int next = nextPos(firstPos_);
        // Subtracting the width of each character dropped on the left avoids measuring the whole
        // stretch again on every step.
        cells -= columns(firstPos_, next);
        firstPos_ = next;
    }
    for (int cells = columns(firstPos_, len); firstPos_ > 0 && cells < vis - 1;) {
        const int prev = prevPos(firstPos_);
        const int w = columns(prev, firstPos_);
        // Stops before a character that would fill the cell kept for the cursor: with vis 8 and 6
        // cells used, a two-cell character would make 8, more than the 7 allowed.
        if (cells + w > vis - 1 || prev < 0) break;
        cells += w;
        firstPos_ = prev;
    }
}

void InputLine::draw() {
    uint8_t color = mapColor((state & sfFocused) ? 2 : 1);
    uint8_t selColor = mapColor(3);
    uint8_t arrowColor = mapColor(4);
    int w = width();
    DrawBuffer b;
    b.moveChar(0, ' ', color, w);
    int vis = visibleWidth();
    // The start is limited to the text size because substr throws when it lies beyond the end.
    std::string_view rest = std::string_view(text_).substr(
        std::min<size_t>(static_cast<size_t>(firstPos_), text_.size()));
    b.moveHostStr(1, rest.substr(0, hostStrPrefix(rest, vis)), color);
    if ((state & sfFocused) && hasSelection()) {
        // A selection that begins left of the shown text is highlighted from the first text cell.
        // Offsets here count text cells, so drawing adds 1 for the left arrow column.
        int l = selStart_ <= firstPos_ ? 0 : columns(firstPos_, selStart_);
        int r = std::min(vis, columns(firstPos_, selEnd_));
        for (int i = l; i < r; ++i)
            b.putAttribute(i + 1, selColor);
    }
    if (firstPos_ > 0) {
        b.putChar(0, leftArrow);
        b.putAttribute(0, arrowColor);
    }
    if (columns(firstPos_, static_cast<int>(text_.size())) > vis && w >= 2) {
        b.putChar(w - 1, rightArrow);
        b.putAttribute(w - 1, arrowColor);
    }
    writeLine(0, 0, w, height(), b);
    // The hardware cursor is placed by cells, not bytes: after one two-byte character that is one
    // cell wide it stands in column 2.
    setCursor(columns(firstPos_, curPos_) + 1, 0);
}

// Leaves the cursor where the selection began and the selection empty, but neither scrolls nor
// redraws; callers do that.
void InputLine::deleteSelection() {
    if (!hasSelection()) return;
    text_.erase(static_cast<size_t>(selStart_), static_cast<size_t>(selEnd_ - selStart_));
    curPos_ = selStart_;
    selEnd_ = selStart_;
    anchor_ = curPos_;
}

void InputLine::moveCursor(int pos, bool extend) {
    int len = static_cast<int>(text_.size());
    pos = std::clamp(pos, 0, len);
    if (extend) {
        // The anchor is set only when a selection starts. While one exists it stays fixed, so the
        // selection can shrink and grow again on the other side: anchor 5 with the cursor moved to
        // 8 gives [5, 8), then to 3 gives [3, 5).
        if (!hasSelection()) anchor_ = curPos_;
        selStart_ = std::min(anchor_, pos);
        selEnd_ = std::max(anchor_, pos);
    } else {
        selStart_ = selEnd_ = 0;
        anchor_ = pos;
    }
    curPos_ = pos;
}

int InputLine::posAt(int x) const {
    const int len = static_cast<int>(text_.size());
    // Column 0 holds the left arrow, so column 1 is the first shown byte: with firstPos_ 13, x = 4
    // gives index 16.
    if (!host::utf8Locale()) return std::clamp(x - 1 + firstPos_, 0, len);
    // The character whose cells hold column x - 1 after the first shown.
    int pos = std::min(firstPos_, len);
    // Left of the text each column counts as one character back, so x = 0 gives the character just
    // before the first shown.
    for (int col = x - 1; col < 0 && pos > 0; ++col)
        pos = prevPos(pos);
    for (int cells = 0; pos < len;) {
        const int next = nextPos(pos);
        cells += columns(pos, next);
        // Either half of a two-cell character gives the index of that character; a column past the
        // text gives its end.
        if (cells > x - 1) break;
        pos = next;
    }
    return pos;
}

bool InputLine::typedBytes(const KeyDownEvent& key, std::string& bytes) const {
    bytes.clear();
    const uint8_t ch = key.charCode();
    if (!host::utf8Locale()) {
        // Elsewhere than in UTF-8 the character byte goes in as it is. kbUnicodeChar has a low
        // byte of 0 and is therefore refused here.
        if (ch < ' ') return false;
        bytes.push_back(static_cast<char>(ch));
        return true;
    }
    char32_t cp = key.text;
    if (cp == 0) {
        // A key without its character: its code page 437 glyph.
        if (key.keyCode == kbUnicodeChar || ch < ' ') return false;
        // For example, byte 0x81 is ü in code page 437 and goes into the text as the two UTF-8
        // bytes of U+00FC.
        cp = host::cp437ToUnicode(ch);
    }
    if (cp < ' ' || cp == 0x7F) return false;
    host::appendUtf8(bytes, cp);
    return true;
}

void InputLine::paste(const PastedText& pasted) {
    const std::string_view all = pasted.text;
    const std::string_view line = all.substr(0, std::min(all.find('\n'), all.size()));
    const auto* p = reinterpret_cast<const uint8_t*>(line.data());
    std::string bytes;
    const bool utf8 = host::utf8Locale();
    // The selection will be replaced, so its bytes count as free: maximum 10, text 8 and 3
    // selected leave room for 5.
    const size_t room = static_cast<size_t>(
        std::max(0, maxLen_ - static_cast<int>(text_.size()) + (selEnd_ - selStart_)));
    for (size_t i = 0; i < line.size();) {
        char32_t cp = p[i];
        // The pasted text is read as UTF-8 in every locale; only what is stored depends on the
        // locale.
        int len = p[i] < 0x80 ? 1 : host::decodeUtf8(p + i, line.size() - i, cp);
        std::string one;
        if (len == 0) {
            // A byte that is not part of valid UTF-8 stands for itself.
            len = 1;
            one.push_back(static_cast<char>(p[i]));
        } else if (cp >= 0x20 && cp != 0x7F && (cp < 0x80 || cp >= 0xA0)) {
            if (utf8) {
                one.assign(line.substr(i, static_cast<size_t>(len)));
            } else if (cp < 0x80) {
                // Outside UTF-8 a character becomes its code page 437 byte, and one without such a
                // byte is left out.
                one.push_back(static_cast<char>(cp));
            } else if (const int byte = host::unicodeToCp437(cp); byte >= 0) {
                one.push_back(static_cast<char>(byte));
            }
        }
        i += static_cast<size_t>(len);
        // Stops at the first character that does not fit whole, so none is split and no later,
        // shorter one slips in after a gap.
        if (bytes.size() + one.size() > room) break;
        bytes += one;
    }
    // When nothing usable was pasted, the selection is kept.
    if (bytes.empty()) return;
    deleteSelection();
    text_.insert(static_cast<size_t>(curPos_), bytes);
    moveCursor(curPos_ + static_cast<int>(bytes.size()), false);
}

void InputLine::handleEvent(Event& ev) {
    View::handleEvent(ev);
    // Tested after View::handleEvent, so a selection state changed there already counts.
    if (!(state & sfSelected)) return;
    if (ev.what == evPaste) {
        if (ev.pasted) paste(*ev.pasted);
        makeCursorVisible();
        drawView();
        clearEvent(ev);
        return;
    }
    if (ev.what == evMouseDown) {
        if (ev.mouse.doubleClick) {
            selectAll(true);
            clearEvent(ev);
            return;
        }
        Point p = makeLocal(ev.mouse.where);
        moveCursor(posAt(p.x), false);
        makeCursorVisible();
        drawView();
        // Dragging selects; past either end the line scrolls.
        Event m = ev;
        // Runs until mouseEvent returns false, working on a copy so that ev is still the original
        // click when it is cleared. The anchor was set by the plain moveCursor above.
        while (mouseEvent(m, evMouseMove | evMouseAuto)) {
            p = makeLocal(m.mouse.where);
            int pos = posAt(p.x);
            if (p.x < 1 && firstPos_ > 0) pos = firstPos_ - 1;
            if (p.x >= width() - 1)
                pos = std::min<int>(posAt(p.x) + 1, static_cast<int>(text_.size()));
            moveCursor(pos, true);
            makeCursorVisible();
            drawView();
        }
        clearEvent(ev);
        return;
    }
    if (ev.what != evKeyDown) return;
    uint16_t key = ev.keyDown.keyCode;
    bool shift = ev.modifiers & kbShift;
    int len = static_cast<int>(text_.size());
    switch (key) {
    case kbLeft:
        // At the start, -1 is passed and clamped to 0, so that without Shift the key still drops
        // the selection; kbRight does the same at the end.
        moveCursor(curPos_ > 0 ? prevPos(curPos_) : curPos_ - 1, shift);
        break;
    case kbRight:
        moveCursor(curPos_ < len ? nextPos(curPos_) : curPos_ + 1, shift);
        break;
    case kbHome:
        moveCursor(0, shift);
        break;
    case kbEnd:
        moveCursor(len, shift);
        break;
    case kbBack:
        if (hasSelection()) {
            deleteSelection();
        } else if (curPos_ > 0) {
            const int from = prevPos(curPos_);
            text_.erase(static_cast<size_t>(from), static_cast<size_t>(curPos_ - from));
            moveCursor(from, false);
        }
        break;
    case kbDel:
        if (hasSelection())
            deleteSelection();
        else if (curPos_ < len)
            text_.erase(static_cast<size_t>(curPos_),
                        static_cast<size_t>(nextPos(curPos_) - curPos_));
        break;
    case kbIns:
        overwrite_ = !overwrite_;
        setState(sfCursorIns, overwrite_);
        break;
    case kbCtrlY:
        text_.clear();
        moveCursor(0, false);
        break;
    default:
        // Every character the keyboard types is text, bytes 128 to 255
        // included; the line takes it even when it is full, so that a
        // letter never falls through to a hot key.
        std::string typed;
        // Keys that type nothing, such as Tab or the Alt-letters, leave uncleared, so other views
        // can still act on them.
        if (!typedBytes(ev.keyDown, typed)) return;
        const int n = static_cast<int>(typed.size());
        deleteSelection();
        if (overwrite_ && curPos_ < static_cast<int>(text_.size())) {
            const int old = nextPos(curPos_) - curPos_;
            // Replacing can lengthen the text: in a full line of 10 bytes, a two-byte character
            // over a one-byte one would need 11 and is refused.
            if (static_cast<int>(text_.size()) - old + n <=
                std::max(maxLen_, static_cast<int>(text_.size()))) {
                text_.replace(static_cast<size_t>(curPos_), static_cast<size_t>(old), typed);
                moveCursor(curPos_ + n, false);
            }
        } else if (static_cast<int>(text_.size()) + n <= maxLen_) {
            text_.insert(static_cast<size_t>(curPos_), typed);
            moveCursor(curPos_ + n, false);
        }
        break;
    }
    makeCursorVisible();
    drawView();
    // Reached also when a handled key changed nothing, such as Backspace at the start, so no other
    // view acts on it.
    clearEvent(ev);
}

void InputLine::setState(uint16_t flag, bool enable) {
    View::setState(flag, enable);
    if (flag == sfFocused) {
        // Losing the focus drops the selection but keeps the cursor position.
        selectAll(enable);
        // Passing this line as the sender lets a Label compare it with its link and light up or
        // dim.
        message(owner(), evBroadcast, enable ? cmdReceivedFocus : cmdReleasedFocus, this);
    }
}

} // namespace ui
