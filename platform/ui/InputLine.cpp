#include "InputLine.h"

#include "Commands.h"
#include "Group.h"
#include "Keys.h"

#include <cassert>
#include <cstring>

namespace ui {

namespace {

// Input line palette into the dialog: 1 passive, 2 focused, 3 selected
// text, 4 arrows.
constexpr char inputLinePalette[] = {19, 19, 20, 21};

constexpr uint8_t leftArrow = 0x11;
constexpr uint8_t rightArrow = 0x10;
constexpr uint16_t kbCtrlY = 0x1519;

} // namespace

InputLine::InputLine(const Rect& bounds, int maxLength, DataFormat format)
    : View(bounds), maxLen_(std::max(0, maxLength)), format_(format) {
    assert(format_ != DataFormat::ShortString || maxLen_ <= 255);
    state |= sfCursorVis;
    options |= ofSelectable | ofFirstClick;
}

std::string_view InputLine::getPalette() const {
    return {inputLinePalette, sizeof inputLinePalette};
}

void InputLine::setText(std::string_view text) {
    text_ = std::string(text.substr(0, static_cast<size_t>(maxLen_)));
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
    return format_ == DataFormat::String ? sizeof(std::string) : static_cast<size_t>(maxLen_) + 1;
}

size_t InputLine::dataAlign() const {
    return format_ == DataFormat::String ? alignof(std::string) : 1;
}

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
    size_t len = std::min<size_t>(bytes[0], static_cast<size_t>(maxLen_));
    setText(std::string_view(reinterpret_cast<const char*>(bytes + 1), len));
}

void InputLine::makeCursorVisible() {
    int vis = visibleWidth();
    if (curPos_ < firstPos_) firstPos_ = curPos_;
    if (curPos_ - firstPos_ >= vis) firstPos_ = curPos_ - vis + 1;
    // No blank room is left at the end while earlier text is hidden.
    int len = static_cast<int>(text_.size());
    if (firstPos_ > 0 && len - firstPos_ < vis - 1) firstPos_ = std::max(0, len - vis + 1);
    firstPos_ = std::clamp(firstPos_, 0, std::max(0, len));
}

void InputLine::draw() {
    uint8_t color = mapColor((state & sfFocused) ? 2 : 1);
    uint8_t selColor = mapColor(3);
    uint8_t arrowColor = mapColor(4);
    int w = width();
    DrawBuffer b;
    b.moveChar(0, ' ', color, w);
    int vis = visibleWidth();
    std::string_view shown = std::string_view(text_).substr(
        std::min<size_t>(static_cast<size_t>(firstPos_), text_.size()), static_cast<size_t>(vis));
    b.moveStr(1, shown, color);
    if ((state & sfFocused) && hasSelection()) {
        int l = std::max(0, selStart_ - firstPos_);
        int r = std::min(vis, selEnd_ - firstPos_);
        for (int i = l; i < r; ++i)
            b.putAttribute(i + 1, selColor);
    }
    if (firstPos_ > 0) {
        b.putChar(0, leftArrow);
        b.putAttribute(0, arrowColor);
    }
    if (static_cast<int>(text_.size()) - firstPos_ > vis && w >= 2) {
        b.putChar(w - 1, rightArrow);
        b.putAttribute(w - 1, arrowColor);
    }
    writeLine(0, 0, w, height(), b);
    setCursor(curPos_ - firstPos_ + 1, 0);
}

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
    return std::clamp(x - 1 + firstPos_, 0, static_cast<int>(text_.size()));
}

void InputLine::handleEvent(Event& ev) {
    View::handleEvent(ev);
    if (!(state & sfSelected)) return;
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
    uint8_t ch = ev.keyDown.charCode();
    bool shift = ev.modifiers & kbShift;
    int len = static_cast<int>(text_.size());
    switch (key) {
    case kbLeft:
        moveCursor(curPos_ - 1, shift);
        break;
    case kbRight:
        moveCursor(curPos_ + 1, shift);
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
            text_.erase(static_cast<size_t>(curPos_ - 1), 1);
            moveCursor(curPos_ - 1, false);
        }
        break;
    case kbDel:
        if (hasSelection())
            deleteSelection();
        else if (curPos_ < len)
            text_.erase(static_cast<size_t>(curPos_), 1);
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
        if (ch < ' ') return;
        deleteSelection();
        if (overwrite_ && curPos_ < static_cast<int>(text_.size())) {
            text_[static_cast<size_t>(curPos_)] = static_cast<char>(ch);
            moveCursor(curPos_ + 1, false);
        } else if (static_cast<int>(text_.size()) < maxLen_) {
            text_.insert(static_cast<size_t>(curPos_), 1, static_cast<char>(ch));
            moveCursor(curPos_ + 1, false);
        }
        break;
    }
    makeCursorVisible();
    drawView();
    clearEvent(ev);
}

void InputLine::setState(uint16_t flag, bool enable) {
    View::setState(flag, enable);
    if (flag == sfFocused) {
        selectAll(enable);
        message(owner(), evBroadcast, enable ? cmdReceivedFocus : cmdReleasedFocus, this);
    }
}

} // namespace ui
