#pragma once
// A push button: a face with a title whose ~hot~ letter presses it, and the
// command it posts when pressed. The shadow lies inside the bounds: the
// right column and the bottom row. The default button is also pressed by
// Enter anywhere in its dialog (the dialog broadcasts cmdDefault).

#include "View.h"

#include <string>
#include <string_view>

namespace ui {

// Button flags.
enum : uint8_t {
    bfNormal = 0x00,
    bfDefault = 0x01,  // pressed by Enter when no other control takes it
    bfLeftJust = 0x02, // the title starts at the left instead of centred
};

class Button : public View {
public:
    // A button with `title` (~hot~ marks allowed) that posts `command`.
    Button(const Rect& bounds, std::string_view title, uint16_t command, uint8_t flags);

    const std::string& title() const { return title_; }
    uint16_t command() const { return command_; }
    bool isDefault() const { return flags_ & bfDefault; }

    // Posts the button's command (info: the button) to be handled next.
    virtual void press();

    void draw() override;
    void handleEvent(Event& ev) override;
    void setState(uint16_t flag, bool enable) override;
    std::string_view getPalette() const override;

private:
    // Paints the face raised (down == false) or pressed into the shadow.
    void drawState(bool down);
    // Follows the command set: a button whose command is off is disabled.
    void updateEnabled();

    std::string title_;
    uint16_t command_;
    uint8_t flags_;
};

} // namespace ui
