// The character rules of UTF-8 texts: decoding, what one character is
// (an extended grapheme cluster, or one invalid byte), stepping forwards
// and backwards, widths (against the C library's for every code point),
// word letters and case folding.

#include "platform/host/Unicode.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <utf8proc.h>
#include <wchar.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The pointer goes into the string's own buffer, so the string must outlive its use; a temporary
// made in a call lives until that full expression ends. The length is passed separately, as texts
// here may hold zero bytes.
const uint8_t* bytesOf(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Escaping works byte by byte, with a backslash and three octal digits. U+009B is one character of
// two bytes, 0xC2 and 0x9B, and becomes \302\233. As the digits are always three, the 6 that
// follows it can't be read as part of the number.
TEST(Unicode, EscapingForTheTerminalLeavesNoControlOrInvalidByte) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    // The text that begins with a zero byte needs its length given, since a plain literal would
    // end there. The literal after \x9b is split because a hex escape takes in as many hex digits
    // as follow, here the 6.
    const std::vector<Case> cases = {
        {"plain", "/home/user/letter.txt", "/home/user/letter.txt"},
        {"UTF-8 letters stay", "/d/caf\xc3\xa9 \xe2\x82\xac.txt",
         "/d/caf\xc3\xa9 \xe2\x82\xac.txt"},
        {"ESC and BEL of a title sequence", "a\033]2;owned\007b", "a\\033]2;owned\\007b"},
        {"C0 and DEL", std::string("\0\t\n\x1f\x7f", 5), "\\000\\011\\012\\037\\177"},
        {"C1 (CSI) in UTF-8",
         "x\xc2\x9b"
         "6n",
         "x\\302\\2336n"},
        {"a lone C1 byte", "x\x9by", "x\\233y"},
        {"invalid and truncated bytes", "\xff\xc3", "\\377\\303"},
        {"a surrogate is not UTF-8", "\xed\xa0\x80", "\\355\\240\\200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::escapeForTerminal(c.text), c.shown) << c.name;
}

// The rows sit on both sides of the length limits. C1 BF would carry U+007F and E0 9F BF U+07FF,
// values that fit a shorter sequence, so they are refused; F4 90 80 80 would be U+110000, one past
// the last code point.
TEST(Unicode, DecodingAcceptsWellFormedSequencesOnly) {
    struct Row {
        const char* name;
        std::string bytes;
        int length; // 0: not well-formed
        char32_t cp;
    } rows[] = {
        {"ascii", "a", 1, U'a'},
        {"two bytes, lowest", "\xC2\x80", 2, 0x80},
        {"two bytes, highest", "\xDF\xBF", 2, 0x7FF},
        {"three bytes, lowest", "\xE0\xA0\x80", 3, 0x800},
        {"three bytes, highest", "\xEF\xBF\xBF", 3, 0xFFFF},
        {"four bytes, lowest", "\xF0\x90\x80\x80", 4, 0x10000},
        {"four bytes, highest", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"overlong two bytes", "\xC1\xBF", 0, 0},
        {"overlong three bytes", "\xE0\x9F\xBF", 0, 0},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0, 0},
        {"surrogate", "\xED\xA0\x80", 0, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"lead byte F5", "\xF5\x80\x80\x80", 0, 0},
        {"truncated", "\xE4\xB8", 0, 0},
        {"continuation byte alone", "\x80", 0, 0},
        {"lead byte before ascii",
         "\xC3"
         "a",
         0, 0},
    };
    for (const Row& r : rows) {
        char32_t cp = 0;
        EXPECT_EQ(host::decodeUtf8(bytesOf(r.bytes), r.bytes.size(), cp), r.length) << r.name;
        // cp is compared after a success alone; what it holds after a 0 is left open. Encoding
        // must give back the same bytes, since a code point has a single well-formed form.
        if (r.length > 0) {
            EXPECT_EQ(cp, r.cp) << r.name;
            char out[4];
            ASSERT_EQ(host::encodeUtf8(cp, out), r.length) << r.name;
            EXPECT_EQ(std::string(out, r.length), r.bytes) << r.name << ": encodes back";
        }
        // Each row is one sequence or a malformed text, so the whole is valid just when the
        // decoded length covers it. C3 followed by 'a' gives 0 against 2 bytes.
        EXPECT_EQ(host::isValidUtf8(r.bytes), r.length == static_cast<int>(r.bytes.size()))
            << r.name;
    }
    EXPECT_TRUE(host::isValidUtf8(std::string()));
}

// A start of a sequence is what more bytes can complete: checked against
// decodeUtf8 for every one- and two-byte start and every three-byte start
// of a four-byte lead. Where the second byte of the completion matters it
// tries all continuation bytes; further ones are any continuation byte.
TEST(Unicode, AnIncompleteSequenceIsOneThatMoreBytesComplete) {
    // Pads the start with 0x80 and asks decodeUtf8 about each longer total up to 4. A one-byte
    // start also varies the second byte, because some leads limit it: E0 80 80 is overlong, yet E0
    // A0 80 decodes, so E0 counts as a start.
    auto completable = [](const uint8_t* start, size_t n) {
        for (int second = 0x80; second <= 0xBF; ++second) {
            uint8_t b[4] = {0x80, 0x80, 0x80, 0x80};
            for (size_t k = 0; k < n; ++k)
                b[k] = start[k];
            if (n < 2) b[1] = static_cast<uint8_t>(second);
            for (size_t total = n + 1; total <= 4; ++total) {
                char32_t cp;
                // The length must equal total. For the start 'a' the decoder gives 1, a character
                // that was whole already, and that is no completion.
                if (host::decodeUtf8(b, total, cp) == static_cast<int>(total)) return true;
            }
            // With two or more given bytes the second is fixed, so another round would test the
            // same bytes again.
            if (n >= 2) break;
        }
        return false;
    };
    int mismatches = 0;
    for (int a = 0; a < 256; ++a) {
        const uint8_t one[1] = {static_cast<uint8_t>(a)};
        if (host::isUtf8Prefix(one, 1) != completable(one, 1)) ++mismatches;
        for (int b = 0; b < 256; ++b) {
            const uint8_t two[2] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
            if (host::isUtf8Prefix(two, 2) != completable(two, 2)) ++mismatches;
            // Three bytes can be an unfinished start just after a four-byte lead, F0 to F4, so
            // other leads go on to the next pair.
            if (a < 0xF0 || a > 0xF4) continue;
            for (int c = 0; c < 256; ++c) {
                const uint8_t three[3] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b),
                                          static_cast<uint8_t>(c)};
                if (host::isUtf8Prefix(three, 3) != completable(three, 3)) ++mismatches;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Whole sequences are no starts: nothing more is to come.
    EXPECT_FALSE(host::isUtf8Prefix(bytesOf("\xC3\xA9"), 2));
    EXPECT_FALSE(host::isUtf8Prefix(bytesOf("\xF0\x9F\x98\x80"), 4));
    EXPECT_TRUE(host::isUtf8Prefix(bytesOf("\xF0\x9F\x98"), 3));
}

// Widths add up code points: the family is 2 + 0 + 2 + 0 + 2 = 6 with its two joiners, the thumb
// with a skin tone 2 + 2 = 4. A mark with nothing before it gets 1 although its sum is 0, so no
// character in the table has width 0. CR and LF are two characters here, unlike in the standard
// cluster rules, and a virama does not pull in the next consonant.
TEST(Unicode, OneCharacterIsAnExtendedGraphemeCluster) {
    struct Row {
        const char* name;
        std::string bytes;
        int length;
        int width; // as no terminal was measured: the sum of the code points'
        bool valid;
        // For an invalid byte this is the byte's own value, such as 0xFF. The valid flag has to be
        // looked at before base is taken as a code point, since U+00FF would give the same number.
        char32_t base;
    } rows[] = {
        {"ascii", "ab", 1, 1, true, U'a'},
        {"ascii base takes a mark", "e\xCC\x81x", 3, 1, true, U'e'},
        {"two marks", "a\xCC\x81\xCC\xA3", 5, 1, true, U'a'},
        {"two-byte letter", "\xC3\xA9", 2, 1, true, 0xE9},
        {"wide CJK", "\xE4\xB8\xAD\xE6\x96\x87", 3, 2, true, 0x4E2D},
        {"wide emoji", "\xF0\x9F\x98\x80", 4, 2, true, 0x1F600},
        {"variation selector joins", "\xE2\x9D\xA4\xEF\xB8\x8F", 6, 1, true, 0x2764},
        {"keycap: digit, variation selector, enclosing keycap", "1\xEF\xB8\x8F\xE2\x83\xA3", 7, 1,
         true, U'1'},
        {"zero-width-joiner sequence: man, woman, girl",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7!", 18, 6, true,
         0x1F468},
        {"a joiner before a letter joins nothing more", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xC3\xA9", 7,
         2, true, 0x1F468},
        {"flag: two regional indicators", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB", 8, 2,
         true, 0x1F1E9},
        {"skin-tone modifier", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 8, 4, true, 0x1F44D},
        {"spacing mark: ka with vowel sign i", "\xE0\xA4\x95\xE0\xA4\xBF", 6, 2, true, 0x915},
        {"spacing mark after ascii", "a\xE0\xA4\xBF", 4, 2, true, U'a'},
        {"virama: ka with a mark, then ssa with i",
         "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF", 6, 1, true, 0x915},
        {"Hangul jamo: initial, vowel, final", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 9, 2, true,
         0x1100},
        {"Hangul syllable and a final jamo", "\xEA\xB0\x80\xE1\x86\xA8", 6, 2, true, 0xAC00},
        {"prepended mark takes the letter after it", "\xD8\x80\xD8\xA8", 4, 2, true, 0x600},
        {"prepended mark takes no ascii",
         "\xD8\x80"
         "1",
         2, 1, true, 0x600},
        {"a mark with nothing before it",
         "\xCC\x81\xCC\x82"
         "a",
         4, 1, true, 0x301},
        {"TAB takes no mark", "\t\xCC\x81", 1, 1, true, U'\t'},
        {"CR takes no mark", "\r\xCC\x81", 1, 1, true, U'\r'},
        {"CR takes no LF", "\r\n", 1, 1, true, U'\r'},
        {"C1 control takes no mark", "\xC2\x85\xCC\x81", 2, 1, true, 0x85},
        {"right-to-left override stands alone", "\xE2\x80\xAE\xCC\x81", 3, 1, true, 0x202E},
        {"zero-width space stands alone", "a\xE2\x80\x8B", 1, 1, true, U'a'},
        {"byte order mark stands alone", "\xEF\xBB\xBF\xCC\x81", 3, 1, true, 0xFEFF},
        {"line separator is no mark", "a\xE2\x80\xA8", 1, 1, true, U'a'},
        {"marks stop at an invalid byte", "e\xCC\x81\xFF", 3, 1, true, U'e'},
        {"invalid byte", "\xFF\xCC\x81", 1, 1, false, 0xFF},
        {"stray continuation byte",
         "\x80"
         "a",
         1, 1, false, 0x80},
        {"truncated sequence", "\xE4\xB8", 1, 1, false, 0xE4},
        {"surrogate", "\xED\xA0\x80", 1, 1, false, 0xED},
    };
    for (const Row& r : rows) {
        // The forward reader also gets the bytes after the character, so it has to find the end
        // itself. Stepping back gets exactly r.length bytes and must arrive at the start.
        const host::Utf8Char c = host::nextUtf8Char(bytesOf(r.bytes), r.bytes.size());
        EXPECT_EQ(c.bytes, r.length) << r.name;
        EXPECT_EQ(c.width, r.width) << r.name;
        EXPECT_EQ(c.valid, r.valid) << r.name;
        EXPECT_EQ(c.base, r.base) << r.name;
        EXPECT_EQ(host::prevUtf8CharLength(bytesOf(r.bytes), static_cast<size_t>(r.length)),
                  static_cast<size_t>(r.length))
            << r.name << ": stepping back";
    }
}

// The disputed kinds take the width the terminal was measured to give
// them, and only they; each change counts in widthGeneration().
TEST(Unicode, MeasuredWidthsReplaceTheSumForTheirKindAlone) {
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const std::string heart = "\xE2\x9D\xA4\xEF\xB8\x8F";
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    const std::string ki = "\xE0\xA4\x95\xE0\xA4\xBF";
    auto width = [](const std::string& s) {
        return host::nextUtf8Char(bytesOf(s), s.size()).width;
    };
    int sum = 0;
    EXPECT_EQ(host::disputedKind(bytesOf(family), family.size(), sum), host::Disputed::ZwjSequence);
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(host::disputedKind(bytesOf(heart), heart.size(), sum), host::Disputed::Emoji);
    EXPECT_EQ(host::disputedKind(bytesOf(thumb), thumb.size(), sum), host::Disputed::SkinTone);
    EXPECT_EQ(host::disputedKind(bytesOf(ki), ki.size(), sum), host::Disputed::SpacingMark);
    EXPECT_EQ(host::disputedKind(bytesOf("e\xCC\x81"), 3, sum), host::Disputed::None);

    // Other code may have changed widths earlier in the process, so the counter is compared with
    // its value at this point, not with 0.
    const uint32_t before = host::widthGeneration();
    host::setDisputedWidth(host::Disputed::ZwjSequence, 2);
    host::setDisputedWidth(host::Disputed::Emoji, 2);
    EXPECT_EQ(host::widthGeneration(), before + 2);
    EXPECT_EQ(width(family), 2);
    EXPECT_EQ(width(heart), 2);
    EXPECT_EQ(width(thumb), 4) << "another kind keeps the sum";
    EXPECT_EQ(width(ki), 2);
    // The same width again changes nothing; a width no cell model holds
    // (wider than two) is taken as the sum.
    host::setDisputedWidth(host::Disputed::ZwjSequence, 2);
    EXPECT_EQ(host::widthGeneration(), before + 2);
    // 5 is more than two columns, so the thumb falls back to 2 + 2 = 4, and nothing has to be
    // undone for it later.
    host::setDisputedWidth(host::Disputed::SkinTone, 5);
    EXPECT_EQ(width(thumb), 4);
    // 0 takes a measurement back. The widths are shared beyond this test, and the cluster test
    // expects sums, so the two kinds that were set are cleared here.
    host::setDisputedWidth(host::Disputed::ZwjSequence, 0);
    host::setDisputedWidth(host::Disputed::Emoji, 0);
    EXPECT_EQ(width(family), 6);
    EXPECT_EQ(width(heart), 1);
}

TEST(Unicode, SteppingBackFindsTheCharacterThatEndsThere) {
    // The text becomes one character of 81 bytes. Going back must not give up after a small fixed
    // number of bytes, or it would part the letter from its marks.
    std::string manyMarks = "e";
    for (int i = 0; i < 40; ++i)
        manyMarks += "\xCC\x81"; // 80 bytes of marks on one letter
    struct Row {
        const char* name;
        std::string bytes;
        // Bytes in the last character. E4 B8 at the end gives 1, not 2, as each byte of a
        // truncated sequence is a character of its own; C3 A9 80 gives 1 because C3 A9 is complete
        // without the 80.
        size_t length;
    } rows[] = {
        {"ascii", "ab", 1},
        {"letter with a mark", "xe\xCC\x81", 3},
        {"wide CJK", "a\xE4\xB8\xAD", 3},
        {"emoji", "\xF0\x9F\x98\x80", 4},
        {"stray continuation after a sequence", "\xC3\xA9\x80", 1},
        {"truncated sequence at the end", "a\xE4\xB8", 1},
        {"marks after a TAB", "\t\xCC\x81\xCC\x81", 4},
        {"marks after an invalid byte", "\xFF\xCC\x81", 2},
        {"a long run of marks", manyMarks, manyMarks.size()},
    };
    for (const Row& r : rows)
        EXPECT_EQ(host::prevUtf8CharLength(bytesOf(r.bytes), r.bytes.size()), r.length) << r.name;
}

// Random mixes of every kind of piece: stepping back from any offset (a
// character boundary or not) must give the last character that reading
// forwards from the start finds in the bytes before it.
TEST(Unicode, SteppingBackAgreesWithReadingForwards) {
    // Pieces can join across their borders: E4 B8 followed by the stray 80 is the whole sequence
    // for U+4E00, and two regional indicators make one flag. The random order brings up such joins
    // as well as breaks.
    const std::vector<std::string> pieces = {
        "a",
        "Z",
        "\t",
        "\r\n",
        "\xC3\xA9",         // é
        "\xCE\xA3",         // Σ
        "\xE4\xB8\xAD",     // 中
        "\xF0\x9F\x98\x80", // 😀
        "\xCC\x81",         // combining acute
        "\xE2\x80\x8D",     // zero-width joiner
        "\xEF\xB8\x8F",     // variation selector 16
        "\xF0\x9F\x87\xA9", // regional indicator D
        "\xF0\x9F\x8F\xBD", // skin-tone modifier
        "\xE0\xA4\x95",     // Devanagari ka
        "\xE0\xA4\xBF",     // Devanagari vowel sign i (a spacing mark)
        "\xE1\x84\x80",     // Hangul initial, vowel and final jamo
        "\xE1\x85\xA1",
        "\xE1\x86\xA8",
        "\xEA\xB0\x80", // Hangul syllable
        "\xD8\x80",     // prepended mark
        "\xE2\x80\xAE", // right-to-left override
        "\xFF",         // invalid
        "\x80",         // stray continuation
        "\xE4\xB8",     // truncated
        "\xC2\x85",     // C1 control
        std::string("\0", 1),
    };
    // The seed is fixed and the output of mt19937 is laid down by the standard, so a failing round
    // comes back on the next run.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::string s;
        const int n = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i)
            s += pieces[rng() % pieces.size()];
        // A cut inside a sequence turns its first bytes into invalid ones. With 中 cut after 2
        // bytes, both readers see E4 B8, and the last character is the single byte B8.
        for (size_t cut = 1; cut <= s.size(); ++cut) {
            size_t at = 0, last = 0;
            while (at < cut) {
                // The reader is given just the bytes before the cut. Each step has to return at
                // least 1, or the loop would not end; when it does end, last is the length of the
                // character that finishes at the cut.
                last = host::nextUtf8Char(bytesOf(s) + at, cut - at).bytes;
                at += last;
            }
            ASSERT_EQ(host::prevUtf8CharLength(bytesOf(s), cut), last)
                << "round " << round << ", " << cut << " of " << s.size() << " bytes";
        }
    }
}

TEST(Unicode, WidthsLettersAndCaseFolding) {
    struct Width {
        const char* name;
        char32_t cp;
        int width;
        bool zeroWidth;
    } widths[] = {
        {"ascii", U'a', 1, false},
        {"accented", 0xE9, 1, false},
        {"CJK", 0x4E2D, 2, false},
        {"ideographic space", 0x3000, 2, false},
        {"fullwidth A", 0xFF21, 2, false},
        {"emoji", 0x1F600, 2, false},
        {"combining acute", 0x301, 0, true},
        {"zero-width joiner", 0x200D, 0, true},
        {"variation selector", 0xFE0F, 0, true},
        {"Hangul vowel jamo", 0x1161, 0, true},
        {"Hangul final jamo", 0x11A8, 0, true},
        {"spacing mark", 0x93F, 1, false},
        {"line separator: shown as U+FFFD", 0x2028, 1, false},
        {"C1 control: shown as U+FFFD", 0x85, 1, false},
        {"right-to-left override: shown as U+FFFD", 0x202E, 1, false},
        {"byte order mark: shown as U+FFFD", 0xFEFF, 1, false},
    };
    for (const Width& w : widths) {
        // This is the width a code point adds to a character, so the combining acute gives 0 here
        // although it takes a column when it stands alone.
        EXPECT_EQ(host::charWidth(w.cp), w.width) << w.name;
        EXPECT_EQ(host::isZeroWidth(w.cp), w.zeroWidth) << w.name;
    }
    // The lead bytes said to begin no zero-width code point, against the
    // tables for every code point they begin.
    for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        char lead[4];
        host::encodeUtf8(cp, lead);
        // Checked in one direction: a lead byte named wrongly would hide a zero-width code point
        // and fails, while one that is left out makes no claim and passes.
        if (host::leadsNoZeroWidth(static_cast<uint8_t>(lead[0]))) {
            ASSERT_FALSE(host::isZeroWidthSlow(cp)) << std::hex << static_cast<uint32_t>(cp);
        }
    }
    // The blocks answered without the tables, against them.
    for (char32_t cp = 0x20; cp <= 0x10FFFF; ++cp) {
        // DEL and the C1 controls are left out whatever isPlainNarrow says of them, so its answer
        // is not checked for those code points.
        const bool narrow = host::isPlainNarrow(cp) && cp != 0x7F && (cp < 0x80 || cp >= 0xA0);
        if (narrow || host::isPlainWide(cp)) {
            ASSERT_EQ(host::charWidthSlow(cp), narrow ? 1 : 2)
                << std::hex << static_cast<uint32_t>(cp);
            ASSERT_TRUE(host::isShownSlow(cp)) << std::hex << static_cast<uint32_t>(cp);
            ASSERT_FALSE(host::isZeroWidthSlow(cp)) << std::hex << static_cast<uint32_t>(cp);
        }
    }

    // Neither the underscore nor a combining mark counts, so code that wants them inside words has
    // to add them itself. Digits of other scripts do count.
    struct Letter {
        const char* name;
        char32_t cp;
        bool wordy;
    } letters[] = {
        {"a", U'a', true},
        {"Z", U'Z', true},
        {"digit", U'5', true},
        {"underscore", U'_', false},
        {"e acute", 0xE9, true},
        {"omega", 0x3A9, true},
        {"CJK", 0x4E2D, true},
        {"arabic digit", 0x663, true},
        {"euro", 0x20AC, false},
        {"em dash", 0x2014, false},
        {"combining mark", 0x301, false},
    };
    for (const Letter& l : letters)
        EXPECT_EQ(host::isLetterOrDigit(l.cp), l.wordy) << l.name;

    // Folding gives one code point for one. The three sigmas meet in U+03C3, and the kelvin sign
    // and long s become ascii k and s, so texts that are equal after folding can differ in byte
    // length.
    struct Fold {
        const char* name;
        char32_t cp;
        char32_t folded;
    } folds[] = {
        {"ascii capital", U'A', U'a'},
        {"ascii small", U'a', U'a'},
        {"E acute", 0xC9, 0xE9},
        {"capital sigma", 0x3A3, 0x3C3},
        {"final sigma", 0x3C2, 0x3C3},
        {"small sigma", 0x3C3, 0x3C3},
        {"kelvin sign", 0x212A, U'k'},
        {"long s", 0x17F, U's'},
        {"cyrillic capital", 0x416, 0x436},
        {"no case", 0x4E2D, 0x4E2D},
        {"digit", U'1', U'1'},
    };
    for (const Fold& f : folds)
        EXPECT_EQ(host::foldCase(f.cp), f.folded) << f.name;
}

} // namespace

// Every code point alone, against the C library's wcwidth in its UTF-8
// locale: where they differ, the difference is one of the program's
// stated rules (the list in docs/ARCHITECTURE.md, "Cells and characters").
TEST(Unicode, WidthsAgreeWithTheCLibraryButForTheStatedRules) {
    // A null result means the system lacks this locale. The test is then skipped before the
    // thread's locale has been touched, so there is nothing to put back.
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 == static_cast<locale_t>(0)) GTEST_SKIP() << "no C.UTF-8 locale";
    // uselocale changes the calling thread alone and returns the locale used before. wcwidth reads
    // this setting, so it has to be in place before the loop.
    const locale_t before = uselocale(utf8);
    // The values index names and counts, so the order here and in names must stay the same, with
    // Reasons last as the number of entries.
    enum Reason {
        C0Glyph,
        StandIn,
        NotShown,
        NewerThanTheLibrary,
        ZeroWidthAlone,
        SpacingMark,
        Unexplained,
        Reasons
    };
    const char* const names[Reasons] = {
        "C0 control or DEL: its code page 437 glyph, 1 column",
        "C1, bidirectional or invisible format character: U+FFFD, 1 column",
        "no width in the C library (unassigned, noncharacter, separator): U+FFFD, 1 column",
        "assigned after the C library's Unicode version: itself, 1 column",
        "zero-width code point alone: on a blank of its own, 1 column",
        "spacing mark the C library gives 0: adds a column",
        "unexplained",
    };
    int counts[Reasons] = {};
    std::string unexplained;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        char bytes[4];
        const int len = host::encodeUtf8(cp, bytes);
        // The buffer holds one code point, so this is its width as a whole character: a combining
        // acute gives 1 here, where charWidth gives 0.
        const host::Utf8Char c =
            host::nextUtf8Char(reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(len));
        ASSERT_EQ(c.bytes, len);
        const int ours = c.width;
        const int libc = wcwidth(static_cast<wchar_t>(cp));
        if (ours == libc) continue;
        // The first rule that fits is counted, so order matters: a C1 control, for which wcwidth
        // gives -1, is taken by StandIn before the general rules for a negative width see it. Each
        // rule needs ours to be 1, so a difference where ours is 2 stays Unexplained.
        Reason why = Unexplained;
        if (ours == 1 && (cp < 0x20 || cp == 0x7F))
            why = C0Glyph;
        else if (ours == 1 && host::isStandIn(cp))
            why = StandIn;
        else if (ours == 1 && libc < 0 && !host::isShownCodePoint(cp))
            why = NotShown;
        else if (ours == 1 && libc < 0)
            why = NewerThanTheLibrary;
        else if (ours == 1 && libc == 0 && host::charWidth(cp) == 0)
            why = ZeroWidthAlone;
        else if (ours == 1 && libc == 0 &&
                 utf8proc_category(static_cast<utf8proc_int32_t>(cp)) == UTF8PROC_CATEGORY_MC)
            why = SpacingMark;
        ++counts[why];
        // The size is tested before appending, so the text ends soon after 400 bytes: 399 and a
        // line of at most 63 make 462.
        if (why == Unexplained && unexplained.size() < 400) {
            char line[64];
            std::snprintf(line, sizeof line, "U+%04X ours %d libc %d; ", static_cast<unsigned>(cp),
                          ours, libc);
            unexplained += line;
        }
    }
    // The thread must leave the locale before it is freed, since using a freed one is undefined.
    uselocale(before);
    freelocale(utf8);
    for (int r = 0; r < Reasons; ++r)
        std::printf("%7d  %s\n", counts[r], names[r]);
    EXPECT_EQ(counts[Unexplained], 0) << unexplained;
    // U+0000 to U+001F are 32, and DEL makes 33. U+0000 is among them because wcwidth gives 0 for
    // it, not 1.
    EXPECT_EQ(counts[C0Glyph], 33);
    EXPECT_EQ(counts[StandIn] >= 32 + 13, true)
        << "the C1 controls and the listed format characters";
}
