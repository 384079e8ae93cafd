/*
 * Finds an Alt code's letter by searching letterScanCodes, so 0x1E00 gives 'A'.
 */
#include "Keys.h"

namespace ui {

char altCodeLetter(uint16_t keyCode) {
    if ((keyCode & 0xFF) != 0) return 0;
    uint8_t scan = keyCode >> 8;
    for (int i = 0; i < 26; ++i)
        if (letterScanCodes[i] == scan) return static_cast<char>('A' + i);
    return 0;
}

} // namespace ui
