#pragma once
// The editor's key maps. A key map is a 16-bit entry count followed by that
// many pairs of 16-bit words: a key code and a command word. A command word
// whose high byte is 0xFF is a prefix whose low byte is the next prefix
// state.

#include <cstdint>

namespace engine {

// Prefix states: which map the next key is looked up in.
enum : int16_t { prefixNone = 0, prefixCtrlQ = 1, prefixCtrlK = 2 };

// Ctrl-letters, cursor keys and the platform's Ins/Del replacement codes.
extern const uint16_t baseKeyMap[1 + 2 * 37];
// The second key after Ctrl-Q.
extern const uint16_t ctrlQKeyMap[1 + 2 * 8];
// The second key after Ctrl-K.
extern const uint16_t ctrlKKeyMap[1 + 2 * 5];
// The three maps indexed by prefix state.
extern const uint16_t* const mapsByKeyState[3];

// The command word of the first entry of `map` that matches `keyCode`, or 0
// when none does. An entry matches when the character codes (low bytes) are
// equal and the entry's scan code is 0 or equal to the key's.
uint16_t scanKeyMap(const uint16_t* map, uint16_t keyCode);

} // namespace engine
