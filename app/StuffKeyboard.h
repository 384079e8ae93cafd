#pragma once
// Leaves a command line in the keyboard buffer of the BIOS data area, so
// that whoever reads the keyboard next (the command interpreter) takes it
// as typed. The keys are handed to the terminal when the program ends.

#include "platform/host/BiosDataArea.h"

#include <cstdint>
#include <string_view>

namespace app {

enum class StuffResult : uint8_t {
    stuffed, // the text and a carriage return are in the buffer
    empty,   // the text was empty: the buffer was only emptied
    refused, // the text does not fit: nothing was written
};

// The longest text that fits: sixteen slots, one kept free, one for the
// carriage return.
inline constexpr size_t maxStuffedLength = 14;

// Empties the keyboard buffer of `area` (head and tail := the buffer start)
// and puts the characters of `text` followed by a carriage return into its
// slots, leaving the scan-code bytes as they are. Only single bytes are
// written, so a text whose slots or tail would lie beyond offset 0xFF, or a
// buffer start above 0xFF, or a text longer than maxStuffedLength, is
// refused before anything is written.
StuffResult stuffKeyboard(std::string_view text, host::BiosDataArea& area = host::biosData());

// Hands the keys waiting in the program's keyboard buffer to the terminal
// `fd` as typed input, but only when the shell would find the program
// `command` on $PATH: typing a command it cannot find would show an error
// after every quit. True when the keys were handed over.
bool handKeysToShell(std::string_view command, int fd);

} // namespace app
