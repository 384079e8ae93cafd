/*
 * Builds the clipboard sequence around base64 text, whose alphabet has no control bytes, so
 * nothing in the copied text can end the sequence early.
 */
#include "platform/term/Osc52.h"

#include <cstdint>
#include <cstring>

namespace term {

bool osc52Wanted(const char* setting, bool terminalTakesIt) {
    if (setting != nullptr && std::strcmp(setting, "osc52") == 0) return true;
    if (setting != nullptr && std::strcmp(setting, "off") == 0) return false;
    // An unset variable ends here too, as does "OSC52", since the comparisons are case-sensitive.
    return terminalTakesIt;
}

std::string base64(std::string_view bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Without the casts a byte from 0x80 up would sign-extend where char is signed, and v >>
        // 18 could index past the 64 digits.
        const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 |
                           static_cast<uint8_t>(bytes[i + 1]) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    const size_t rest = bytes.size() - i;
    // One byte left gives two digits and "==", two give three and "=": "M" (0x4D) becomes digits
    // 19 and 16, "TQ==".
    if (rest > 0) {
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += rest == 2 ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string osc52Sequence(std::string_view text) {
    // BEL ends it rather than ST: older xterms and some multiplexers know
    // only that form, and every terminal that takes OSC 52 knows it.
    return "\033]52;c;" + base64(text) + "\a";
}

} // namespace term
