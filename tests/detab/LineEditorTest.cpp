/*
 * Checks the editing of one input line through both of its effects: the text it holds and the
 * bytes each key returns for the screen. An ignored key returns nothing, so screen and text stay
 * in step.
 */
#include "LineEditor.h"

#include <gtest/gtest.h>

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
    // Shown as one space but stored as a tab, so one erase step clears it.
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
    // Two bytes are used and the limit is three. The first byte alone would fit, but the whole
    // character would not, so both are refused and c still finds room.
    EXPECT_EQ(utf8.type(0xc3), "");
    EXPECT_EQ(utf8.type(0xa4), "");
    EXPECT_EQ(utf8.type('c'), "c");
    EXPECT_EQ(utf8.text(), "abc");
}

TEST(LineEditor, deleteRemovesAWholeUtf8Character) {
    LineEditor utf8(Charset::Utf8);
    // These are characters of one, two and three bytes, each one column wide.
    for (int byte : {0x61, 0xc3, 0xa4, 0xe2, 0x94, 0x80})
        utf8.type(static_cast<unsigned char>(byte));
    EXPECT_EQ(utf8.deleteLast(), "\b \b");
    EXPECT_EQ(utf8.text(), "a\xc3\xa4");
    utf8.deleteLast();
    EXPECT_EQ(utf8.text(), "a");

    // Here each byte is a character of its own, so only the second one goes.
    LineEditor latin1(Charset::Latin1);
    latin1.type(0xc3);
    latin1.type(0xa4);
    latin1.deleteLast();
    EXPECT_EQ(latin1.text(), "\xc3");
}

} // namespace
