#pragma once
// The system-error prompt: a one-line message on the status line's row with
// "~Enter~ Retry  ~Esc~ Cancel", shown while a device call failed in a way
// that may pass (a printer that is not ready). It reads keys modally until
// the user answers.

#include "View.h"

#include <string>
#include <string_view>

namespace ui {

enum class SystemErrorAnswer : uint8_t { Retry, Cancel };

class SystemError : public View {
public:
    static constexpr std::string_view keysText = "~Enter~ Retry  ~Esc~ Cancel";

    // Shows `message` over the status line (the bottom row when there is
    // none) and waits: Enter answers Retry, Esc Cancel; other keys and mouse
    // events are ignored, commands and broadcasts wait until afterwards.
    // Without a program, and when the input ends, the answer is Cancel.
    static SystemErrorAnswer ask(std::string_view message);

    SystemError(const Rect& bounds, std::string_view message);
    void draw() override;
    std::string_view getPalette() const override;

private:
    std::string message_;
};

} // namespace ui
