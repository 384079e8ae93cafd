/*
 * Holds the colour tables and hands them out as views of static data. A window or dialog palette
 * yields an index into the application palette, whose entry is the attribute: entry 1 of the blue
 * window is 8, and position 7 there holds 0x17.
 */
#include "Palette.h"

namespace ui {

namespace {

// Attributes: background in the high nibble, foreground in the low one.
constexpr char appPalette[] = {
    // 1 desktop
    '\x13',
    // 2-7 menus and status line
    '\x30', '\x38', '\x34', '\x20', '\x28', '\x24',
    // 8-15 blue window
    '\x17', '\x1F', '\x1A', '\x31', '\x31', '\x1F', '\x71', '\x00',
    // 16-23 cyan window
    '\x37', '\x3F', '\x3A', '\x13', '\x13', '\x3E', '\x21', '\x00',
    // 24-31 grey window
    '\x70', '\x7F', '\x7A', '\x13', '\x13', '\x70', '\x7F', '\x00',
    // 32-63 dialog
    '\x70', '\x7F', '\x7A', '\x13', '\x13', '\x70', '\x70', '\x7F', '\x7E', '\x20', '\x2B', '\x2F',
    '\x78', '\x2E', '\x70', '\x30', '\x3F', '\x3E', '\x1F', '\x2F', '\x1A', '\x20', '\x72', '\x31',
    '\x31', '\x30', '\x2F', '\x3E', '\x31', '\x13', '\x38', '\x00'};

constexpr char bluePal[] = {8, 9, 10, 11, 12, 13, 14, 15};
constexpr char cyanPal[] = {16, 17, 18, 19, 20, 21, 22, 23};
constexpr char grayPal[] = {24, 25, 26, 27, 28, 29, 30, 31};
// Entry n maps to 31 + n: button normal, 10, gives 41, which is attribute 0x20.
constexpr char dialogPal[] = {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                              48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

} // namespace

// The length comes from sizeof because the table contains zero bytes and has no terminator; a
// length found by scanning would stop early.
std::string_view applicationPalette() {
    return {appPalette, sizeof appPalette};
}
std::string_view blueWindowPalette() {
    return {bluePal, sizeof bluePal};
}
std::string_view cyanWindowPalette() {
    return {cyanPal, sizeof cyanPal};
}
std::string_view grayWindowPalette() {
    return {grayPal, sizeof grayPal};
}
std::string_view dialogPalette() {
    return {dialogPal, sizeof dialogPal};
}

} // namespace ui
