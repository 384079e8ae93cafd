#pragma once
// Message boxes: a modal dialog on the desktop with a title, a text and a
// row of buttons, all chosen by one option word.
//
// The low two bits of the option word choose the title; the button bits add
// buttons in the order Yes, No, OK, Cancel. Buttons are 10 x 2 cells, 2
// columns apart, their top row at box height - 3 and the first at column
// (box width - (12 x count - 2)) / 2. The text fills the box-relative
// rectangle (3, 2, width - 2, height - 3). The first button is the default
// and has the focus. The answer is the command of the button pressed, or
// cmdCancel for Esc (or when no box could be shown).

#include "Geometry.h"
#include "MessageText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

enum : uint16_t {
    // Titles (the low two bits).
    mfWarning = 0x0000,
    mfError = 0x0001,
    mfInformation = 0x0002,
    mfConfirmation = 0x0003,
    // Buttons.
    mfYesButton = 0x0100,
    mfNoButton = 0x0200,
    mfOKButton = 0x0400,
    mfCancelButton = 0x0800,
    mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton,
    mfOKCancel = mfOKButton | mfCancelButton,
};

// Size of a message box placed by the platform (centred on the desktop).
inline constexpr Point messageBoxSize{40, 9};

// `fmt` with its first "%s" replaced by `value` ("%%" stands for "%").
std::string formatMessage(std::string_view fmt, std::string_view value);

// Shows the program text `text` in a 40 x 9 box centred on the desktop.
uint16_t messageBox(std::string_view text, uint16_t options);
// Shows a text of program text and host strings (file names, paths).
uint16_t messageBox(const MessageText& text, uint16_t options);
// Shows the program text `fmt` with its "%s" replaced by the host string
// `value` (see formatHostMessage).
uint16_t messageBox(std::string_view fmt, std::string_view value, uint16_t options);
// Shows `text` in a box with the desktop-relative bounds `r`.
uint16_t messageBoxRect(const Rect& r, std::string_view text, uint16_t options);
uint16_t messageBoxRect(const Rect& r, const MessageText& text, uint16_t options);
uint16_t messageBoxRect(const Rect& r, std::string_view fmt, std::string_view value,
                        uint16_t options);

} // namespace ui
