/*
 * Stores the emulated area in one byte array, and every access after the reset goes through the
 * bounds-checked byte functions, words included. The keyboard ring's four words sit in that same
 * array, so writing their offsets changes what pendingKeys walks. handKeysToTerminal passes the
 * result of that walk to a terminal.
 */
#include "platform/host/BiosDataArea.h"

#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

namespace host {

BiosDataArea::BiosDataArea() {
    reset();
}

void BiosDataArea::reset() {
    std::memset(bytes_, 0, sizeof bytes_);
    setWord(bufferHeadOffset, emptyBufferStart);
    setWord(bufferTailOffset, emptyBufferStart);
    setWord(bufferStartOffset, emptyBufferStart);
    setWord(bufferEndOffset, emptyBufferEnd);
}

uint8_t BiosDataArea::byte(uint16_t offset) const {
    return offset < areaSize ? bytes_[offset] : 0;
}

void BiosDataArea::setByte(uint16_t offset, uint8_t value) {
    if (offset < areaSize) bytes_[offset] = value;
}

uint16_t BiosDataArea::word(uint16_t offset) const {
    // At offset 255 the high byte lies outside the area and reads as 0.
    return static_cast<uint16_t>(byte(offset) | byte(offset + 1) << 8);
}

void BiosDataArea::setWord(uint16_t offset, uint16_t value) {
    setByte(offset, static_cast<uint8_t>(value & 0xFF));
    setByte(offset + 1, static_cast<uint8_t>(value >> 8));
}

void BiosDataArea::setKeyboardFlags(uint8_t modifiers) {
    uint8_t flags = keyboardFlags();
    setByte(keyboardFlagsOffset,
            static_cast<uint8_t>((flags & ~modifierMask) | (modifiers & modifierMask)));
}

std::string BiosDataArea::pendingKeys() const {
    uint16_t start = word(bufferStartOffset);
    uint16_t end = word(bufferEndOffset);
    uint16_t head = word(bufferHeadOffset);
    uint16_t tail = word(bufferTailOffset);
    std::string keys;
    if (start >= end || end > areaSize) return keys;
    // One slot is two bytes; the bound keeps a tail that the head never
    // meets from going round for ever.
    int slots = (end - start) / 2;
    // With the reset bounds, head 0x003C and tail 0x0020 give two keys: 0x003C is read, 0x003E
    // wraps to 0x001E, and after that slot head meets tail.
    for (int i = 0; i < slots && head != tail; ++i) {
        keys.push_back(static_cast<char>(byte(head)));
        head = static_cast<uint16_t>(head + 2);
        if (head >= end) head = start;
    }
    return keys;
}

BiosDataArea& biosData() {
    static BiosDataArea area;
    return area;
}

bool handKeysToTerminal(int fd) {
    for (char c : biosData().pendingKeys()) {
        if (c == '\0') continue;
        int result;
        do
            result = ::ioctl(fd, TIOCSTI, &c);
        while (result != 0 && errno == EINTR);
        // Keys already pushed stay in the terminal's queue, and the ring's head is not advanced.
        if (result != 0) return false;
    }
    return true;
}

} // namespace host
