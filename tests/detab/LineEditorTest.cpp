/*
 * Feeds bytes to a line editor and checks two things side by side: the echo each call returns for
 * the terminal, and the bytes kept in text(). The two can differ, since unprintable bytes are kept
 * raw but echoed as octal escapes. In UTF-8 the echo of a multi-byte character is held back until
 * its last byte arrives, or until the next byte or finish() shows that it is incomplete. Deleting
 * returns the backspaces and spaces that wipe exactly the columns echoed.
 */
#include "LineEditor.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(LineEditor, typingAndDeleting) {
    LineEditor editor(Charset::Utf8);
    EXPECT_EQ(editor.type('a'), "a");
    EXPECT_EQ(editor.type('b'), "b");
    EXPECT_EQ(editor.deleteLast(), "\b \b");
    EXPECT_EQ(editor.text(), "a");
    EXPECT_EQ(editor.deleteLast(), "\b \b");
    EXPECT_EQ(editor.deleteLast(), "");
    for (char c : std::string("xyz"))
        editor.type(static_cast<unsigned char>(c));
    EXPECT_EQ(editor.deleteAll(), "\b \b\b \b\b \b");
    EXPECT_EQ(editor.text(), "");
}

TEST(LineEditor, controlBytesAreIgnoredAndTabsKept) {
    LineEditor editor(Charset::Utf8);
    EXPECT_EQ(editor.type(0x01), "");
    EXPECT_EQ(editor.type(0x1b), "");
    EXPECT_EQ(editor.type(0x7f), "");
    // The tab is echoed as one space, so it takes a single column, yet stays a tab in the text.
    EXPECT_EQ(editor.type('\t'), " ");
    EXPECT_EQ(editor.text(), "\t");
}

TEST(LineEditor, limitIsKeptForWholeCharacters) {
    LineEditor ascii(Charset::Utf8, 255);
    for (int i = 0; i < 300; ++i)
        ascii.type('x');
    EXPECT_EQ(ascii.text(), std::string(255, 'x'));

    LineEditor utf8(Charset::Utf8, 3);
    utf8.type('a');
    utf8.type('b');
    EXPECT_EQ(utf8.type(0xc3), "");
    // With "ab" held, the two-byte character would make 4 bytes against a limit of 3, so it is
    // refused whole and 'c' still fits.
    EXPECT_EQ(utf8.type(0xa4), "");
    EXPECT_EQ(utf8.type('c'), "c");
    EXPECT_EQ(utf8.text(), "abc");
}

TEST(LineEditor, deleteRemovesAWholeUtf8Character) {
    LineEditor utf8(Charset::Utf8);
    for (int byte : {0x61, 0xc3, 0xa4, 0xe2, 0x94, 0x80})
        utf8.type(static_cast<unsigned char>(byte));
    // One call removes all three bytes of the last character but rubs out only one column.
    EXPECT_EQ(utf8.deleteLast(), "\b \b");
    EXPECT_EQ(utf8.text(), "a\xc3\xa4");
    utf8.deleteLast();
    EXPECT_EQ(utf8.text(), "a");

    LineEditor latin1(Charset::Latin1);
    latin1.type(0xc3);
    latin1.type(0xa4);
    latin1.deleteLast();
    EXPECT_EQ(latin1.text(), "\xc3");
}

// Types bytes and returns the echo of all of them.
std::string typeAll(LineEditor& editor, std::string_view bytes) {
    std::string echo;
    for (char c : bytes)
        echo += editor.type(static_cast<unsigned char>(c));
    return echo;
}

struct RubOutCase {
    const char* name;
    std::string typed;  // after "a"
    std::string echo;   // of the typed bytes
    std::string rubOut; // the echo of one Backspace
};

// Backspace takes the whole last character and every column its echo took,
// so that the screen shows the line as it stands.
TEST(LineEditor, backspaceRubsOutTheColumnsOfTheLastCharacter) {
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8"));
    // The rub-out is n backspaces, n spaces, n backspaces for n echoed columns. The wide character
    // takes 2; the C1 control is echoed as two four-column escapes, so 8. The combining mark adds
    // none and goes together with its letter.
    const RubOutCase rows[] = {
        {"twoByteLetter", "\xc3\xa4", "\xc3\xa4", "\b \b"},
        {"wideCharacter", "\xe4\xb8\xad", "\xe4\xb8\xad", "\b\b  \b\b"},
        {"wideEmoji", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "\b\b  \b\b"},
        {"letterWithCombiningMark", "e\xcc\x81", "e\xcc\x81", "\b \b"},
        {"c1Control", "\xc2\x9b", "\\302\\233", "\b\b\b\b\b\b\b\b        \b\b\b\b\b\b\b\b"},
        {"strayByte", "\xff", "\\377", "\b\b\b\b    \b\b\b\b"},
        {"overlongForm", "\xc0", "\\300", "\b\b\b\b    \b\b\b\b"},
    };
    for (const RubOutCase& row : rows) {
        SCOPED_TRACE(row.name);
        LineEditor editor(Charset::Utf8);
        editor.type('a');
        EXPECT_EQ(typeAll(editor, row.typed), row.echo);
        EXPECT_EQ(editor.text(), "a" + row.typed);
        EXPECT_EQ(editor.deleteLast(), row.rubOut);
        EXPECT_EQ(editor.text(), "a");
    }
    // The locale is process-wide, so it is put back for later tests; the rows use only EXPECT
    // checks, so a failing one still gets here.
    std::setlocale(LC_CTYPE, "C");
}

TEST(LineEditor, incompleteSequenceIsTakenByteByByte) {
    LineEditor editor(Charset::Utf8);
    EXPECT_EQ(typeAll(editor, "\xe4\xb8"), "");
    // 'x' cannot continue the sequence, so both held bytes are echoed as octal ahead of it.
    EXPECT_EQ(editor.type('x'), "\\344\\270x");
    EXPECT_EQ(editor.text(), "\xe4\xb8x");
    EXPECT_EQ(editor.type(0xc3), "");
    EXPECT_EQ(editor.finish(), "\\303");
    EXPECT_EQ(editor.text(), "\xe4\xb8x\xc3");
    // The byte released by finish() counts as one character of four columns.
    EXPECT_EQ(editor.deleteLast(), "\b\b\b\b    \b\b\b\b");
}

TEST(LineEditor, otherCharsetsTakeEachByteAsOneCharacter) {
    LineEditor latin1(Charset::Latin1);
    // 0xe4 is a printable Latin-1 letter and is echoed as is; 0x9b is a control and becomes an
    // escape.
    EXPECT_EQ(typeAll(latin1, "\xe4\x9b"), "\xe4\\233");
    EXPECT_EQ(latin1.deleteLast(), "\b\b\b\b    \b\b\b\b");
    EXPECT_EQ(latin1.deleteLast(), "\b \b");
    LineEditor ascii(Charset::Ascii);
    EXPECT_EQ(typeAll(ascii, "\xc3\xa4"), "\\303\\244");
    EXPECT_EQ(ascii.text(), "\xc3\xa4");
}

} // namespace
