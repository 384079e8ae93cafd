#include "platform/term/PcKeys.h"

#include "platform/host/Cp437.h"
#include "platform/ui/Keys.h"

namespace term {

namespace {

// Scan codes of the keys for ASCII 32-126 on the US keyboard.
constexpr uint8_t asciiScanCodes[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35, // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C, // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,       // xyz{|}~
};

struct Codes {
    uint16_t plain, shift, ctrl, alt;
};

// Indexed by PcKey.
constexpr Codes keyCodes[] = {
    {0x4800, 0x4800, 0x8D00, 0x9800}, // Up
    {0x5000, 0x5000, 0x9100, 0xA000}, // Down
    {0x4B00, 0x4B00, 0x7300, 0x9B00}, // Left
    {0x4D00, 0x4D00, 0x7400, 0x9D00}, // Right
    {0x4700, 0x4700, 0x7700, 0x9700}, // Home
    {0x4F00, 0x4F00, 0x7500, 0x9F00}, // End
    {0x4900, 0x4900, 0x8400, 0x9900}, // PgUp
    {0x5100, 0x5100, 0x7600, 0xA100}, // PgDn
    {0x5200, 0x0500, 0x0400, 0xA200}, // Ins
    {0x5300, 0x0700, 0x0600, 0xA300}, // Del
    {0x4C00, 0x4C00, 0x8F00, 0x4C00}, // Center
    {0x3B00, 0x5400, 0x5E00, 0x6800}, // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900}, // F2
    {0x3D00, 0x5600, 0x6000, 0x6A00}, // F3
    {0x3E00, 0x5700, 0x6100, 0x6B00}, // F4
    {0x3F00, 0x5800, 0x6200, 0x6C00}, // F5
    {0x4000, 0x5900, 0x6300, 0x6D00}, // F6
    {0x4100, 0x5A00, 0x6400, 0x6E00}, // F7
    {0x4200, 0x5B00, 0x6500, 0x6F00}, // F8
    {0x4300, 0x5C00, 0x6600, 0x7000}, // F9
    {0x4400, 0x5D00, 0x6700, 0x7100}, // F10
    {0x8500, 0x8700, 0x8900, 0x8B00}, // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00}, // F12
    {0x0F09, 0x0F00, 0x9400, 0xA500}, // Tab
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}, // Enter
    {0x0E08, 0x0E08, 0x0E7F, 0x0800}, // Backspace
    {0x011B, 0x011B, 0x011B, 0x011B}, // Esc
    {0x3920, 0x3920, 0x3920, 0x0200}, // Space
};

uint8_t normalized(uint8_t mods) {
    if (mods & ui::kbShift) mods |= ui::kbShift;
    return mods & (ui::kbShift | ui::kbCtrlShift | ui::kbAltShift);
}

} // namespace

ui::Event pcKeyEvent(PcKey key, uint8_t mods) {
    mods = normalized(mods);
    const Codes& c = keyCodes[static_cast<int>(key)];
    uint16_t code = c.plain;
    if (mods & ui::kbAltShift)
        code = c.alt;
    else if (mods & ui::kbCtrlShift)
        code = c.ctrl;
    else if (mods & ui::kbShift)
        code = c.shift;
    return ui::Event::key(code, mods);
}

uint8_t scanCodeOf(uint8_t ch) {
    return ch >= 32 && ch < 127 ? asciiScanCodes[ch - 32] : 0;
}

ui::Event pcCharEvent(uint8_t ch, uint8_t mods) {
    ui::Event ev = pcByteEvent(ch, mods);
    // A character typed without Ctrl or Alt stands for its glyph.
    if (ch >= 0x20 && ch != 0x7F && !(ev.modifiers & (ui::kbCtrlShift | ui::kbAltShift)))
        ev.keyDown.text = host::cp437ToUnicode(ch);
    return ev;
}

bool unicodeCharEvent(char32_t cp, uint8_t mods, ui::Event& ev) {
    if (cp < 0x80) {
        ev = pcCharEvent(static_cast<uint8_t>(cp), mods);
        return true;
    }
    const int byte = host::unicodeToCp437(cp);
    if (byte >= 0x80) {
        ev = pcCharEvent(static_cast<uint8_t>(byte), mods);
        if (ev.keyDown.text != 0) ev.keyDown.text = cp;
        return true;
    }
    // Without a byte of its own a character has no key code to combine
    // with Ctrl or Alt; the C1 controls are no characters.
    if (cp < 0xA0 || (normalized(mods) & (ui::kbCtrlShift | ui::kbAltShift))) return false;
    ev = ui::Event::key(ui::kbUnicodeChar, normalized(mods));
    ev.keyDown.text = cp;
    return true;
}

ui::Event pcByteEvent(uint8_t ch, uint8_t mods) {
    mods = normalized(mods);
    const bool alt = (mods & ui::kbAltShift) != 0;
    const bool ctrl = (mods & ui::kbCtrlShift) != 0;
    switch (ch) {
    case 0x08:
    case 0x7F:
        return pcKeyEvent(PcKey::Backspace, mods);
    case 0x09:
        return pcKeyEvent(PcKey::Tab, mods);
    case 0x0D:
        return pcKeyEvent(PcKey::Enter, mods);
    case 0x1B:
        return pcKeyEvent(PcKey::Esc, mods);
    case ' ':
        return ctrl && !alt ? ui::Event::key(0x0300, mods) : pcKeyEvent(PcKey::Space, mods);
    default:
        break;
    }
    if (ch < 0x20) {
        // Control characters: Ctrl and the key that types them.
        mods |= ui::kbCtrlShift;
        uint8_t key = ch == 0 ? '2' : static_cast<uint8_t>(ch + 0x40);
        if (alt) return ui::Event::key(static_cast<uint16_t>(scanCodeOf(key) << 8), mods);
        if (ch == 0) return ui::Event::key(0x0300, mods);
        return ui::Event::key(static_cast<uint16_t>(scanCodeOf(key) << 8 | ch), mods);
    }
    if (ch >= 0x80) return ui::Event::key(ch, mods);
    const uint8_t scan = scanCodeOf(ch);
    if (alt) {
        // The keys of the digit row have codes of their own with Alt
        // (Alt-1 0x7800 .. Alt-0 0x8100, Alt-minus 0x8200, Alt-equals
        // 0x8300), shifted or not; other keys give their scan code.
        if (scan >= 0x02 && scan <= 0x0D)
            return ui::Event::key(static_cast<uint16_t>((scan + 0x76) << 8), mods);
        return ui::Event::key(static_cast<uint16_t>(scan << 8), mods);
    }
    if (ctrl) {
        // A Ctrl combination that a terminal reported as such (modified
        // key reports): the control character where the PC has one.
        uint8_t upper = ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch;
        if (upper >= '@' && upper <= '_')
            return pcByteEvent(static_cast<uint8_t>(upper - 0x40), mods);
        if (ch == '2') return ui::Event::key(0x0300, mods);
        if (ch == '6') return ui::Event::key(0x071E, mods);
        if (ch == '-') return ui::Event::key(0x0C1F, mods);
    }
    return ui::Event::key(static_cast<uint16_t>(scan << 8 | ch), mods);
}

uint8_t xtermModifiers(int param) {
    if (param < 2) return 0;
    int bits = param - 1;
    uint8_t mods = 0;
    if (bits & 1) mods |= ui::kbShift;
    if (bits & 2) mods |= ui::kbAltShift;
    if (bits & 4) mods |= ui::kbCtrlShift;
    if (bits & 8) mods |= ui::kbAltShift;
    return mods;
}

} // namespace term
