// Editing through replaceSelection: undo runs, the block size, the 65520-byte
// limit, the clipboard in both directions and the small compositions.

#include "EditorTestSupport.h"

#include "platform/host/BlockAllocator.h"

#include <gtest/gtest.h>

#include <string>

using namespace enginetest;
using engine::TextEditor;

namespace {

// Feeds the bytes through insertBytes one at a time, so a string arrives as that many separate
// edits and the undo record has to join them into one run. A failed ASSERT_TRUE here returns from
// this helper only; the calling test goes on.
void type(TextEditor& ed, const std::string& s) {
    for (char c : s) {
        const auto b = static_cast<uint8_t>(c);
        ASSERT_TRUE(ed.insertBytes(&b, 1, false));
    }
}
// Deletes the span between the position one step back and the cursor. Since stepBack picks the
// start, a step may cover more than one byte.
void backspace(TextEditor& ed) {
    ed.deleteSpan(ed.stepBack(ed.cursor), ed.cursor, true);
}
void del(TextEditor& ed) {
    ed.deleteSpan(ed.cursor, ed.stepForward(ed.cursor), true);
}
// The record counts held deleted bytes and inserted bytes separately. Either count alone is enough
// for an undo, so both must be zero before the record is empty.
bool undoAvailable(const TextEditor& ed) {
    return ed.undoDeleted != 0 || ed.undoInserted != 0;
}

// Both ways of leaving a selection: cursor at its start and at its end.
struct SelectionSide {
    const char* name;
    bool cursorAtStart;
};
const SelectionSide sides[] = {{"cursor at start", true}, {"cursor at end", false}};

TEST(Undo, TypingIsTakenBackAndASecondUndoDoesNothing) {
    PolicyEditor ed;
    setText(ed, "hello world");
    ed.moveCursor(5, 0);
    type(ed, "abc");
    ed.undoLastEdit();
    EXPECT_EQ(textOf(ed), "hello world");
    EXPECT_EQ(ed.cursor, 5);
    EXPECT_FALSE(ed.selectionNonEmpty());
    EXPECT_FALSE(undoAvailable(ed));
    ed.undoLastEdit();
    EXPECT_EQ(textOf(ed), "hello world");
}

// Typing at 1 gives "xabcy" and two backspaces leave "xay". The erased "c" and "b" belonged to the
// run, so they only shorten its inserted part; undo removes the remaining "a" and brings nothing
// back.
TEST(Undo, ErasedCharactersOfTheRunItselfAreNotRestored) {
    PolicyEditor ed;
    setText(ed, "xy");
    ed.moveCursor(1, 0);
    type(ed, "abc");
    backspace(ed);
    backspace(ed);
    EXPECT_EQ(textOf(ed), "xay");
    ed.undoLastEdit();
    EXPECT_EQ(textOf(ed), "xy");
    EXPECT_EQ(ed.cursor, 1);
}

// Forward deletion from 2 takes 2, 3, 4, while backspace from 5 takes 4, 3, 2. The held bytes must
// still end up in text order, so both cases restore "234" with the cursor behind it at 5.
TEST(Undo, DeletionsComeBackInOrderSelected) {
    struct Case {
        const char* name;
        uint16_t start;
        void (*step)(TextEditor&);
    } cases[] = {{"forward", 2, del}, {"backspace", 5, backspace}};
    for (const Case& c : cases) {
        PolicyEditor ed;
        setText(ed, "01234567");
        ed.moveCursor(c.start, 0);
        for (int i = 0; i < 3; ++i)
            c.step(ed);
        EXPECT_EQ(textOf(ed), "01567") << c.name;
        ed.undoLastEdit();
        EXPECT_EQ(textOf(ed), "01234567") << c.name;
        EXPECT_EQ(selectionOf(ed), "234") << c.name;
        EXPECT_EQ(ed.cursor, 5) << c.name;
    }
}

TEST(Undo, TypingOverASelectionBringsTheSelectionBack) {
    for (const SelectionSide& side : sides) {
        PolicyEditor ed;
        setText(ed, "one two three");
        // The cursor starts at 4 or at 7 depending on the side, but undo does not remember which:
        // the restored selection has its cursor at the end, 7, in both cases.
        ed.selectSpan(4, 7, side.cursorAtStart);
        type(ed, "X");
        EXPECT_EQ(textOf(ed), "one X three") << side.name;
        ed.undoLastEdit();
        EXPECT_EQ(textOf(ed), "one two three") << side.name;
        EXPECT_EQ(selectionOf(ed), "two") << side.name;
        EXPECT_EQ(ed.cursor, 7) << side.name;
    }
}

// A run ends as soon as the cursor really moves, even if it returns to the same offset. deleteSpan
// works at the cursor's surroundings without ending the run, which lets typing and a line deletion
// be undone together.
TEST(Undo, AnyCursorMoveEndsTheRunButDeleteSpanDoesNot) {
    PolicyEditor ed;
    setText(ed, "line\r\nnext");
    ed.moveCursor(2, 0);
    type(ed, "ab");
    ed.moveCursor(3, 0);
    ed.moveCursor(4, 0);
    EXPECT_FALSE(undoAvailable(ed)) << "away and back still ends the run";

    // Typing then Ctrl-Y is one run: undo gives the line as before typing.
    ed.moveCursor(2, 0);
    type(ed, "xyz");
    // The line is "lixyzabne" here. Its deletion discards the typed "xyz" and holds only "li" and
    // "abne" with the line break, so undo yields "liabne", the line as it was when this run began.
    ed.deleteSpan(ed.startOfLine(ed.cursor), ed.nextLineStart(ed.cursor), false);
    EXPECT_EQ(textOf(ed), "next");
    ed.undoLastEdit();
    EXPECT_EQ(textOf(ed), "liabne\r\nnext");
}

// The undo record empties before the edit that restores the held bytes.
// When they outnumber the removed ones and the rounding lands on a smaller
// block than the current one, the resize before the edit must not shrink
// the block under the bytes it is about to copy.
TEST(Undo, RestoringMoreThanItRemovesNeverShrinksTheBlockUnderTheHeldBytes) {
    for (const SelectionSide& side : sides) {
        PolicyEditor ed;
        // The 23-letter pattern makes misplaced bytes visible: 23 does not divide 4096, so a copy
        // that is off by a block step would not match the original.
        std::string original(8100, ' ');
        for (size_t i = 0; i < original.size(); ++i)
            original[i] = static_cast<char>('A' + i % 23);
        setText(ed, original);
        // Replaces 4100 bytes by 4000. The text becomes 8100 - 4100 + 4000 = 8000, and with 4100
        // held the block needs 12100 bytes, rounded up to 12288. Undo then needs room for 8100
        // only, which rounds to 8192.
        ed.selectSpan(1000, 5100, side.cursorAtStart);
        const std::string clip(4000, '#');
        ASSERT_TRUE(ed.insertBytes(reinterpret_cast<const uint8_t*>(clip.data()), 4000, false));
        ASSERT_EQ(ed.capacity, 12288) << "text 8000 + held 4100";
        ed.undoLastEdit();
        // Compared inside EXPECT_TRUE, so a failure does not print two strings of 8100 bytes.
        EXPECT_TRUE(textOf(ed) == original) << side.name;
        EXPECT_EQ(ed.selectionStart, 1000) << side.name;
        EXPECT_EQ(ed.selectionEnd, 5100) << side.name;
        EXPECT_EQ(ed.cursor, 5100) << side.name;
        EXPECT_EQ(ed.capacity, 8192) << "shrunk after the edit, " << side.name;
    }
}

TEST(Undo, HeldBytesSurviveTheBlockGrowingDuringTheRun) {
    // Each growth moves the held bytes with the text after the gap.
    PolicyEditor ed;
    std::string original(4000, 'x');
    for (size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<char>('a' + i % 26);
    setText(ed, original);
    // Erasing leaves 2000 bytes of text and 2000 held, still within 4096. Typing 9000 single bytes
    // then pushes the total past 4096, 8192 and 12288, so the held bytes are carried through
    // several growths before undo reads them.
    ed.selectSpan(1000, 3000, false);
    ed.eraseSelection();
    type(ed, std::string(9000, '+'));
    EXPECT_EQ(ed.capacity, 16384) << "text 11000 + held 2000";
    ed.undoLastEdit();
    EXPECT_EQ(textOf(ed), original);
    EXPECT_EQ(selectionOf(ed), original.substr(1000, 2000));
}

// The block must hold the text plus the bytes kept for undo, rounded up to a multiple of 4096 in
// this editor. Erasing text therefore frees no room until the undo record is dropped.
TEST(BlockSize, FollowsTheContentInRoundedSteps) {
    PolicyEditor ed;
    setText(ed, "");
    std::string big(5000, 'q');
    ASSERT_TRUE(ed.insertBytes(reinterpret_cast<const uint8_t*>(big.data()), 5000, false));
    EXPECT_EQ(ed.capacity, 8192);
    ed.selectSpan(0, 5000, true); // moves the gap: the record ends
    ed.eraseSelection();          // holds 5000 bytes for undo
    EXPECT_EQ(ed.capacity, 8192);
    EXPECT_EQ(ed.undoDeleted, 5000);
    ed.moveCursor(0, 0); // no move: the record stays
    EXPECT_EQ(ed.undoDeleted, 5000);
    // Puts the cursor at 1, so that the following move to 0 is a real one. The text is then a
    // single byte and fits the smallest step seen here, 4096.
    type(ed, "a");
    ed.moveCursor(0, 0); // the gap moves: the record goes, the block shrinks
    EXPECT_EQ(ed.capacity, 4096);
    // With nothing held for undo, everything in the block that is not text belongs to the gap.
    EXPECT_EQ(ed.gapSize, ed.capacity - ed.length);
}

TEST(Limit, HeldUndoBytesCountAgainstTheLimit) {
    HookRecorder hook;
    PolicyEditor ed;
    setText(ed, std::string(65000, 'a'));
    ed.moveCursor(65000, 0);
    ed.selectSpan(0, 1000, true);
    ed.eraseSelection(); // text 64000 + held 1000
    const std::string add(600, 'b');
    // 64000 + 1000 + 600 > 65520, although the text alone would fit.
    EXPECT_FALSE(ed.insertBytes(reinterpret_cast<const uint8_t*>(add.data()), 600, false));
    EXPECT_EQ(hook.count(engine::dcNoMemory), 1);
    // Must be fatal: the next line indexes the first recorded call, which would be out of bounds
    // in an empty list.
    ASSERT_EQ(hook.calls.size(), 1u);
    EXPECT_EQ(hook.calls[0].param, nullptr);
    EXPECT_EQ(ed.length, 64000);
    EXPECT_EQ(ed.undoDeleted, 1000);
    // The refused insertion must leave the record usable: 64000 bytes of text plus the 1000 held
    // give 65000 again.
    ed.undoLastEdit();
    EXPECT_EQ(ed.length, 65000);
}

TEST(Limit, AFailedInsertionLeavesTheCursorAfterAnEmptiedSelection) {
    HookRecorder hook;
    PolicyEditor ed;
    setText(ed, std::string(4000, 'a'));
    ed.selectSpan(10, 12, false);
    // Cleared so that the later check shows the failed insertion itself does not set the flag.
    ed.modified = false;
    ed.refuseGrowth = true;
    const std::string add(200, 'b');
    // The result would need 3998 + 200 bytes of text and 2 held, 4200 in total, which is more than
    // the 4096 block. Growth is refused, so the selected bytes stay in the text and only the
    // selection is emptied.
    EXPECT_FALSE(ed.insertBytes(reinterpret_cast<const uint8_t*>(add.data()), 200, false));
    EXPECT_EQ(ed.selectionStart, 10);
    EXPECT_EQ(ed.selectionEnd, 10);
    EXPECT_EQ(ed.cursor, 12) << "after the emptied selection";
    EXPECT_FALSE(ed.modified);
    EXPECT_EQ(ed.length, 4000);
    // The next insertion goes in at the cursor and restores the invariant.
    ed.refuseGrowth = false;
    const uint8_t three[3] = {'x', 'y', 'z'};
    // Goes in at the cursor, 12, not at the emptied selection at 10. Offsets 12 to 14 become
    // "xyz", the cursor lands on 15 and both selection ends join it there.
    EXPECT_TRUE(ed.insertBytes(three, 3, false));
    EXPECT_EQ(textOf(ed).substr(8, 9), "aaaaxyzaa");
    EXPECT_EQ(ed.cursor, 15);
    EXPECT_EQ(ed.selectionStart, 15);
    EXPECT_EQ(ed.selectionEnd, 15);
}

TEST(Limit, ARefusedResizeFailsLikeTheLimit) {
    HookRecorder hook;
    PolicyEditor ed;
    setText(ed, std::string(4000, 'a'));
    ed.refuseGrowth = true;
    const std::string add(200, 'b');
    EXPECT_FALSE(ed.insertBytes(reinterpret_cast<const uint8_t*>(add.data()), 200, false));
    EXPECT_EQ(hook.count(engine::dcNoMemory), 1);
    EXPECT_EQ(ed.length, 4000);
    // 4096 - 4000 leaves exactly 96 bytes, so this succeeds while growth is still refused.
    EXPECT_TRUE(ed.insertBytes(reinterpret_cast<const uint8_t*>(add.data()), 96, false))
        << "what fits in the block needs no resize";
}

// Installs an editor as the global clipboard for the length of one test. Its undo is switched off,
// so a replaced clip is not held and copying leaves no undo record in it.
struct ClipboardFixture : ::testing::Test {
    PolicyEditor clip;
    PolicyEditor ed;
    ClipboardFixture() {
        clip.undoEnabled = false;
        engine::clipboardEditor = &clip;
    }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while the clipboard editor still exists. This happens even when a fatal assertion ends the
    // test early.
    ~ClipboardFixture() override { engine::clipboardEditor = nullptr; }
};

TEST_F(ClipboardFixture, CopyAndPasteMoveSelectionsBothWays) {
    setText(ed, "alpha beta gamma");
    ed.selectSpan(6, 10, false);
    EXPECT_TRUE(ed.copyToClipboard());
    EXPECT_EQ(textOf(clip), "beta");
    EXPECT_EQ(selectionOf(clip), "beta") << "the clip stays selected in the clipboard";
    EXPECT_FALSE(clip.modified);
    EXPECT_FALSE(undoAvailable(clip));

    ed.moveCursor(0, 0);
    ed.pasteFromClipboard();
    EXPECT_EQ(textOf(ed), "betaalpha beta gamma");
    EXPECT_FALSE(ed.selectionNonEmpty()) << "a paste leaves nothing selected";
    EXPECT_EQ(ed.cursor, 4);

    // The clip from the first copy is still selected in the clipboard, so the cut overwrites it.
    // Without that selection the clipboard would hold "betabeta".
    ed.selectSpan(0, 4, true);
    ed.cutToClipboard();
    EXPECT_EQ(textOf(ed), "alpha beta gamma");
    EXPECT_EQ(textOf(clip), "beta") << "the new clip replaced the old one";
    ed.undoLastEdit();
    EXPECT_EQ(textOf(ed), "betaalpha beta gamma");
}

TEST_F(ClipboardFixture, EmptySelectionsCopyNothingAndPasteErases) {
    setText(clip, "old clip");
    clip.selectSpan(0, 8, false);
    setText(ed, "text");
    ed.moveCursor(2, 0);
    EXPECT_TRUE(ed.copyToClipboard());
    EXPECT_EQ(textOf(clip), "") << "the selected clip was replaced by nothing";

    // Paste takes the clipboard's selection, not its whole text. Nothing is selected in "zz", so
    // an empty clip replaces "bcd" and "zz" does not appear.
    setText(clip, "zz");
    setText(ed, "abcdef");
    ed.selectSpan(1, 4, false);
    ed.pasteFromClipboard();
    EXPECT_EQ(textOf(ed), "aef") << "an empty clip erases the selection";
}

TEST_F(ClipboardFixture, InsideTheClipboardOrWithoutOneNothingHappens) {
    setText(clip, "abc");
    clip.selectSpan(0, 3, false);
    EXPECT_FALSE(clip.copyToClipboard());
    clip.pasteFromClipboard();
    EXPECT_EQ(textOf(clip), "abc");
    engine::clipboardEditor = nullptr;
    setText(ed, "xyz");
    ed.selectSpan(0, 1, false);
    EXPECT_FALSE(ed.copyToClipboard());
    // Cut deletes only after a successful copy; without a clipboard the copy fails and the text
    // stays whole.
    ed.cutToClipboard();
    EXPECT_EQ(textOf(ed), "xyz");
}

TEST(SelectionAsUtf8, LineBreaksBecomeLfAndEveryTextKindBecomesUtf8) {
    struct Case {
        const char* name;
        bool utf8;
        std::string text;
        std::string expected; // of the whole text selected
    };
    // In code page 437, 82 is é, B3 is a vertical line and E1 is ß. The last case has a byte that
    // can never occur in UTF-8 and a lead byte cut off by the end of the text; each becomes its
    // own U+FFFD. Its literals are split because a hex escape would otherwise take the following
    // "b" as another digit.
    const Case cases[] = {
        {"CR LF and a lone CR end lines", false, "a\r\nb\rc\nd\te", "a\nb\nc\nd\te"},
        {"a byte text's high bytes are code page 437", false, "caf\x82 \xB3\xE1",
         "caf\xC3\xA9 \xE2\x94\x82\xC3\x9F"},
        {"a UTF-8 text stays as it is", true, "h\xC3\xA9 \xE4\xB8\xAD\r\n\xF0\x9F\x98\x80",
         "h\xC3\xA9 \xE4\xB8\xAD\n\xF0\x9F\x98\x80"},
        {"an invalid byte of a UTF-8 text is U+FFFD", true,
         "a\xFF"
         "b\xC3",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedUtf8Locale locale(c.utf8);
        PolicyEditor ed;
        if (c.utf8)
            setUtf8Text(ed, c.text);
        else
            setText(ed, c.text);
        // Makes sure the editor really has the intended text kind; otherwise the comparison below
        // would test the wrong conversion.
        ASSERT_EQ(ed.textKind() == engine::TextKind::Utf8, c.utf8);
        ed.selectSpan(0, ed.length, false);
        EXPECT_EQ(ed.selectionAsUtf8(), c.expected);
    }
}

// The clipboard is at the limit with nothing selected, so the four new bytes cannot replace
// anything and do not fit. The copy fails with one report, and cut must then keep the source text,
// or it would be lost.
TEST_F(ClipboardFixture, AFullClipboardMakesCutDeleteNothing) {
    HookRecorder hook;
    setText(clip, std::string(65520, 'c'));
    setText(ed, "keep me");
    ed.selectSpan(0, 4, false);
    ed.cutToClipboard();
    EXPECT_EQ(textOf(ed), "keep me");
    EXPECT_EQ(hook.count(engine::dcNoMemory), 1);
}

// Only blanks between the line start and the cursor are copied. With the cursor at 2 of "    x",
// two are copied in front of the remaining "  x", so the new line keeps its four blanks.
TEST(Compositions, BreakLineCopiesTheIndentationUpToTheCursor) {
    struct Case {
        const char* name;
        bool autoIndent;
        uint16_t at;
        const char* expected;
    } cases[] = {
        {"indent after two of four blanks", true, 2, "  \r\n    x"},
        {"no indent when off", false, 2, "  \r\n  x"},
        {"no indent at the line start", true, 0, "\r\n    x"},
        {"at the line end the whole run", true, 5, "    x\r\n    "},
    };
    for (const Case& c : cases) {
        PolicyEditor ed;
        setText(ed, "    x");
        ed.moveCursor(c.at, 0);
        ed.autoIndent = c.autoIndent;
        ed.breakLine();
        EXPECT_EQ(textOf(ed), c.expected) << c.name;
    }
    PolicyEditor ed;
    // A tab inside the indentation is copied as it is, not turned into blanks.
    setText(ed, " \t y");
    ed.autoIndent = true;
    ed.moveCursor(4, 0);
    ed.breakLine();
    EXPECT_EQ(textOf(ed), " \t y\r\n \t ");
}

TEST(Compositions, DeleteSpanIgnoresAndDropsASelectionElsewhere) {
    PolicyEditor ed;
    setText(ed, "first line\r\nsecond");
    ed.selectSpan(0, 5, false); // cursor at 5
    // Removes only the blank at offset 5. The selection over "first" touches the span but must not
    // be deleted with it.
    ed.deleteSpan(ed.cursor, ed.nextWordStart(ed.cursor), false);
    EXPECT_EQ(textOf(ed), "firstline\r\nsecond");
    EXPECT_FALSE(ed.selectionNonEmpty());
}

// The lines start at 0, 5 and 10. Offset 6 selects 5 to 10, and dragging to 13 extends the end to
// 15, the end of the text. Dragging to 1 keeps the anchor at 5 and moves the other end to 0.
TEST(Compositions, LineModeSelectsWholeLines) {
    PolicyEditor ed;
    setText(ed, "one\r\ntwo\r\nthree");
    ed.moveCursor(6, engine::lineMode);
    EXPECT_EQ(selectionOf(ed), "two\r\n");
    EXPECT_EQ(ed.cursor, 10);
    ed.moveCursor(13, engine::lineMode | engine::extendMode);
    EXPECT_EQ(selectionOf(ed), "two\r\nthree") << "dragging down extends by lines";
    // Upwards the anchor is the start of the first line selected, so the
    // selection runs from the line above down to it.
    ed.moveCursor(1, engine::lineMode | engine::extendMode);
    EXPECT_EQ(selectionOf(ed), "one\r\n");
    EXPECT_EQ(ed.cursor, 0);
}

TEST(Compositions, ExtendModeKeepsTheAnchor) {
    PolicyEditor ed;
    setText(ed, "abcdefgh");
    ed.moveCursor(3, 0);
    ed.moveCursor(6, engine::extendMode);
    EXPECT_EQ(ed.selectionStart, 3);
    EXPECT_EQ(ed.selectionEnd, 6);
    // The cursor crosses the anchor at 3. The ends are stored in ascending order, so the anchor
    // turns from the start of the selection into its end.
    ed.moveCursor(1, engine::extendMode);
    EXPECT_EQ(ed.selectionStart, 1);
    EXPECT_EQ(ed.selectionEnd, 3);
    EXPECT_EQ(ed.cursor, 1);
}

TEST(Compositions, BlockModeAndOverwriteFlags) {
    PolicyEditor ed;
    setText(ed, "abc");
    ed.beginBlock();
    EXPECT_TRUE(ed.selecting);
    type(ed, "x");
    EXPECT_FALSE(ed.selecting) << "an edit ends block mode";
    ed.beginBlock();
    ed.dropSelection();
    EXPECT_FALSE(ed.selecting);
    EXPECT_FALSE(ed.getState(ui::sfCursorIns));
    ed.toggleOverwrite();
    EXPECT_TRUE(ed.overwrite);
    EXPECT_TRUE(ed.getState(ui::sfCursorIns));
}

TEST(Compositions, LineCountAndModifiedFollowEdits) {
    PolicyEditor ed;
    setText(ed, "a\r\nb");
    // Each lone CR counts as a line break. Two of them before "a" give the lines "", "", "a" and
    // "b", with the cursor at the start of the third.
    type(ed, "\r\r");
    EXPECT_EQ(ed.extent.y, 4);
    EXPECT_EQ(ed.cursorPos, engine::TextPoint(0, 2));
    EXPECT_TRUE(ed.modified);
    ed.selectSpan(0, ed.length, false);
    ed.eraseSelection();
    // An empty text still counts as one line.
    EXPECT_EQ(ed.extent.y, 1);
    EXPECT_EQ(ed.cursorPos, engine::TextPoint(0, 0));

    PolicyEditor clip;
    engine::clipboardEditor = &clip;
    type(clip, "z");
    EXPECT_FALSE(clip.modified) << "edits in the clipboard never set modified";
    // Cleared before the local editor goes out of scope, so that later tests do not find a
    // dangling pointer.
    engine::clipboardEditor = nullptr;
}

TEST(Construction, NoBlockMeansInvalidAndOneNoMemoryReport) {
    HookRecorder hook;
    // Replaces the global allocator with one that cannot supply the blocks. The hook is declared
    // first because the report comes from the editor's constructor.
    host::BlockAllocator tiny(100);
    host::BlockAllocator* previous = host::setBlockAllocator(&tiny);
    {
        PolicyEditor ed;
        EXPECT_FALSE(ed.valid);
        EXPECT_EQ(ed.capacity, 0);
        EXPECT_EQ(hook.count(engine::dcNoMemory), 1);
        engine::TextEditor plain(ui::Rect(0, 0, 10, 3), nullptr, nullptr, nullptr, 200);
        EXPECT_FALSE(plain.valid);
        EXPECT_EQ(plain.capacity, 0);
    }
    // Reached even after failed checks, since the block above uses only non-fatal ones; an ASSERT
    // there would return and leave the global pointing at a destroyed local. Both editors are
    // already gone when the previous allocator comes back.
    host::setBlockAllocator(previous);
    engine::TextEditor plain(ui::Rect(0, 0, 10, 3), nullptr, nullptr, nullptr, 200);
    EXPECT_TRUE(plain.valid);
    // The plain editor takes the requested size as it is, without rounding to 4096.
    EXPECT_EQ(plain.capacity, 200);
    EXPECT_TRUE(plain.undoEnabled);
    type(plain, std::string(300, 'p'));
    EXPECT_EQ(plain.length, 300) << "the plain editor grows as needed";
}

} // namespace
