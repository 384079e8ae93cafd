#pragma once
// The timed side of the mouse: which buttons are held, double clicks, and
// the auto-repeat events while a button is held. Pure logic: the time is
// passed in, in milliseconds of a monotonic clock.

#include "platform/ui/Event.h"

#include <cstdint>

namespace term {

class MouseTracker {
public:
    static constexpr int autoDelayMs = 400;   // from the press to the first repeat
    static constexpr int autoIntervalMs = 50; // between repeats
    static constexpr int doubleClickMs = 400; // from press to press

    // Completes a mouse event as InputDecoder reports it, in place: for a
    // press, up and move the buttons still held afterwards; for a press
    // whether it is a double click (the same button on the same cell within
    // doubleClickMs of the last press that was not itself one).
    void complete(ui::Event& ev, int64_t nowMs);

    // Fills `ev` with the evMouseAuto event due at `nowMs`, if a button is
    // held and one is due. After a long pause only one is produced.
    bool autoRepeat(int64_t nowMs, ui::Event& ev);

    // Milliseconds from `nowMs` to the next auto-repeat; -1 when none.
    int timeoutMs(int64_t nowMs) const;

    // Forgets the held buttons (the terminal was given away meanwhile).
    void reset();

    uint8_t buttons() const { return held_; }

private:
    uint8_t held_ = 0;
    ui::Point where_;
    uint8_t mods_ = 0;
    int64_t nextAutoMs_ = 0;
    bool havePress_ = false;
    uint8_t lastButton_ = 0;
    ui::Point lastWhere_;
    int64_t lastPressMs_ = 0;
    bool lastWasDouble_ = false;
};

} // namespace term
