#pragma once
// Key codes as the PC keyboard BIOS delivers them: scan code in the high byte,
// character code in the low byte, plus the platform's replacement codes.

#include <cstdint>

namespace ui {

enum : uint16_t {
    kbEnter = 0x1C0D,
    kbTab = 0x0F09,
    kbShiftTab = 0x0F00,
    kbEsc = 0x011B,
    kbBack = 0x0E08,
    kbUp = 0x4800,
    kbDown = 0x5000,
    kbLeft = 0x4B00,
    kbRight = 0x4D00,
    kbHome = 0x4700,
    kbEnd = 0x4F00,
    kbPgUp = 0x4900,
    kbPgDn = 0x5100,
    kbIns = 0x5200,
    kbDel = 0x5300,
    kbCtrlLeft = 0x7300,
    kbCtrlRight = 0x7400,
    kbCtrlHome = 0x7700,
    kbCtrlEnd = 0x7500,
    kbCtrlPgUp = 0x8400,
    kbCtrlPgDn = 0x7600,
    // The platform's replacements (Ctrl wins over Shift).
    kbAltSpace = 0x0200,
    kbCtrlIns = 0x0400,
    kbShiftIns = 0x0500,
    kbCtrlDel = 0x0600,
    kbShiftDel = 0x0700,
    kbAltBack = 0x0800,
    kbF1 = 0x3B00,
    kbF2 = 0x3C00,
    kbF3 = 0x3D00,
    kbF4 = 0x3E00,
    kbF5 = 0x3F00,
    kbF6 = 0x4000,
    kbF7 = 0x4100,
    kbF8 = 0x4200,
    kbF9 = 0x4300,
    kbF10 = 0x4400,
    kbShiftF1 = 0x5400,
    kbCtrlF1 = 0x5E00,
    kbCtrlF5 = 0x6200,
    kbCtrlF9 = 0x6600,
    kbAltF1 = 0x6800,
    kbAltF3 = 0x6A00,
    kbAlt1 = 0x7800, // Alt-1 .. Alt-9 are 0x7800 .. 0x8000
    kbAlt0 = 0x8100,
    kbAltX = 0x2D00,
    kbAltF = 0x2100,
    kbAltE = 0x1200,
    kbNoKey = 0x0000,
    // A typed character that has no code page 437 byte: the character is in
    // KeyDownEvent::text. Views that take only bytes pass it over.
    kbUnicodeChar = 0xFE00,
};

// The scan codes of the letter keys A..Z, for building Ctrl-letter and
// Alt-letter codes.
inline constexpr uint8_t letterScanCodes[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Alt with a letter: character 0, the letter's scan code.
constexpr uint16_t altLetterCode(char letter) {
    char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
    return (up >= 'A' && up <= 'Z') ? static_cast<uint16_t>(letterScanCodes[up - 'A'] << 8) : 0;
}

// The letter of an Alt-letter code, or 0.
char altCodeLetter(uint16_t keyCode);

} // namespace ui
