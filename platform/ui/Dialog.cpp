/*
 * Runs a modal window and carries its controls' values to and from one record. The four record
 * methods share forEachData(), so size, alignment, reading and writing agree on one layout.
 * executeDialog() fills the controls, runs the event loop through execView(), reads the controls
 * back and only then destroys the dialog.
 */
#include "Dialog.h"

#include "Commands.h"
#include "Keys.h"
#include "Program.h"

namespace ui {

Dialog::Dialog(const Rect& bounds, std::string_view title) : Window(bounds, title, 0) {
    flags = wfMove | wfClose;
    palette = WindowPalette::Dialog;
    growMode = 0;
}

void Dialog::setInitialFocus(View* control) {
    initialFocus_ = control;
}

template <typename F> void Dialog::forEachData(F action) const {
    size_t offset = 0;
    // Insertion order is back to front.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* c = dynamic_cast<DataControl*>(*it);
        if (!c) continue;
        size_t a = c->dataAlign();
        // Rounds up to the next multiple of a: after an 81-byte value, one aligned to two goes to
        // (81 + 1) / 2 * 2 = 82. An alignment of 0 would divide by zero.
        offset = (offset + a - 1) / a * a;
        action(c, offset);
        offset += c->dataSize();
    }
}

size_t Dialog::dataSize() const {
    size_t end = 0;
    forEachData([&](DataControl* c, size_t offset) { end = offset + c->dataSize(); });
    // The end is padded as in a C++ struct: 83 bytes with alignment 2 become 84. With no data
    // controls the size is 0.
    size_t a = dataAlign();
    return (end + a - 1) / a * a;
}

size_t Dialog::dataAlign() const {
    size_t a = 1;
    forEachData([&](DataControl* c, size_t) { a = std::max(a, c->dataAlign()); });
    return a;
}

void Dialog::getData(void* rec) const {
    forEachData(
        [&](DataControl* c, size_t offset) { c->getData(static_cast<char*>(rec) + offset); });
}

void Dialog::setData(const void* rec) {
    forEachData(
        [&](DataControl* c, size_t offset) { c->setData(static_cast<const char*>(rec) + offset); });
}

uint16_t Dialog::execute() {
    // A chosen control that is not among the children is passed over for the first one.
    View* first = initialFocus_ && indexOf(initialFocus_) >= 0 ? initialFocus_ : nullptr;
    if (first)
        first->select();
    else
        focusFirst();
    uint16_t result = Window::execute();
    if (result != cmdCancel) message(this, evBroadcast, cmdRecordHistory, this);
    return result;
}

void Dialog::handleEvent(Event& ev) {
    // The focused control sees a key first; only what is left uncleared gets the dialog's meaning
    // below.
    Window::handleEvent(ev);
    switch (ev.what) {
    case evKeyDown:
        switch (ev.keyDown.keyCode) {
        case kbEsc:
            // Queued as a command, so that Esc leaves the same way as a Cancel button, through the
            // modal check below.
            putEvent(Event::command(cmdCancel, this));
            clearEvent(ev);
            break;
        case kbEnter:
            message(this, evBroadcast, cmdDefault, this);
            clearEvent(ev);
            break;
        case kbTab:
        case kbShiftTab:
            // Shift-Tab may arrive as its own key code or as Tab with a shift bit set.
            selectNext(ev.keyDown.keyCode == kbShiftTab || (ev.modifiers & kbShift));
            clearEvent(ev);
            break;
        default:
            break;
        }
        break;
    case evCommand:
        switch (ev.message.command) {
        case cmdOk:
        case cmdCancel:
        case cmdYes:
        case cmdNo:
            if (state & sfModal) {
                endModal(ev.message.command);
                clearEvent(ev);
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

uint16_t executeDialog(Dialog* d, void* data) {
    Program* app = Program::application;
    if (!d || !app) {
        View::destroy(d);
        return cmdCancel;
    }
    if (!app->validView(d)) return cmdCancel;
    if (data) d->setData(data);
    Group* where = app->desktop() ? app->desktop() : app;
    uint16_t result = where->execView(d);
    if (result != cmdCancel && data) d->getData(data);
    View::destroy(d);
    return result;
}

} // namespace ui
