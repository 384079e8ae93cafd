#pragma once
// What the application needs from the outside world: somewhere to show its
// frame and a source of input events. The terminal implements it for real
// use; tests use a virtual screen with a scripted event queue.

#include "Event.h"
#include "ScreenBuffer.h"

#include <string_view>

namespace ui {

class Backend {
public:
    virtual ~Backend() = default;

    // The screen size now, in cells. It may change between calls (resize).
    virtual Point screenSize() const = 0;

    // Makes the screen show `frame` (only what changed since the last call
    // needs to be sent), including its text cursor.
    virtual void flush(const ScreenBuffer& frame) = 0;

    // Fills `ev` with the next input event. Waits at most `timeoutMs`
    // milliseconds (-1: no limit). Returns false with ev.what == evNothing when
    // nothing arrived in time, or when the size changed (the caller then
    // compares screenSize() with its frame). A backend that will never deliver
    // more input (the end of a script) sets `exhausted()`.
    virtual bool waitEvent(Event& ev, int timeoutMs) = 0;

    // True when an input event is already there, so that the next
    // waitEvent() would answer at once: events decoded and not yet taken, or
    // input that can be read without waiting and makes one. It never waits.
    // The program then handles that event before it shows a frame.
    virtual bool inputPending() { return false; }

    // True when no event will ever arrive again (used by scripted sources).
    virtual bool exhausted() const { return false; }

    // A count that goes up whenever the screen must be drawn again: a new
    // size, or the terminal taken back after someone else had it. A wait
    // that ends with a change of it must reach the caller.
    virtual uint32_t screenGeneration() const { return 0; }

    // Gives the terminal back to the user (modes restored, picture left) and
    // takes it again afterwards; resume() must be followed by a full redraw.
    virtual void suspend() {}
    virtual void resume() {}

    // Offers the UTF-8 text `text`, just copied, to the system's clipboard,
    // where the backend has a way there; it goes out with the next frame.
    // Nothing is ever read back from that clipboard.
    virtual void setClipboard(std::string_view text) { (void)text; }
};

} // namespace ui
