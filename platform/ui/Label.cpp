#include "Label.h"

#include "Commands.h"
#include "Group.h"
#include "Keys.h"

#include <cctype>

namespace ui {

namespace {

// Label palette into the dialog: 1 normal, 2 highlighted, 3 shortcut,
// 4 shortcut while highlighted.
constexpr char labelPalette[] = {7, 8, 9, 9};

} // namespace

Label::Label(const Rect& bounds, std::string_view text, View* link)
    : View(bounds), text_(text), link_(link) {
    options |= ofPostProcess;
    eventMask |= evBroadcast;
    light_ = link_ && (link_->state & sfFocused);
}

std::string_view Label::getPalette() const {
    return {labelPalette, sizeof labelPalette};
}

void Label::draw() {
    uint16_t colors = light_ ? getColor(0x0402) : getColor(0x0301);
    DrawBuffer b;
    b.moveChar(0, ' ', static_cast<uint8_t>(colors), width());
    b.moveCStr(1, text_, colors);
    writeLine(0, 0, width(), 1, b);
}

void Label::focusLink(Event& ev) {
    if (link_ && (link_->options & ofSelectable) && !(link_->state & sfDisabled)) link_->select();
    clearEvent(ev);
}

void Label::handleEvent(Event& ev) {
    View::handleEvent(ev);
    if (ev.what == evMouseDown) {
        focusLink(ev);
    } else if (ev.what == evKeyDown) {
        char hot = hotKey(text_);
        uint16_t key = ev.keyDown.keyCode;
        // Labels see keys only after the focused control, so a plain letter
        // arrives here only when that control did not take it as text.
        if (hot != 0 && (key == altLetterCode(hot) || std::toupper(ev.keyDown.charCode()) == hot))
            focusLink(ev);
    } else if (ev.what == evBroadcast && link_ && ev.message.info == link_ &&
               (ev.message.command == cmdReceivedFocus || ev.message.command == cmdReleasedFocus)) {
        light_ = ev.message.command == cmdReceivedFocus;
        drawView();
    }
}

} // namespace ui
