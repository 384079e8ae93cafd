/*
 * Shows that a printer command is still running and lets the user end it. The view sees keys ahead
 * of the focused view, so Esc works wherever the focus is. Once used, it asks the port to end its
 * jobs and switches to the ending text for the rest of its life.
 */
#include "app/PrintJobNotice.h"

#include "platform/ui/DrawBuffer.h"
#include "platform/ui/Group.h"
#include "platform/ui/Keys.h"

#include <algorithm>

namespace app {

namespace {
// The colours of the system-error prompt, which also speaks on this row.
constexpr char noticePalette[] = {2, 3, 4, 5, 6, 7};
} // namespace

PrintJobNotice::PrintJobNotice(const ui::Rect& bounds, PrinterPort& port)
    : ui::View(bounds), port_(port) {
    // Like the status line, it sees keys before the focused view.
    options |= ui::ofPreProcess;
}

std::string_view PrintJobNotice::getPalette() const {
    // The length is passed explicitly because the array has no terminating zero to stop at.
    return {noticePalette, sizeof noticePalette};
}

void PrintJobNotice::draw() {
    ui::DrawBuffer b;
    uint16_t colors = getColor(0x0301);
    b.moveChar(0, ' ', static_cast<uint8_t>(colors), width());
    int x = 1 + b.moveStr(1, ending_ ? endingText : runningText, static_cast<uint8_t>(colors));
    if (!ending_) b.moveCStr(x + 2, keysText, colors);
    writeLine(0, 0, width(), 1, b);
}

// Events other than Esc or a click inside the view are left for others to handle. Clearing the
// event keeps the same Esc from also reaching the focused view. A second Esc simply repeats the
// request to the port.
void PrintJobNotice::handleEvent(ui::Event& ev) {
    ui::View::handleEvent(ev);
    const bool esc = ev.what == ui::evKeyDown && ev.keyDown.keyCode == ui::kbEsc;
    const bool click = ev.what == ui::evMouseDown && containsMouse(ev);
    if (!esc && !click) return;
    port_.endRunningJobs();
    ending_ = true;
    drawView();
    clearEvent(ev);
}

void PrintJobNotice::calcBounds(ui::Rect& bounds, ui::Point delta) {
    if (owner()) {
        ui::Point s = owner()->size();
        // An owner of 80 by 25 gives rows 24 to 25, the last one; the maximum keeps the top from
        // going negative when the owner has no height.
        bounds = ui::Rect(0, std::max(0, s.y - 1), s.x, s.y);
        return;
    }
    ui::View::calcBounds(bounds, delta);
}

} // namespace app
