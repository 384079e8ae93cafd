/*
 * Feeds the charset helpers fixed bytes and compares the exact bytes they return: uppercasing,
 * translating program texts from CP437, mapping codeset names, cutting at a length and escaping
 * names for a terminal. No test sets a locale; the charset is passed in, or comes from a codeset
 * name given as text. The larger sets of cases are tables run through one assertion, which prints
 * the row's name on failure.
 */
#include "Charset.h"

#include <gtest/gtest.h>

namespace {

struct UpperCase {
    const char* name;
    Charset charset;
    std::string in;
    std::string out;
};

TEST(Charset, upperCaseTable) {
    // Only listed letters change outside ASCII: à stays lower case in UTF-8 (C3 A0), Latin-1 (E0)
    // and CP437 (85) alike, and so does ß. In the broken sequence the lone C3 is kept and must not
    // swallow the "a" after it, which still becomes "A".
    const UpperCase rows[] = {
        {"asciiLetters", Charset::Utf8, "lies.txt a-z_09", "LIES.TXT A-Z_09"},
        {"utf8Umlauts", Charset::Utf8, "\xc3\xa4\xc3\xb6\xc3\xbc", "\xc3\x84\xc3\x96\xc3\x9c"},
        {"utf8Others", Charset::Utf8, "\xc3\xa9\xc3\xb1\xc3\xa5\xc3\xa7",
         "\xc3\x89\xc3\x91\xc3\x85\xc3\x87"},
        {"utf8CapitalsStay", Charset::Utf8, "\xc3\x84\xc3\x9f", "\xc3\x84\xc3\x9f"},
        {"utf8LettersOutsideTheTable", Charset::Utf8, "\xc3\xa0\xc3\xbf", "\xc3\xa0\xc3\xbf"},
        {"utf8BrokenSequence", Charset::Utf8,
         "\xc3"
         "a",
         "\xc3"
         "A"},
        {"latin1", Charset::Latin1, "\xe4\xf6\xfc\xe9\xf1\xe5\xe7\xe0",
         "\xc4\xd6\xdc\xc9\xd1\xc5\xc7\xe0"},
        {"cp437", Charset::Cp437, "\x84\x94\x81\x82\xa4\x86\x87\x85",
         "\x8e\x99\x9a\x90\xa5\x8f\x80\x85"},
        {"asciiLeavesHighBytes", Charset::Ascii, "\xe4\xc3\xa4z", "\xe4\xc3\xa4Z"},
    };
    for (const UpperCase& row : rows)
        EXPECT_EQ(upperCase(row.in, row.charset), row.out) << row.name;
}

TEST(Charset, programTextsFollowTheLocale) {
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "be" would be read as part of \x9a.
    const std::string question = "\x9a"
                                 "berschreiben";
    EXPECT_EQ(fromCp437(question, Charset::Utf8), "\xc3\x9c"
                                                  "berschreiben");
    EXPECT_EQ(fromCp437(question, Charset::Latin1), "\xdc"
                                                    "berschreiben");
    EXPECT_EQ(fromCp437(question, Charset::Cp437), question);
    // ASCII has no Ü, so the one byte 9A becomes the two letters "Ue": the result can be longer
    // than the input.
    EXPECT_EQ(fromCp437(question, Charset::Ascii), "Ueberschreiben");
    EXPECT_EQ(fromCp437("\xc4\xe1\x8e", Charset::Utf8), "\xe2\x94\x80\xc3\x9f\xc3\x84");
    // C4 is a box-drawing line in CP437. Latin-1 has no such character, so it turns into "?",
    // while ß has a place there and moves from E1 to DF.
    EXPECT_EQ(fromCp437("\xc4\xe1", Charset::Latin1), "?\xdf");
    EXPECT_EQ(fromCp437("\xc4\xe1", Charset::Ascii), "?ss");
}

TEST(Charset, codesetNames) {
    EXPECT_EQ(charsetFromCodeset("UTF-8"), Charset::Utf8);
    EXPECT_EQ(charsetFromCodeset("utf8"), Charset::Utf8);
    EXPECT_EQ(charsetFromCodeset("ISO-8859-1"), Charset::Latin1);
    // ISO-8859-15 counts as Latin-1 although a few positions differ, the euro sign at A4 among
    // them.
    EXPECT_EQ(charsetFromCodeset("ISO-8859-15"), Charset::Latin1);
    EXPECT_EQ(charsetFromCodeset("IBM437"), Charset::Cp437);
    EXPECT_EQ(charsetFromCodeset("ANSI_X3.4-1968"), Charset::Ascii);
    EXPECT_EQ(charsetFromCodeset(""), Charset::Ascii);
}

TEST(Charset, cutNeverSplitsACharacter) {
    EXPECT_EQ(cutAtCharacter("abcdef", 4, Charset::Utf8), "abcd");
    EXPECT_EQ(cutAtCharacter("abc", 4, Charset::Utf8), "abc");
    // The limit counts bytes: three would end between C3 and A4, so the whole ä is dropped and two
    // bytes remain. With four it just fits.
    EXPECT_EQ(cutAtCharacter("ab\xc3\xa4"
                             "c",
                             3, Charset::Utf8),
              "ab");
    EXPECT_EQ(cutAtCharacter("ab\xc3\xa4"
                             "c",
                             4, Charset::Utf8),
              "ab\xc3\xa4");
    EXPECT_EQ(cutAtCharacter("a\xe2\x94\x80", 3, Charset::Utf8), "a");
    EXPECT_EQ(cutAtCharacter("ab\xc3\xa4", 3, Charset::Latin1), "ab\xc3");
}

struct EscapeCase {
    const char* name;
    Charset charset;
    std::string in;
    std::string out;
};

// A name written to the terminal can hold no byte that starts a control
// sequence; everything the charset can show stays as it is.
TEST(Charset, escapedNameTable) {
    // Each rejected byte becomes a backslash and three octal digits, so 1B gives \033. A backslash
    // in the name stays single, so the result can't be turned back into the name for certain. C2
    // 9B is well-formed UTF-8 but encodes a control character, so both bytes are escaped; in CP437
    // the byte 9B is a printable glyph and stays.
    const EscapeCase rows[] = {
        {"printableStays", Charset::Utf8, "lies \\ a.txt", "lies \\ a.txt"},
        {"utf8CharactersStay", Charset::Utf8,
         "\xc3\xa4\xe4\xb8\xad\xf0\x9f\x98\x80"
         "e\xcc\x81",
         "\xc3\xa4\xe4\xb8\xad\xf0\x9f\x98\x80"
         "e\xcc\x81"},
        {"escapeAndBell", Charset::Utf8, "\x1b]0;x\x07.txt", "\\033]0;x\\007.txt"},
        {"tabNulAndDel", Charset::Utf8, std::string("\t\0\x7f", 3), "\\011\\000\\177"},
        {"c1ControlAsUtf8", Charset::Utf8,
         "a\xc2\x9b"
         "1m",
         "a\\302\\2331m"},
        {"strayBytes", Charset::Utf8, "\xff\x80z", "\\377\\200z"},
        {"truncatedSequence", Charset::Utf8, "\xe4\xb8", "\\344\\270"},
        {"overlongSlash", Charset::Utf8, "\xc0\xaf", "\\300\\257"},
        {"surrogate", Charset::Utf8, "\xed\xa0\x80", "\\355\\240\\200"},
        {"beyondU10FFFF", Charset::Utf8, "\xf4\x90\x80\x80", "\\364\\220\\200\\200"},
        {"latin1C1", Charset::Latin1, "\x9b\xe4", "\\233\xe4"},
        {"asciiHighBytes", Charset::Ascii, "\xc3\xa4", "\\303\\244"},
        {"cp437GlyphsStay", Charset::Cp437, "\x9b\x84\x1b", "\x9b\x84\\033"},
    };
    for (const EscapeCase& row : rows)
        EXPECT_EQ(escapedName(row.in, row.charset), row.out) << row.name;
}

} // namespace
