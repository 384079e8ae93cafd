#pragma once
// The emulated BIOS data area: 256 bytes standing for segment 0x0040, of
// which the program uses the keyboard flags and the keyboard ring buffer.
// Offsets are within the segment; words are little-endian, as on the PC.

#include <cstdint>
#include <string>

namespace host {

class BiosDataArea {
public:
    static constexpr uint16_t areaSize = 256;
    static constexpr uint16_t keyboardFlagsOffset = 0x17; // byte: kb* modifier bits
    static constexpr uint16_t bufferHeadOffset = 0x1A;    // word: next key to read
    static constexpr uint16_t bufferTailOffset = 0x1C;    // word: next free slot
    static constexpr uint16_t bufferStartOffset = 0x80;   // word: first slot
    static constexpr uint16_t bufferEndOffset = 0x82;     // word: one past the last slot
    static constexpr uint16_t emptyBufferStart = 0x001E;
    static constexpr uint16_t emptyBufferEnd = 0x003E;
    // The modifier bits of the keyboard flags byte that events set.
    static constexpr uint8_t modifierMask = 0x0F;

    // An area as `reset` leaves it.
    BiosDataArea();

    // Clears every byte, then sets up an empty keyboard buffer: head and
    // tail 0x001E, start 0x001E, end 0x003E.
    void reset();

    // The byte at `offset`; offsets outside the area read as 0.
    uint8_t byte(uint16_t offset) const;

    // Stores `value` at `offset`; offsets outside the area are ignored.
    void setByte(uint16_t offset, uint8_t value);

    // The little-endian word at `offset` and `offset` + 1.
    uint16_t word(uint16_t offset) const;

    // Stores `value` as a little-endian word at `offset` and `offset` + 1.
    void setWord(uint16_t offset, uint16_t value);

    // The keyboard flags byte.
    uint8_t keyboardFlags() const { return byte(keyboardFlagsOffset); }

    // Sets bits 0-3 of the keyboard flags (Shift, Ctrl, Alt) to those of
    // `modifiers` and keeps bits 4-7.
    void setKeyboardFlags(uint8_t modifiers);

    // The character bytes of the keys waiting in the keyboard buffer, from
    // head to tail, wrapping from the end word back to the start word. An
    // inconsistent set of words yields at most one pass over the buffer.
    std::string pendingKeys() const;

private:
    uint8_t bytes_[areaSize];
};

// The program's BIOS data area.
BiosDataArea& biosData();

// Hands the keys waiting in the program's keyboard buffer to the input
// queue of the terminal `fd` (TIOCSTI), so that the shell reads them as
// typed. Keys without a character byte (0) are left out. Returns false, and
// does nothing more, when the host refuses (no terminal, or a kernel that
// no longer allows the request).
bool handKeysToTerminal(int fd);

} // namespace host
