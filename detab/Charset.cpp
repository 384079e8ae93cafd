/*
 * Maps a locale's codeset name to one of four charsets and then upper-cases, converts, cuts or
 * escapes text by the rules of that charset. The caller obtains the charset once and passes it to
 * the text functions, which keep no state between calls and look at nothing but their arguments.
 * Code page 437 text is converted through Unicode code points, which are then encoded as UTF-8,
 * Latin-1 or an ASCII spelling. Escaping relies on the strict UTF-8 decoder here, while
 * upper-casing and cutting only look at byte patterns, so malformed text passes through those two
 * without an error.
 */
#include "Charset.h"

#include <cstdint>
#include <langinfo.h>

namespace {

// Unicode code points of code page 437 bytes 0x80 to 0xFF.
constexpr char16_t cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The seven accented lower-case letters that the upper-case rule knows, as
// Latin-1 code points with their capitals. UTF-8 writes all of them as 0xC3
// followed by the code point minus 0x40.
struct LetterPair {
    uint8_t lower;
    uint8_t upper;
};
constexpr LetterPair latin1Letters[] = {{0xE4, 0xC4}, {0xF6, 0xD6}, {0xFC, 0xDC}, {0xE9, 0xC9},
                                        {0xF1, 0xD1}, {0xE5, 0xC5}, {0xE7, 0xC7}};
// The same seven letters in the same order as above, as code page 437 bytes: 0x84 is ä and 0x8E is
// Ä.
constexpr LetterPair cp437Letters[] = {{0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}, {0x82, 0x90},
                                       {0xA4, 0xA5}, {0x86, 0x8F}, {0x87, 0x80}};

// A byte that is not in the lower-case column comes back unchanged, so capitals and unrelated
// symbols pass through.
uint8_t upperFromTable(uint8_t byte, const LetterPair (&table)[7]) {
    for (const LetterPair& pair : table)
        if (pair.lower == byte) return pair.upper;
    return byte;
}

// Writes at most three bytes, so the code point must lie below 0x10000; the char16_t entries of
// cp437High guarantee that. Example: byte 0xBA maps to U+2551, which becomes 0xE2 0x95 0x91.
void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// ASCII spelling of the letters a German text needs; anything else becomes "?".
const char* asciiFallback(char16_t codePoint) {
    switch (codePoint) {
    case 0x00C4:
        return "Ae";
    case 0x00D6:
        return "Oe";
    case 0x00DC:
        return "Ue";
    case 0x00E4:
        return "ae";
    case 0x00F6:
        return "oe";
    case 0x00FC:
        return "ue";
    case 0x00DF:
        return "ss";
    // The no-break space, code page 437 byte 0xFF.
    case 0x00A0:
        return " ";
    default:
        return "?";
    }
}

// Compares a codeset name case-insensitively, ignoring "-" and "_".
bool sameCodeset(std::string_view a, std::string_view b) {
    // Returns the next significant character in upper case and moves the index past it, or -1 once
    // only separators are left. Trailing separators therefore do not count, and "utf8" equals
    // "UTF-8".
    auto next = [](std::string_view s, size_t& i) -> int {
        while (i < s.size() && (s[i] == '-' || s[i] == '_'))
            ++i;
        if (i == s.size()) return -1;
        char c = s[i++];
        return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    };
    size_t i = 0, j = 0;
    for (;;) {
        int ca = next(a, i), cb = next(b, j);
        if (ca != cb) return false;
        // Both are equal here, so a negative value means that both names ended together.
        if (ca < 0) return true;
    }
}

} // namespace

Charset charsetFromCodeset(std::string_view codeset) {
    if (sameCodeset(codeset, "UTF-8")) return Charset::Utf8;
    // These encodings share one Charset because the letters in latin1Letters have the same byte
    // values in all of them.
    for (std::string_view latin : {"ISO-8859-1", "ISO8859-1", "ISO-8859-15", "ISO8859-15", "CP1252",
                                   "WINDOWS-1252", "LATIN1"})
        if (sameCodeset(codeset, latin)) return Charset::Latin1;
    for (std::string_view pc : {"CP437", "IBM437", "437"})
        if (sameCodeset(codeset, pc)) return Charset::Cp437;
    // Unknown and empty names end here, so an unrecognised locale gets 7-bit output.
    return Charset::Ascii;
}

Charset localeCharset() {
    const char* codeset = nl_langinfo(CODESET);
    return charsetFromCodeset(codeset ? codeset : "");
}

// Works in place on a copy: each replacement has as many bytes as the original, so the length
// never changes.
std::string upperCase(std::string_view text, Charset charset) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        uint8_t byte = static_cast<uint8_t>(out[i]);
        if (byte >= 'a' && byte <= 'z') {
            out[i] = static_cast<char>(byte - 'a' + 'A');
            continue;
        }
        switch (charset) {
        case Charset::Utf8:
            // The second byte must exist and be a continuation byte; otherwise a stray 0xC3 would
            // cause the character after it to be altered.
            if (byte == 0xC3 && i + 1 < out.size() &&
                (static_cast<uint8_t>(out[i + 1]) & 0xC0) == 0x80) {
                uint8_t second = static_cast<uint8_t>(out[i + 1]);
                // Adding 0x40 turns the continuation byte into the Latin-1 code point. For ä, 0xC3
                // 0xA4: 0xA4 + 0x40 = 0xE4, the table gives 0xC4, and 0xC4 - 0x40 = 0x84, which
                // makes 0xC3 0x84, Ä.
                uint8_t upper = upperFromTable(static_cast<uint8_t>(second + 0x40), latin1Letters);
                out[i + 1] = static_cast<char>(upper - 0x40);
                // Steps over the continuation byte, which has been dealt with.
                ++i;
            }
            break;
        case Charset::Latin1:
            out[i] = static_cast<char>(upperFromTable(byte, latin1Letters));
            break;
        case Charset::Cp437:
            out[i] = static_cast<char>(upperFromTable(byte, cp437Letters));
            break;
        case Charset::Ascii:
            break;
        }
    }
    return out;
}

std::string fromCp437(std::string_view cp437Text, Charset charset) {
    if (charset == Charset::Cp437) return std::string(cp437Text);
    std::string out;
    // Only a first guess: UTF-8 needs two or three bytes for a high byte and the ASCII spelling up
    // to two, so the result can outgrow it.
    out.reserve(cp437Text.size() + 8);
    for (char c : cp437Text) {
        uint8_t byte = static_cast<uint8_t>(c);
        if (byte < 0x80) {
            out += c;
            continue;
        }
        char16_t codePoint = cp437High[byte - 0x80];
        switch (charset) {
        case Charset::Utf8:
            appendUtf8(out, codePoint);
            break;
        case Charset::Latin1:
            // Latin-1 bytes equal the first 256 code points; box-drawing characters lie above them
            // and become "?".
            out += codePoint < 0x100 ? static_cast<char>(codePoint) : '?';
            break;
        // Only Ascii gets here, since Cp437 returned at the top.
        default:
            out += asciiFallback(codePoint);
            break;
        }
    }
    return out;
}

// The result is a view into text, so it is valid only as long as the caller's bytes are. With
// "Grü" (four bytes) and maxBytes 3, text[3] is a continuation byte, so end moves back to the lead
// byte at 2 and "Gr" remains.
std::string_view cutAtCharacter(std::string_view text, size_t maxBytes, Charset charset) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    if (charset == Charset::Utf8) {
        // Step back over continuation bytes to the lead byte of the character
        // that would be split, and drop that character as a whole.
        while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
            --end;
    }
    return text.substr(0, end);
}

// codePoint is written only on success; after a return of 0 it keeps the caller's value.
size_t utf8SequenceAt(std::string_view text, char32_t& codePoint) {
    if (text.empty()) return 0;
    uint8_t lead = static_cast<uint8_t>(text[0]);
    size_t length;
    char32_t value;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0; // a continuation byte, an overlong lead or beyond U+10FFFF
    }
    // A sequence cut off by the end of the text counts as invalid.
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        uint8_t byte = static_cast<uint8_t>(text[i]);
        if ((byte & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values beyond U+10FFFF are not
    // characters.
    constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The lead byte alone cannot rule these out: 0xE0 0x80 0xAF decodes to 0x2F, below the
    // three-byte minimum 0x800, and 0xF4 0x90 0x80 0x80 to 0x110000.
    if (value < smallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    codePoint = value;
    return length;
}

std::string escapedName(std::string_view name, Charset charset) {
    std::string out;
    out.reserve(name.size());
    // Writes three octal digits for each byte, leading zeros included, so a digit that follows in
    // the name cannot be read as part of the escape. Esc, 0x1B, becomes \033.
    auto escape = [&out](std::string_view bytes) {
        for (char c : bytes) {
            uint8_t byte = static_cast<uint8_t>(c);
            out += '\\';
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
        }
    };
    size_t i = 0;
    while (i < name.size()) {
        uint8_t byte = static_cast<uint8_t>(name[i]);
        size_t length = 1;
        bool safe;
        if (byte < 0x20 || byte == 0x7F) {
            safe = false;
        } else if (byte < 0x80) {
            safe = true;
        } else {
            switch (charset) {
            case Charset::Utf8: {
                char32_t codePoint = 0;
                size_t sequence = utf8SequenceAt(name.substr(i), codePoint);
                // C1 controls are valid UTF-8 but still get escaped, as a whole sequence: 0xC2
                // 0x9B becomes \302\233.
                safe = sequence > 0 && !(codePoint >= 0x80 && codePoint <= 0x9F);
                // After an invalid sequence only one byte is consumed, so decoding resumes at the
                // very next byte and a valid character there is kept.
                length = sequence > 0 ? sequence : 1;
                break;
            }
            case Charset::Latin1:
                // 0x80 to 0x9F are the C1 controls in ISO 8859.
                safe = byte >= 0xA0;
                break;
            case Charset::Cp437:
                safe = true; // the PC code page has a glyph for every byte from 0x80 on
                break;
            default:
                safe = false; // only 7-bit text is a character here
                break;
            }
        }
        if (safe)
            out.append(name.substr(i, length));
        else
            escape(name.substr(i, length));
        i += length;
    }
    return out;
}
