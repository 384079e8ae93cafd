// Code page 437: the glyph table, its inverse for typed characters, and
// the fallbacks for terminals without Unicode.

#include "platform/host/Cp437.h"
#include "platform/host/Unicode.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437, GlyphsIncludeTheControlPictures) {
    struct Row {
        const char* name;
        uint8_t byte;
        char32_t glyph;
    } rows[] = {
        {"blank", 0, U' '},
        {"smiley", 1, U'\u263A'},
        {"inverse circle", 10, U'\u25D9'},
        {"sun", 15, U'\u263C'},
        {"arrow up", 24, U'\u2191'},
        {"letter", 'A', U'A'},
        {"house", 127, U'\u2302'},
        {"C cedilla", 0x80, U'\u00C7'},
        {"shade", 0xB1, U'\u2592'},
        {"double corner", 0xC9, U'\u2554'},
        {"block", 0xDB, U'\u2588'},
        {"nbsp", 0xFF, U'\u00A0'},
    };
    // The code points are written as escapes, so the expectations do not depend on the encoding of
    // the source.
    for (const Row& r : rows)
        EXPECT_EQ(host::cp437ToUnicode(r.byte), r.glyph) << r.name;
}

TEST(Cp437, EveryGlyphIsDistinctAndMapsBackAboveTheControls) {
    std::set<char32_t> seen;
    // Byte 0 is left out because it shows the same blank as the space, byte 32, and would fail the
    // test for distinct glyphs.
    for (int b = 1; b < 256; ++b) {
        char32_t g = host::cp437ToUnicode(static_cast<uint8_t>(b));
        EXPECT_TRUE(seen.insert(g).second) << "byte " << b;
        int back = host::unicodeToCp437(g);
        // Byte 127 falls into the other branch: its house glyph is a picture of a control code, so
        // typing it must give -1 just like the glyphs of 1 to 31.
        if ((b >= 32 && b < 127) || b >= 128)
            EXPECT_EQ(back, b) << "byte " << b;
        else
            EXPECT_EQ(back, -1) << "control glyph " << b << " must not become a control character";
    }
    EXPECT_EQ(host::unicodeToCp437(U'\u20AC'), -1);
}

TEST(Cp437, Utf8Encoding) {
    // Four bytes are the longest UTF-8 sequence. The strings below are built with the returned
    // length, so no terminator is needed.
    char buf[4];
    EXPECT_EQ(host::encodeUtf8(U'A', buf), 1);
    EXPECT_EQ(host::encodeUtf8(U'\u00FC', buf), 2);
    EXPECT_EQ(std::string(buf, 2), "\xC3\xBC");
    EXPECT_EQ(host::encodeUtf8(U'\u2554', buf), 3);
    // U+2554 splits into the bit groups 0010, 010101 and 010100, which with their UTF-8 prefixes
    // give E2 95 94.
    EXPECT_EQ(std::string(buf, 3), "\xE2\x95\x94");
}

TEST(Cp437, FallbacksArePrintableAscii) {
    for (int b = 0; b < 256; ++b) {
        char c = host::cp437AsciiFallback(static_cast<uint8_t>(b));
        EXPECT_TRUE(c >= 32 && c < 127) << "byte " << b;
    }
    EXPECT_EQ(host::cp437AsciiFallback(0x82), 'e');
    EXPECT_EQ(host::cp437AcsChar(0xC9), 'l');
    EXPECT_EQ(host::cp437AcsChar(0xCD), 'q');
    EXPECT_EQ(host::cp437AcsChar(0xBA), 'x');
    // The character '0' is the line-drawing code for a solid block, whereas the number 0 in the
    // next checks means that the byte has no such code.
    EXPECT_EQ(host::cp437AcsChar(0xDB), '0');
    EXPECT_EQ(host::cp437AcsChar(0xDC), 0);
    EXPECT_EQ(host::cp437AcsChar('A'), 0);
}

} // namespace
