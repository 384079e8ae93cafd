#pragma once
// A backend that wraps another and stops waiting for input as soon as the
// program has been asked to end (EmergencySave), so that the event loop
// gets to its idle step, where the request is carried out in normal
// context. While something runs in the background that the idle step looks
// after (a printer command that runs on), it also comes back after every
// slice of the wait.

#include "platform/ui/Backend.h"

#include <functional>
#include <utility>

namespace app {

class TerminationAwareBackend : public ui::Backend {
public:
    // The longest stretch the inner backend is left waiting, in ms, before
    // the request is looked at again.
    static constexpr int waitSliceMs = 250;

    // `inner` must outlive this backend. While `wantsTicks` (optional)
    // answers true, a wait ends after each slice.
    explicit TerminationAwareBackend(ui::Backend& inner, std::function<bool()> wantsTicks = {})
        : inner_(inner), wantsTicks_(std::move(wantsTicks)) {}

    ui::Point screenSize() const override { return inner_.screenSize(); }
    void flush(const ui::ScreenBuffer& frame) override { inner_.flush(frame); }
    // Waits in slices; answers false at once when termination was asked,
    // and after a slice while ticks are wanted.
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
