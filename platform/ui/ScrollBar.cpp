#include "ScrollBar.h"

#include "Commands.h"
#include "Group.h"

#include <algorithm>

namespace ui {

namespace {

// Colour indices of the bar's own palette.
constexpr uint8_t colorPage = 1;
constexpr uint8_t colorControls = 2;

// Code page 437 glyphs of the bar.
constexpr uint8_t chPage = 0xB1;
constexpr uint8_t chThumb = 0xFE;
constexpr uint8_t chUp = 0x1E;
constexpr uint8_t chDown = 0x1F;
constexpr uint8_t chLeft = 0x11;
constexpr uint8_t chRight = 0x10;

// The bar maps its entries 1 (page) and 2 (controls) to the window's
// scroll bar entries 4 and 5.
constexpr char scrollBarPalette[] = {4, 5};

// The parts of the bar a mouse press can hit.
enum class Part { None, ArrowDec, ArrowInc, PageDec, PageInc, Thumb };

} // namespace

ScrollBar::ScrollBar(const Rect& bounds) : View(bounds) {
    // A vertical bar sits in a window's right frame line and follows its
    // right edge and height; a horizontal one follows the bottom edge and
    // the width.
    if (isVertical())
        growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
    else
        growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
}

std::string_view ScrollBar::getPalette() const {
    return {scrollBarPalette, sizeof scrollBarPalette};
}

// The length of the bar along its axis, in cells.
static int barLength(const ScrollBar& bar) {
    return bar.isVertical() ? bar.height() : bar.width();
}

// The thumb's cell along the axis (1 .. length - 2), or -1 when the bar has
// no room between its arrows.
static int thumbPos(const ScrollBar& bar) {
    int track = barLength(bar) - 2;
    if (track <= 0) return -1;
    int range = bar.maxValue() - bar.minValue();
    if (range <= 0 || track == 1) return 1;
    long num = static_cast<long>(bar.value() - bar.minValue()) * (track - 1);
    return 1 + static_cast<int>((num + range / 2) / range);
}

void ScrollBar::setParams(int value, int min, int max, int pageStep, int arrowStep) {
    max = std::max(max, min);
    value = std::clamp(value, min, max);
    if (value == value_ && min == min_ && max == max_ && pageStep == pageStep_ &&
        arrowStep == arrowStep_)
        return;
    const bool moved = value != value_;
    const bool sameRange = min == min_ && max == max_;
    const int oldThumb = thumbPos(*this);
    value_ = value;
    min_ = min;
    max_ = max;
    pageStep_ = pageStep;
    arrowStep_ = arrowStep;
    // The steps do not show, and a new value within the same range moves
    // the thumb at most.
    if (sameRange)
        moveThumb(oldThumb, thumbPos(*this));
    else
        drawView();
    if (moved) scrollDraw();
}

void ScrollBar::moveThumb(int from, int to) {
    if (from == to || !isExposed()) return;
    if (drawDeferred()) {
        drawView();
        return;
    }
    const uint8_t controls = mapColor(colorControls);
    const Cell page{chPage, mapColor(colorPage)};
    const Cell thumb{chThumb, controls};
    if (isVertical()) {
        writeBuf(0, from, 1, 1, &page);
        writeBuf(0, to, 1, 1, &thumb);
    } else {
        writeBuf(from, 0, 1, 1, &page);
        writeBuf(to, 0, 1, 1, &thumb);
    }
}

void ScrollBar::setValue(int value) {
    setParams(value, min_, max_, pageStep_, arrowStep_);
}

void ScrollBar::setRange(int min, int max) {
    setParams(value_, min, max, pageStep_, arrowStep_);
}

void ScrollBar::setStep(int pageStep, int arrowStep) {
    setParams(value_, min_, max_, pageStep, arrowStep);
}

void ScrollBar::scrollDraw() {
    message(owner(), evBroadcast, cmdScrollBarMoved, this);
}

void ScrollBar::draw() {
    int len = barLength(*this);
    if (len <= 0) return;
    uint8_t page = mapColor(colorPage);
    uint8_t controls = mapColor(colorControls);
    DrawBuffer b;
    b.moveChar(0, chPage, page, len);
    b.moveChar(0, isVertical() ? chUp : chLeft, controls, 1);
    if (len > 1) b.moveChar(len - 1, isVertical() ? chDown : chRight, controls, 1);
    int t = thumbPos(*this);
    if (t > 0) b.moveChar(t, chThumb, controls, 1);
    len = std::min(len, DrawBuffer::maxWidth);
    // A vertical bar is a column: one cell per row.
    if (isVertical())
        writeBuf(0, 0, 1, len, b.cells(len));
    else
        writeBuf(0, 0, len, 1, b.cells(len));
}

// The part of the bar under a view-relative cell along the axis.
static Part partAt(const ScrollBar& bar, int pos) {
    int len = barLength(bar);
    if (pos < 0 || pos >= len) return Part::None;
    if (pos == 0) return Part::ArrowDec;
    if (pos == len - 1) return Part::ArrowInc;
    int t = thumbPos(bar);
    if (pos == t) return Part::Thumb;
    return pos < t ? Part::PageDec : Part::PageInc;
}

void ScrollBar::handleEvent(Event& ev) {
    View::handleEvent(ev);
    if (ev.what == evMouseWheel && isVertical()) {
        setValue(value_ + ev.mouse.wheel * 3 * arrowStep_);
        clearEvent(ev);
        return;
    }
    if (ev.what != evMouseDown) return;
    auto axis = [this](const Event& e) -> int {
        Point p = makeLocal(e.mouse.where);
        return isVertical() ? p.y : p.x;
    };
    auto inside = [this](const Event& e) { return getExtent().contains(makeLocal(e.mouse.where)); };
    Part part = partAt(*this, axis(ev));
    clearEvent(ev);
    if (part == Part::None) return;
    if (part == Part::Thumb) {
        // The thumb follows the pointer along the track while the button is
        // held; the value is the one its cell stands for.
        int track = barLength(*this) - 2;
        Event e;
        while (mouseEvent(e, evMouseMove | evMouseAuto)) {
            int p = std::clamp(axis(e), 1, track);
            int range = max_ - min_;
            int v = track > 1 ? min_ + ((p - 1) * range + (track - 1) / 2) / (track - 1) : min_;
            setValue(v);
        }
        return;
    }
    // Arrows and page areas step once at the press and again at every
    // auto-repeat event while the pointer still rests on the same part (a
    // page area ends where the thumb has arrived).
    auto step = [this](Part p) {
        switch (p) {
        case Part::ArrowDec:
            setValue(value_ - arrowStep_);
            break;
        case Part::ArrowInc:
            setValue(value_ + arrowStep_);
            break;
        case Part::PageDec:
            setValue(value_ - pageStep_);
            break;
        case Part::PageInc:
            setValue(value_ + pageStep_);
            break;
        default:
            break;
        }
    };
    step(part);
    Event e;
    while (mouseEvent(e, evMouseAuto | evMouseMove)) {
        if (e.what == evMouseAuto && inside(e) && partAt(*this, axis(e)) == part) step(part);
    }
}

} // namespace ui
