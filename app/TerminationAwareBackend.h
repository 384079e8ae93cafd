#pragma once
// A backend that wraps another for the event loop's idle step, which
// carries out a request to end (EmergencySave) and looks after a printer
// command that runs on. A wait for input does not begin once the program
// has been asked to end, and while something runs in the background that
// the idle step looks after, a wait lasts one slice at most. A request that
// comes during a wait must end the inner backend's wait itself, as the
// terminal's does when the termination descriptor becomes readable.

#include "platform/ui/Backend.h"

#include <functional>
#include <utility>

namespace app {

class TerminationAwareBackend : public ui::Backend {
public:
    // The longest a wait lasts while background work is looked after, in ms.
    static constexpr int waitSliceMs = 250;

    // `inner` must outlive this backend. While `wantsTicks` (optional)
    // answers true, a wait ends after one slice.
    explicit TerminationAwareBackend(ui::Backend& inner, std::function<bool()> wantsTicks = {})
        : inner_(inner), wantsTicks_(std::move(wantsTicks)) {}

    ui::Point screenSize() const override { return inner_.screenSize(); }
    void flush(const ui::ScreenBuffer& frame) override { inner_.flush(frame); }
    // The inner backend's wait, none once termination was asked, and one
    // slice at most while ticks are wanted.
    bool waitEvent(ui::Event& ev, int timeoutMs) override;
    // A request to end goes first: the frame is not held back for input.
    bool inputPending() override;
    bool exhausted() const override { return inner_.exhausted(); }
    uint32_t screenGeneration() const override { return inner_.screenGeneration(); }
    void suspend() override { inner_.suspend(); }
    void resume() override { inner_.resume(); }
    void setClipboard(std::string_view text) override { inner_.setClipboard(text); }

private:
    ui::Backend& inner_;
    std::function<bool()> wantsTicks_;
};

} // namespace app
