/*
 * Places a command line in the BIOS keyboard buffer as if typed, and passes waiting keys on to the
 * terminal if the command can be found.
 */
#include "app/StuffKeyboard.h"

#include "platform/host/Shell.h"

#include <cstdlib>

namespace app {

StuffResult stuffKeyboard(std::string_view text, host::BiosDataArea& area) {
    using Area = host::BiosDataArea;
    const size_t n = text.size();
    // A start of 0x1E with 14 characters puts the tail at 30 + 28 + 2 = 60, which fits in a byte.
    const unsigned start = area.word(Area::bufferStartOffset);
    // The tail ends up behind the carriage return: start + 2n + 2.
    if (n > maxStuffedLength || start > 0xFF || start + 2 * n + 2 > 0xFF)
        return StuffResult::refused;
    const auto s = static_cast<uint8_t>(start);
    // Equal head and tail mean an empty buffer. The tail moves only after the slots are filled, so
    // it never covers unwritten ones.
    area.setByte(Area::bufferHeadOffset, s);
    area.setByte(Area::bufferTailOffset, s);
    if (n == 0) return StuffResult::empty;
    for (size_t i = 0; i < n; ++i)
        area.setByte(static_cast<uint16_t>(s + 2 * i), static_cast<uint8_t>(text[i]));
    area.setByte(static_cast<uint16_t>(s + 2 * n), 13);
    area.setByte(Area::bufferTailOffset, static_cast<uint8_t>(s + 2 * n + 2));
    return StuffResult::stuffed;
}

bool handKeysToShell(std::string_view command, int fd) {
    if (!host::isProgramOnPath(command, std::getenv("PATH"))) return false;
    return host::handKeysToTerminal(fd);
}

} // namespace app
