#include "app/TerminationAwareBackend.h"

#include "app/EmergencySave.h"

namespace app {

bool TerminationAwareBackend::waitEvent(ui::Event& ev, int timeoutMs) {
    if (EmergencySave::requested()) {
        ev = ui::Event{};
        return false;
    }
    if (wantsTicks_ && (timeoutMs < 0 || timeoutMs > waitSliceMs) && wantsTicks_())
        timeoutMs = waitSliceMs;
    return inner_.waitEvent(ev, timeoutMs);
}

bool TerminationAwareBackend::inputPending() {
    return !EmergencySave::requested() && inner_.inputPending();
}

} // namespace app
