/*
 * Builds a modal dialog from an option word: a title, a text and a centred row of buttons. The
 * public overloads differ only in how they choose the bounds and make a MessageText; they meet in
 * runBox, which answers with the result of executeDialog. Boxes without given bounds get theirs
 * from centredBox, and the overloads with a format and a value go through formatHostMessage.
 */
#include "MessageBox.h"

#include "Button.h"
#include "Commands.h"
#include "Dialog.h"
#include "Program.h"
#include "StaticText.h"

namespace ui {

namespace {

constexpr std::string_view titles[] = {"Warning", "Error", "Information", "Confirm"};

struct ButtonKind {
    uint16_t flag;
    std::string_view title;
    uint16_t command;
};

// The table's order is the order on screen and decides the default button: the first one whose
// flag is set.
constexpr ButtonKind buttonKinds[] = {
    {mfYesButton, "~Y~es", cmdYes},
    {mfNoButton, "~N~o", cmdNo},
    {mfOKButton, "O~K~", cmdOk},
    {mfCancelButton, "Cancel", cmdCancel},
};

constexpr int buttonWidth = 10;
constexpr int buttonHeight = 2;
constexpr int buttonGap = 2;

// Builds the box with desktop-relative bounds `r` and runs it.
uint16_t runBox(const Rect& r, bool centred, const MessageText& text, uint16_t options) {
    // The mask keeps the index within the four titles: mfError | mfOKButton is 0x0401 and gives 1,
    // "Error".
    auto* d = new Dialog(r, titles[options & 0x3]);
    if (centred) d->options |= ofCentered;
    int w = r.width();
    int h = r.height();
    d->insert(new StaticText(Rect(3, 2, w - 2, h - 3), text));
    int count = 0;
    for (const ButtonKind& k : buttonKinds)
        if (options & k.flag) ++count;
    // Rounded down, also when the buttons are wider than the box.
    int span = w - (count * (buttonWidth + buttonGap) - buttonGap);
    // Three buttons in a 40-wide box leave a span of 6, so x is 3. Four in a 41-wide box give -5
    // and x is -3, where plain division would cut to -2.
    int x = span >= 0 ? span / 2 : -((1 - span) / 2);
    bool first = true;
    for (const ButtonKind& k : buttonKinds) {
        if (!(options & k.flag)) continue;
        d->insert(new Button(Rect(x, h - 3, x + buttonWidth, h - 3 + buttonHeight), k.title,
                             k.command, first ? bfDefault : bfNormal));
        first = false;
        x += buttonWidth + buttonGap;
    }
    return executeDialog(d, nullptr);
}

// Falls back from the desktop to the program, and without a program to the box's own size, which
// puts it at 0, 0. An 80 x 23 desktop gives 20, 7.
Rect centredBox() {
    Program* app = Program::application;
    Group* desk = app ? (app->desktop() ? app->desktop() : static_cast<Group*>(app)) : nullptr;
    Point s = desk ? desk->size() : messageBoxSize;
    int x = (s.x - messageBoxSize.x) / 2;
    int y = (s.y - messageBoxSize.y) / 2;
    return Rect(x, y, x + messageBoxSize.x, y + messageBoxSize.y);
}

} // namespace

// The value is appended unscanned, so percent signs in it stay. A second "%s" and a lone "%" are
// copied as they are.
std::string formatMessage(std::string_view fmt, std::string_view value) {
    std::string out;
    bool used = false;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == '%' && i + 1 < fmt.size()) {
            if (fmt[i + 1] == '%') {
                out.push_back('%');
                ++i;
                continue;
            }
            if (fmt[i + 1] == 's' && !used) {
                out.append(value);
                used = true;
                ++i;
                continue;
            }
        }
        out.push_back(fmt[i]);
    }
    return out;
}

// The text is no format here: "%%" shows both signs.
uint16_t messageBox(std::string_view text, uint16_t options) {
    return runBox(centredBox(), true, MessageText(text), options);
}

uint16_t messageBox(const MessageText& text, uint16_t options) {
    return runBox(centredBox(), true, text, options);
}

// The value of a message is a file name or a path: the box shows it as a
// host string, the rest as the program's text.
uint16_t messageBox(std::string_view fmt, std::string_view value, uint16_t options) {
    return runBox(centredBox(), true, formatHostMessage(fmt, {value}), options);
}

uint16_t messageBoxRect(const Rect& r, std::string_view text, uint16_t options) {
    return runBox(r, false, MessageText(text), options);
}

uint16_t messageBoxRect(const Rect& r, const MessageText& text, uint16_t options) {
    return runBox(r, false, text, options);
}

uint16_t messageBoxRect(const Rect& r, std::string_view fmt, std::string_view value,
                        uint16_t options) {
    return runBox(r, false, formatHostMessage(fmt, {value}), options);
}

} // namespace ui
