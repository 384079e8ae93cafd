// UTF-8 decoding and the character rules of UTF-8 texts.

#include "platform/host/Unicode.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <utf8proc.h>
#include <wchar.h>

namespace host {

namespace {
bool utf8LocaleFlag = false;

bool isContinuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}
} // namespace

bool utf8Locale() {
    return utf8LocaleFlag;
}

void setUtf8Locale(bool on) {
    utf8LocaleFlag = on;
}

bool environmentLocaleIsUtf8() {
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return false;
    const char* codeset = nl_langinfo_l(CODESET, loc);
    const bool utf8 = codeset != nullptr &&
                      (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    freelocale(loc);
    return utf8;
}

bool isUtf8Prefix(const uint8_t* p, size_t n) {
    const uint8_t c0 = p[0];
    size_t need = 0; // continuation bytes after the lead byte
    uint8_t lo = 0x80, hi = 0xBF;
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        need = 1;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        need = 2;
        if (c0 == 0xE0) lo = 0xA0; // no overlong forms
        if (c0 == 0xED) hi = 0x9F; // no surrogates
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        need = 3;
        if (c0 == 0xF0) lo = 0x90; // no overlong forms
        if (c0 == 0xF4) hi = 0x8F; // nothing beyond U+10FFFF
    } else {
        return false;
    }
    if (n > need) return false;
    for (size_t k = 1; k < n; ++k) {
        if (p[k] < (k == 1 ? lo : 0x80) || p[k] > (k == 1 ? hi : 0xBF)) return false;
    }
    return true;
}

int encodeUtf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | cp >> 6);
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | cp >> 12);
        out[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | cp >> 18);
    out[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

void appendUtf8(std::string& s, char32_t cp) {
    char buf[4];
    s.append(buf, static_cast<size_t>(encodeUtf8(cp, buf)));
}

std::string escapeForTerminal(std::string_view text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    std::string out;
    out.reserve(n);
    const auto escape = [&out](uint8_t b) {
        out += '\\';
        out += static_cast<char>('0' + (b >> 6));
        out += static_cast<char>('0' + ((b >> 3) & 7));
        out += static_cast<char>('0' + (b & 7));
    };
    for (size_t i = 0; i < n;) {
        char32_t cp = 0;
        int len = decodeUtf8(p + i, n - i, cp);
        if (len == 0) {
            escape(p[i++]);
            continue;
        }
        const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
        for (int k = 0; k < len; ++k, ++i) {
            if (control)
                escape(p[i]);
            else
                out += static_cast<char>(p[i]);
        }
    }
    return out;
}

bool isValidUtf8(const uint8_t* p, size_t n) {
    // ASCII eight bytes at a time, a long run of it through asciiPrefix;
    // the bytes of other characters sequence by sequence.
    constexpr uint64_t highBits = 0x8080808080808080ull;
    size_t i = 0;
    while (i < n) {
        if (n - i >= 8) {
            uint64_t v;
            std::memcpy(&v, p + i, 8);
            if ((v & highBits) == 0) {
                i += 8 + asciiPrefix(p + i + 8, n - i - 8);
                continue;
            }
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        const int len = decodeUtf8(p + i, n - i, cp);
        if (len == 0) return false;
        i += static_cast<size_t>(len);
    }
    return true;
}

namespace {
// The C library's width of `cp` in its UTF-8 locale (C.UTF-8, whatever
// locale the program runs in), or -1 where it has none. Without that
// locale, utf8proc's table stands in.
int libcWidth(char32_t cp) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 == static_cast<locale_t>(0))
        return utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp));
    const locale_t before = uselocale(utf8);
    const int w = wcwidth(static_cast<wchar_t>(cp));
    uselocale(before);
    return w;
}

// The widths of the code points met last, since a text uses few of them
// and drawing and column counting ask for every character: a small
// direct-mapped cache in front of the C library's and utf8proc's tables
// (the programs are single-threaded).
struct WidthEntry {
    char32_t cp = 0xFFFFFFFF;
    int8_t width = 0;
    bool zeroWidth = false;
    bool shown = false;
};
WidthEntry widthCache[256];

const WidthEntry& widthEntry(char32_t cp) {
    WidthEntry& e = widthCache[(cp ^ (cp >> 8)) & 0xFF];
    if (e.cp != cp) {
        e.cp = cp;
        const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
        int w = libcWidth(cp);
        // A spacing mark adds a column; what the C library cannot show
        // (a control, an unassigned code point) and the stand-ins are one
        // column of U+FFFD.
        if (category == UTF8PROC_CATEGORY_MC || w < 0 || isStandIn(cp)) w = std::max(w, 1);
        e.width = static_cast<int8_t>(w);
        e.zeroWidth = w == 0;
        switch (category) {
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CS:
        case UTF8PROC_CATEGORY_CO:
        case UTF8PROC_CATEGORY_CN:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
            e.shown = false;
            break;
        default:
            e.shown = !isStandIn(cp);
        }
    }
    return e;
}

int measuredWidth[disputedKinds] = {};
uint32_t widthGenerationCount = 0;

int boundClass(char32_t cp) {
    return utf8proc_get_property(static_cast<utf8proc_int32_t>(cp))->boundclass;
}

bool isPrepend(char32_t cp) {
    return cp >= 0x600 && boundClass(cp) == UTF8PROC_BOUNDCLASS_PREPEND;
}
} // namespace

bool isZeroWidthSlow(char32_t cp) {
    return widthEntry(cp).zeroWidth;
}

bool isShownSlow(char32_t cp) {
    return widthEntry(cp).shown;
}

int charWidthSlow(char32_t cp) {
    return widthEntry(cp).width;
}

void setDisputedWidth(Disputed kind, int width) {
    int& w = measuredWidth[static_cast<int>(kind)];
    if (kind == Disputed::None || width == w) return;
    w = width == 1 || width == 2 ? width : 0;
    ++widthGenerationCount;
}

int disputedWidth(Disputed kind) {
    return measuredWidth[static_cast<int>(kind)];
}

uint32_t widthGeneration() {
    return widthGenerationCount;
}

Disputed disputedKind(const uint8_t* p, size_t n, int& sum) {
    sum = 0;
    int count = 0, indicators = 0;
    bool zwj = false, joined = false, skin = false, emoji = false, spacing = false;
    for (size_t at = 0; at < n;) {
        char32_t cp;
        const int len = decodeUtf8(p + at, n - at, cp);
        if (len == 0) break;
        at += static_cast<size_t>(len);
        const int w = charWidth(cp);
        sum += count == 0 ? std::max(w, 1) : w;
        if (count > 0) {
            if (zwj && boundClass(cp) == UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC) joined = true;
            if (inRange(cp, 0x1F3FB, 0x1F3FF)) skin = true;
            if (cp == 0xFE0F) emoji = true;
            if (utf8proc_category(static_cast<utf8proc_int32_t>(cp)) == UTF8PROC_CATEGORY_MC)
                spacing = true;
        }
        zwj = cp == 0x200D;
        if (inRange(cp, 0x1F1E6, 0x1F1FF)) ++indicators;
        ++count;
    }
    if (count < 2) return Disputed::None;
    if (indicators == 2 && count == 2) return Disputed::Flag;
    if (joined) return Disputed::ZwjSequence;
    if (skin) return Disputed::SkinTone;
    if (emoji) return Disputed::Emoji;
    if (spacing) return Disputed::SpacingMark;
    return Disputed::None;
}

bool isLetterOrDigit(char32_t cp) {
    if (cp < 0x80)
        return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
        return true;
    default:
        return false;
    }
}

char32_t foldCase(char32_t cp) {
    if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
    // Through the capital first, so that the forms of one letter that have
    // the same capital fold together (final and medial sigma, long s).
    const auto upper = utf8proc_toupper(static_cast<utf8proc_int32_t>(cp));
    return static_cast<char32_t>(utf8proc_tolower(upper));
}

Utf8Char clusterFrom(const uint8_t* p, size_t n, Utf8Char c, size_t used) {
    // Controls and stand-ins take nothing after them (CR not even an LF);
    // nothing joins a character from an ASCII byte on.
    char32_t prev = c.base;
    const bool alone = prev < 0x20 || inRange(prev, 0x7F, 0x9F) || isStandIn(prev);
    utf8proc_int32_t state = 0;
    size_t codePoints = 1;
    while (!alone && used < n && p[used] >= 0x80) {
        char32_t next;
        const int len = decodeUtf8(p + used, n - used, next);
        if (len == 0 || isStandIn(next) ||
            utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(prev),
                                             static_cast<utf8proc_int32_t>(next), &state))
            break;
        used += static_cast<size_t>(len);
        prev = next;
        ++codePoints;
    }
    c.bytes = static_cast<uint16_t>(used);
    if (codePoints == 1) {
        c.width = charWidth(c.base) == 2 ? 2 : 1;
        return c;
    }
    int sum;
    const Disputed kind = disputedKind(p, used, sum);
    const int measured = disputedWidth(kind);
    c.width = static_cast<uint16_t>(measured != 0 ? measured : sum);
    return c;
}

bool beginsCharacter(const uint8_t* p, size_t n, size_t at) {
    if (at == 0 || at >= n || p[at] < 0x80) return true;
    if (isContinuation(p[at])) return false;
    char32_t cp;
    if (decodeUtf8(p + at, n - at, cp) == 0) return true;
    // Only a prepended mark joins what follows it; an Other or a Control
    // code point joins nothing before it.
    const int k = boundClass(cp);
    if (k != UTF8PROC_BOUNDCLASS_OTHER && k != UTF8PROC_BOUNDCLASS_CONTROL && !isStandIn(cp))
        return false;
    for (size_t len = 2; len <= 4 && len <= at; ++len) {
        char32_t before;
        if (decodeUtf8(p + at - len, len, before) == static_cast<int>(len))
            return !isPrepend(before);
    }
    return true;
}

size_t prevUtf8CharLength(const uint8_t* p, size_t n) {
    // Look back for a byte where a character must begin: an ASCII byte, a
    // lead byte that starts no valid sequence (an invalid byte), a stray
    // continuation byte that no valid sequence covers, or the start of a
    // code point that joins nothing before it (beginsCharacter). From there
    // the characters are read forwards up to the end. The search has no
    // limit: a character with many marks must come out the same length
    // both ways.
    size_t sync = 0;
    for (size_t q = n; q-- > 0;) {
        const uint8_t b = p[q];
        if (b < 0x80) {
            sync = q;
            break;
        }
        if (!isContinuation(b)) {
            char32_t cp;
            const int len = decodeUtf8(p + q, n - q, cp);
            if (len == 0 || beginsCharacter(p, n, q)) {
                sync = q;
                break;
            }
            continue;
        }
        bool covered = false;
        for (size_t k = 1; k <= 3 && k <= q; ++k) {
            char32_t cp;
            const int len = decodeUtf8(p + q - k, n - (q - k), cp);
            if (len > static_cast<int>(k)) {
                covered = true;
                break;
            }
        }
        if (!covered) {
            sync = q;
            break;
        }
    }
    size_t at = sync, last = n - sync;
    while (at < n) {
        const Utf8Char c = nextUtf8Char(p + at, n - at);
        last = c.bytes;
        at += c.bytes;
    }
    return last;
}

} // namespace host
