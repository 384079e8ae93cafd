#pragma once
// Handing copied text to the terminal's clipboard with OSC 52: the
// terminal (or a multiplexer, or an ssh session's local terminal) sets its
// system clipboard from the sequence. The program only ever sets the
// clipboard; it never asks the terminal for its contents.

#include <string>
#include <string_view>

namespace term {

// Whether Copy and Cut are to set the terminal's clipboard: TOLMEK_CLIPBOARD's
// value `setting` (nullptr when unset) "osc52" always, "off" never, anything
// else as the terminal's entry says (`terminalTakesIt`: terminfo's Ms).
bool osc52Wanted(const char* setting, bool terminalTakesIt);

// The standard base64 encoding of `bytes` (with '=' padding).
std::string base64(std::string_view bytes);

// The sequence that sets the terminal's clipboard selection to the UTF-8
// text `text`: ESC ] 52 ; c ; BASE64 BEL.
std::string osc52Sequence(std::string_view text);

} // namespace term
