#include "Program.h"

#include "Glyphs.h"

#include "Commands.h"
#include "KeyNormalize.h"
#include "Keys.h"
#include "Palette.h"
#include "StatusLine.h"
#include "platform/host/BiosDataArea.h"
#include "platform/host/Shell.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace ui {

Program* Program::application = nullptr;
CommandSet Program::commands;
bool Program::commandSetChanged = false;

Program::Program(Backend& backend) : Group(Rect(0, 0, 0, 0)), backend_(backend) {
    application = this;
    commands = CommandSet();
    commandSetChanged = false;
    Point s = backend_.screenSize();
    frame_.resize(s.x, s.y);
    setBounds(Rect(0, 0, s.x, s.y));
    // There is no owner to pass these states down, so the root gives them to itself.
    state = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
    options = 0;
}

Program::~Program() {
    // Children go first, while the program is still the application they
    // may ask about.
    destroyChildren();
    // Another program may have registered itself since, and its pointer must stay.
    if (application == this) application = nullptr;
}

// The hooks are virtual, and a call from the Program constructor would reach only the empty
// defaults here. On an 80 x 25 screen the desktop gets rows 1 to 23, the status line row 24 and
// the menu bar row 0. The clamps keep the rectangles from turning inside out on a screen of one
// row or none.
void Program::initViews() {
    Rect r = getExtent();
    Rect deskRect(r.a.x, r.a.y + 1, r.b.x, r.b.y - 1);
    if (deskRect.b.y < deskRect.a.y) deskRect.b.y = deskRect.a.y;
    desktop_ = createDesktop(deskRect);
    if (desktop_) insert(desktop_);
    statusLine_ = createStatusLine(Rect(r.a.x, std::max<int>(r.b.y - 1, 0), r.b.x, r.b.y));
    if (statusLine_) insert(statusLine_);
    // Stays null when the hook supplied another kind of view, or none; idle() then skips the
    // update.
    statusLineKeys_ = dynamic_cast<StatusLine*>(statusLine_);
    menuBar_ = createMenuBar(Rect(r.a.x, r.a.y, r.b.x, std::min<int>(r.a.y + 1, r.b.y)));
    if (menuBar_) insert(menuBar_);
}

Group* Program::createDesktop(const Rect&) {
    return nullptr;
}
View* Program::createStatusLine(const Rect&) {
    return nullptr;
}
View* Program::createMenuBar(const Rect&) {
    return nullptr;
}

void Program::run() {
    execute();
}

void Program::getEvent(Event& ev) {
    if (!pending_.empty()) {
        ev = pending_.front();
        pending_.pop_front();
        return;
    }
    for (;;) {
        idle();
        Point s = backend_.screenSize();
        if (s.x != frame_.width() || s.y != frame_.height()) setScreenSize(s.x, s.y);
        if (widthsDrawn_ != host::widthGeneration()) {
            // The terminal was measured to draw some characters at other
            // widths than assumed: every view lays them out again.
            widthsDrawn_ = host::widthGeneration();
            redrawAll();
        }
        if (!frameCanWait()) {
            updateCursor();
            backend_.flush(frame_);
        }
        if (backend_.waitEvent(ev, -1)) {
            // New input (a test script pushed more) revives the loops.
            exhausted_ = false;
            break;
        }
        if (backend_.exhausted()) {
            exhausted_ = true;
            ev.clear();
            return;
        }
    }
    if (ev.what == evKeyDown) normalizeKey(ev);
    // The keyboard flags byte is written here and nowhere else, for the
    // events of every backend: the Shift, Ctrl and Alt state of the event
    // about to be handled. A paste was typed with no modifiers held.
    if (ev.what & (evKeyDown | evMouse | evPaste)) host::biosData().setKeyboardFlags(ev.modifiers);
}

bool Program::frameCanWait() {
    // Typeahead: events that are there already are handled first, so that a
    // burst of keys costs one frame, not one a key; the clock is read only
    // while input is waiting.
    if (!backend_.inputPending()) {
        frameHeld_ = false;
        return false;
    }
    using namespace std::chrono;
    const int64_t now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    if (!frameHeld_) {
        frameHeld_ = true;
        frameHeldSinceMs_ = now;
        return true;
    }
    if (now - frameHeldSinceMs_ < maxFrameDelayMs) return true;
    // Input keeps coming: the user sees a frame at least this often.
    frameHeld_ = false;
    return false;
}

void Program::putEvent(const Event& ev) {
    pending_.push_back(ev);
}

void Program::handleEvent(Event& ev) {
    if (ev.what == evKeyDown) {
        uint16_t k = ev.keyDown.keyCode;
        // Alt+1 to Alt+9 lie 0x0100 apart with a zero low byte. kbAlt1 + 0x0200 gives n = 3, which
        // travels in the pointer argument as a plain number and must not be dereferenced.
        if (k >= kbAlt1 && k <= kbAlt1 + 0x0800 && (k & 0xFF) == 0) {
            auto n = static_cast<intptr_t>(((k - kbAlt1) >> 8) + 1);
            if (message(desktop_, evBroadcast, cmdSelectWindowNum, reinterpret_cast<void*>(n)))
                clearEvent(ev);
        }
    }
    Group::handleEvent(ev);
    // Tested after the group has passed the event on, so a child that clears a command keeps it
    // from the program.
    if (ev.what == evCommand) {
        switch (ev.message.command) {
        case cmdQuit:
            endModal(cmdQuit);
            clearEvent(ev);
            break;
        case cmdDosShell:
            dosShell();
            clearEvent(ev);
            break;
        default:
            break;
        }
    }
}

void Program::draw() {
    for (int y = 0; y < frame_.height(); ++y)
        for (int x = 0; x < frame_.width(); ++x)
            frame_.at(x, y) = Cell{};
    Group::draw();
}

std::string_view Program::getPalette() const {
    return applicationPalette();
}

void Program::idle() {
    if (commandSetChanged) {
        // Cleared before the broadcast, so that a change made by a receiver is announced on the
        // next pass and not lost.
        commandSetChanged = false;
        message(this, evBroadcast, cmdCommandSetChanged, nullptr);
    }
    // The focus may have moved to a view with another help context.
    if (statusLineKeys_) statusLineKeys_->update();
}

// Callers must go on with the answer and not with `p`, which may have been destroyed.
View* Program::validView(View* p) {
    if (!p) return nullptr;
    if (!p->validate(cmValid)) {
        destroy(p);
        return nullptr;
    }
    return p;
}

bool Program::dosShell() {
    backend_.suspend();
    std::fputs("Type exit to return...\n", stdout);
    // Flushed now so that the hint appears before the interpreter's own output.
    std::fflush(stdout);
    int rc = host::runCommandInterpreter();
    backend_.resume();
    redrawAll();
    return rc >= 0;
}

void Program::setScreenSize(int width, int height) {
    // The frame is resized first because writeToFrame clips against its size while the views
    // redraw.
    frame_.resize(width, height);
    changeBounds(Rect(0, 0, width, height));
    redrawAll();
}

void Program::redrawAll() {
    drawView();
}

// Follows the chain of current views downwards and remembers the last modal one, or the program
// itself when no other is found.
View* Program::topView() const {
    View* top = const_cast<Program*>(this);
    const View* v = this;
    while (const Group* g = v->asGroup()) {
        v = g->current();
        if (!v) break;
        if (v->state & sfModal) top = const_cast<View*>(v);
    }
    return top;
}

void Program::writeToFrame(int y, int x1, int x2, const Cell* cells) {
    if (y < 0 || y >= frame_.height()) return;
    x2 = std::min(x2, frame_.width());
    int from = std::max(x1, 0);
    if (from < x2) {
        Cell* row = frame_.row(y);
        // cells[0] belongs to column x1, so what is clipped on the left is skipped in the source
        // too: with x1 = -3 and x2 = 5, five cells are copied from cells + 3.
        std::memcpy(row + from, cells + (from - x1), (x2 - from) * sizeof(Cell));
        mendWideEdges(row, frame_.width(), from, x2);
    }
}

// Whether the cursor cell p of the focused view v is covered by no view in
// front of it on the way up to the top; p becomes frame coordinates.
static bool cursorUncovered(const View* v, Point& p) {
    // The cursor shows only where no view in front covers its cell.
    for (const View* c = v; c->owner(); c = c->owner()) {
        const Group* g = c->owner();
        // p is relative to c before this step and to its owner after it. On a false answer it is
        // left half converted and must not be used.
        p = p + c->origin();
        if (!g->getExtent().contains(p)) return false;
        int idx = g->indexOf(c);
        // Children with a lower index lie in front, so only those before c can hide the cell.
        for (int i = 0; i < idx; ++i) {
            const View* f = g->children()[i];
            if (f->isVisible() && f->getBounds().contains(p)) return false;
        }
    }
    return true;
}

void Program::updateCursor() {
    // Hidden first, so that each early return below leaves no cursor on the screen.
    frame_.cursorVisible = false;
    View* v = this;
    while (Group* g = v->asGroup()) {
        if (!g->current()) break;
        v = g->current();
    }
    if (v == this || !(v->state & sfCursorVis) || !(v->state & sfFocused)) return;
    Point p = v->cursor;
    if (!v->getExtent().contains(p)) return;
    if (v->reachesFrameWhole()) {
        // Nothing covers any cell of the view.
        p = p + v->frameOrigin();
    } else if (!cursorUncovered(v, p)) {
        return;
    }
    frame_.cursor = p;
    frame_.cursorVisible = true;
    frame_.cursorShape = (v->state & sfCursorIns) ? CursorShape::Block : CursorShape::Underline;
}

} // namespace ui
