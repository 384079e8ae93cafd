// The characters whose width every terminal agrees on: the kinds the
// writer may continue after with relative motions, and those it may not.

#include "platform/host/WidthAgreement.h"

#include "platform/host/Unicode.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>

namespace {

TEST(WidthAgreement, AgreedAndDisputedKinds) {
    struct Row {
        const char* name;
        char32_t cp;
        bool agreed;
    } rows[] = {
        {"ASCII letter", U'A', true},
        {"ASCII control", 0x1B, false},
        {"DEL", 0x7F, false},
        {"Latin letter with acute", 0xE9, true},
        {"soft hyphen", 0xAD, false},
        {"Vietnamese precomposed", 0x1EA1, true},
        {"Greek omega", 0x3C9, true},
        {"Cyrillic zhe", 0x416, true},
        {"Cyrillic combining titlo", 0x483, false},
        {"Hebrew alef", 0x5D0, true},
        {"Arabic beh", 0x628, true},
        {"Arabic fatha (a mark)", 0x64E, false},
        {"em dash", 0x2014, true},
        {"CJK ideograph", 0x4E2D, true},
        {"CJK ideograph added in Unicode 8", 0x9FD6, false},
        {"ideographic full stop", 0x3002, true},
        {"hiragana a", 0x3042, true},
        {"combining kana voiced mark", 0x3099, false},
        {"katakana a", 0x30A2, true},
        {"Hangul syllable", 0xAC00, true},
        {"Hangul jamo", 0x1100, false},
        {"full-width A", 0xFF21, true},
        {"box drawing (code page 437)", 0x2500, true},
        {"shade block (code page 437)", 0x2592, true},
        {"replacement character", 0xFFFD, true},
        {"Devanagari ka (spacing vowel signs follow)", 0x915, false},
        {"combining acute", 0x301, false},
        {"zero-width joiner", 0x200D, false},
        {"right-to-left override", 0x202E, false},
        {"variation selector 16", 0xFE0F, false},
        {"hot beverage (wide since Unicode 9)", 0x2615, false},
        {"grinning face", 0x1F600, false},
        {"regional indicator A", 0x1F1E6, false},
        {"skin tone modifier", 0x1F3FB, false},
        {"private use", 0xE000, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(host::widthIsAgreed(r.cp), r.agreed) << r.name;
}

TEST(WidthAgreement, AgreedCodePointsHaveOneWidthInEveryTable) {
    // The program's table and the C library's must give each agreed code
    // point the same width, one or two columns, and the terminal must be
    // sent it at all.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    int agreed = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        if (!host::widthIsAgreed(cp)) continue;
        ++agreed;
        const int width = host::charWidth(cp);
        ASSERT_TRUE(width == 1 || width == 2) << std::hex << static_cast<unsigned>(cp);
        ASSERT_EQ(::wcwidth(static_cast<wchar_t>(cp)), width)
            << std::hex << static_cast<unsigned>(cp);
        ASSERT_TRUE(host::isShownCodePoint(cp)) << std::hex << static_cast<unsigned>(cp);
    }
    std::setlocale(LC_CTYPE, "C");
    // The set holds the scripts listed, not a handful of code points.
    EXPECT_GT(agreed, 30000);
}

} // namespace
