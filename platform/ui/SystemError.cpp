/*
 * Asks a retry-or-cancel question by inserting a temporary one-row view into the program and
 * running a private event loop until it is answered. ask() owns that view from creation to
 * destruction, and the caller is blocked meanwhile.
 */
#include "SystemError.h"

#include "Keys.h"
#include "Program.h"

#include <vector>

namespace ui {

namespace {
constexpr char promptPalette[] = {2, 3, 4, 5, 6, 7};
} // namespace

SystemError::SystemError(const Rect& bounds, std::string_view message)
    : View(bounds), message_(message) {}

std::string_view SystemError::getPalette() const {
    return {promptPalette, sizeof promptPalette};
}

void SystemError::draw() {
    DrawBuffer b;
    uint16_t colors = getColor(0x0301);
    b.moveChar(0, ' ', static_cast<uint8_t>(colors), width());
    // A 10-cell message fills columns 1 to 10, so the keys start at column 13 after two blanks.
    int x = 1 + b.moveStr(1, message_, static_cast<uint8_t>(colors)) + 2;
    b.moveCStr(x, keysText, colors);
    writeLine(0, 0, width(), 1, b);
}

SystemErrorAnswer SystemError::ask(std::string_view message) {
    Program* app = Program::application;
    if (!app) return SystemErrorAnswer::Cancel;
    Rect r = app->statusLine()
                 ? app->statusLine()->getBounds()
                 : Rect(0, std::max(0, app->height() - 1), app->width(), app->height());
    auto* prompt = new SystemError(r, message);
    app->insert(prompt);
    std::vector<Event> later;
    SystemErrorAnswer answer = SystemErrorAnswer::Cancel;
    for (;;) {
        Event e;
        app->getEvent(e);
        // Tested before the event is looked at, since no answer could arrive any more and the loop
        // would not end.
        if (app->inputExhausted()) break;
        if (e.what == evKeyDown) {
            if (e.keyDown.keyCode == kbEnter) {
                answer = SystemErrorAnswer::Retry;
                break;
            }
            if (e.keyDown.keyCode == kbEsc) break;
        } else if (e.what & (evCommand | evBroadcast)) {
            // Putting the event back right away could feed it to this same loop again.
            later.push_back(e);
        }
    }
    // The prompt goes first, then the held events are queued in their order of arrival.
    destroy(prompt);
    for (const Event& e : later)
        app->putEvent(e);
    return answer;
}

} // namespace ui
