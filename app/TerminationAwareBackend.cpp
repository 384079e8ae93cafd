#include "app/TerminationAwareBackend.h"

#include "app/EmergencySave.h"

#include <chrono>

namespace app {

bool TerminationAwareBackend::waitEvent(ui::Event& ev, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    auto msBetween = [](Clock::time_point from, Clock::time_point to) {
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
    };
    const Clock::time_point start = Clock::now();
    // Each slice starts at the clock reading that ended the one before; the
    // first at the start of the wait.
    Clock::time_point sliceStart = start;
    for (;;) {
        if (EmergencySave::requested()) {
            ev = ui::Event{};
            return false;
        }
        int slice = waitSliceMs;
        if (timeoutMs >= 0) {
            int left = timeoutMs - msBetween(start, sliceStart);
            if (left <= 0) {
                ev = ui::Event{};
                return false;
            }
            slice = std::min(slice, left);
        }
        const ui::Point sizeBefore = inner_.screenSize();
        const uint32_t generationBefore = inner_.screenGeneration();
        if (inner_.waitEvent(ev, slice)) return true;
        // A new size or a terminal taken back goes to the caller however
        // late in the slice it came (and a slow machine makes any slice look
        // used up); otherwise the screen would wait for the next key to be
        // redrawn.
        if (inner_.screenSize() != sizeBefore || inner_.screenGeneration() != generationBefore)
            return false;
        // Back before the slice was over: a resumed terminal or the end of
        // the input, which the caller has to see.
        const Clock::time_point sliceEnd = Clock::now();
        if (inner_.exhausted() || msBetween(sliceStart, sliceEnd) < slice - 2) return false;
        if (wantsTicks_ && wantsTicks_()) return false;
        sliceStart = sliceEnd;
    }
}

bool TerminationAwareBackend::inputPending() {
    return !EmergencySave::requested() && inner_.inputPending();
}

} // namespace app
