#include "platform/host/WidthAgreement.h"

#include "platform/host/Cp437.h"
#include "platform/host/Unicode.h"

#include <utf8proc.h>

namespace host {

namespace {

bool within(char32_t cp, char32_t from, char32_t to) {
    return cp - from <= to - from;
}

} // namespace

bool widthIsAgreed(char32_t cp) {
    if (cp < 0x80) return cp >= 0x20 && cp < 0x7F;
    // Latin: Latin-1 letters and signs (not the soft hyphen, which tables
    // give 0 or 1 columns), Extended-A and -B, IPA, the precomposed letters
    // of Latin Extended Additional.
    if (within(cp, 0xA0, 0x24F)) return cp != 0xAD;
    if (within(cp, 0x250, 0x2AF) || within(cp, 0x1E00, 0x1EFF)) return true;
    // Greek letters with and without tonos (the gaps are unassigned).
    if (within(cp, 0x386, 0x3CE)) return cp != 0x38B && cp != 0x38D && cp != 0x3A2;
    // Cyrillic, without its combining marks U+0483-U+0489.
    if (within(cp, 0x400, 0x481) || within(cp, 0x48A, 0x4FF)) return true;
    // Hebrew letters, the basic Arabic letters.
    if (within(cp, 0x5D0, 0x5EA) || within(cp, 0x621, 0x63A) || within(cp, 0x641, 0x64A))
        return true;
    // Dashes, quotation marks, bullets, ellipsis; the older currency signs.
    if (within(cp, 0x2010, 0x2027) || within(cp, 0x2030, 0x205E) || within(cp, 0x20A0, 0x20B5))
        return true;
    // CJK: punctuation (not the combining tone marks U+302A-U+302F), kana
    // (not the combining sound marks U+3099-U+309A), the ideographs of
    // Unicode 1.1 and of Extension A, Hangul syllables, full-width forms.
    if (within(cp, 0x3000, 0x3029) || within(cp, 0x3030, 0x303E) || within(cp, 0x3041, 0x3094) ||
        within(cp, 0x309B, 0x309E) || within(cp, 0x30A1, 0x30FE))
        return true;
    if (within(cp, 0x4E00, 0x9FA5) || within(cp, 0x3400, 0x4DB5) || within(cp, 0xAC00, 0xD7A3))
        return true;
    if (within(cp, 0xFF01, 0xFF60) || within(cp, 0xFFE0, 0xFFE6)) return true;
    // The replacement character, the stand-in for what is not shown.
    if (cp == 0xFFFD) return true;
    // The glyphs of code page 437 the program draws itself.
    return unicodeToCp437(cp) >= 0;
}

int widestDrawing(std::u32string_view points) {
    int columns = 0;
    for (char32_t cp : points) {
        if (cp == 0x200D) continue;
        if (charWidth(cp) == 2) {
            columns += 2;
            continue;
        }
        if (cp == 0xFE0F || cp == 0xFE0E) {
            ++columns;
            continue;
        }
        const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
        if (category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_ME) continue;
        ++columns;
    }
    return columns;
}

} // namespace host
