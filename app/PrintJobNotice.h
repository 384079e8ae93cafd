#pragma once
// The notice on the status line's row while a printer command runs on after
// it took its job: it says so, and Esc (or a click on it) asks the command
// to end with everything it started. The application shows it a few seconds
// after the job was sent and removes it once no command runs.

#include "app/PrinterPort.h"
#include "platform/ui/View.h"

#include <string_view>

namespace app {

class PrintJobNotice : public ui::View {
public:
    static constexpr std::string_view runningText = "The printer command is still running";
    static constexpr std::string_view endingText = "Ending the printer command...";
    static constexpr std::string_view keysText = "~Esc~ End it";

    // Covers `bounds` (the status line's row); Esc ends the commands of
    // `port`, which must outlive the notice.
    PrintJobNotice(const ui::Rect& bounds, PrinterPort& port);

    void draw() override;
    void handleEvent(ui::Event& ev) override;
    std::string_view getPalette() const override;
    // Keeps to the bottom row of its owner.
    void calcBounds(ui::Rect& bounds, ui::Point delta) override;

private:
    PrinterPort& port_;
    bool ending_ = false; // Esc was pressed
};

} // namespace app
