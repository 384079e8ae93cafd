// The position arithmetic: line starts and ends, character, word and line
// steps, display columns, and all of it with the gap at every offset.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace enginetest;
using engine::TextEditor;

namespace {

// Moves the gap to `p` without selecting anything.
void putGapAt(TextEditor& ed, uint16_t p) {
    // Both ends of the span are the same offset, so the selection stays empty. The tests below
    // rely on this to vary the gap while the text itself stays as it was.
    ed.selectSpan(p, p, false);
}

// Names the call a table row makes, so that rows can be plain data. A new value needs its own case
// in apply(), which would otherwise fall through to its final return.
enum class Op {
    StartOfLine,
    EndOfLine,
    StepForward,
    StepBack,
    NextLineStart,
    PrevLineStart,
    NextWordStart,
    PrevWordStart
};

// The editor is taken as const, so these queries are called without moving the gap that the caller
// has just placed. The offset goes through unchanged, even when it lies inside a character or
// between a CR and its LF.
uint16_t apply(const TextEditor& ed, Op op, uint16_t p) {
    switch (op) {
    case Op::StartOfLine:
        return ed.startOfLine(p);
    case Op::EndOfLine:
        return ed.endOfLine(p);
    case Op::StepForward:
        return ed.stepForward(p);
    case Op::StepBack:
        return ed.stepBack(p);
    case Op::NextLineStart:
        return ed.nextLineStart(p);
    case Op::PrevLineStart:
        return ed.prevLineStart(p);
    case Op::NextWordStart:
        return ed.nextWordStart(p);
    case Op::PrevWordStart:
        return ed.prevWordStart(p);
    }
    // Reached only with a value outside the enumerators, since each of those returns from the
    // switch.
    return 0;
}

// One query and its answer. Because name is also turned into a test name, it must stay unique
// within its table after punctuation and blanks have become underscores. The text is built from a
// literal and so would end at a NUL.
struct PositionCase {
    const char* name;
    std::string text;
    Op op;
    uint16_t from;
    uint16_t expected;
};

// A CR ends a line, alone or with an LF after it, while a lone LF is an ordinary character.
// Stepping to the next word passes the rest of the current word and then the separators: in "foo,
// bar" offset 0 passes "foo" and ", " to reach 5. Stepping back from 5 passes the separators first
// and then the word, giving 0. A start of line can lie after the offset asked about: between CR
// and LF in "x\r\ny", offset 2 gives 3.
const PositionCase positionCases[] = {
    {"empty start of line", "", Op::StartOfLine, 0, 0},
    {"empty end of line", "", Op::EndOfLine, 0, 0},
    {"empty step forward", "", Op::StepForward, 0, 0},
    {"empty step back", "", Op::StepBack, 0, 0},
    {"crlf step forward over the pair", "ab\r\ncd", Op::StepForward, 2, 4},
    {"crlf step back over the pair", "ab\r\ncd", Op::StepBack, 4, 2},
    {"crlf end of line is the CR", "ab\r\ncd", Op::EndOfLine, 0, 2},
    {"end of line at a CR is the CR", "ab\r\ncd", Op::EndOfLine, 2, 2},
    {"crlf start of line after the LF", "ab\r\ncd", Op::StartOfLine, 5, 4},
    {"crlf next line start", "ab\r\ncd", Op::NextLineStart, 1, 4},
    {"crlf prev line start", "ab\r\ncd", Op::PrevLineStart, 4, 0},
    {"last line end is the length", "ab\r\ncd", Op::EndOfLine, 4, 6},
    {"next line start on last line", "ab\r\ncd", Op::NextLineStart, 5, 6},
    {"step forward at the end stays", "ab", Op::StepForward, 2, 2},
    {"step forward onto the end", "a\r", Op::StepForward, 1, 2},
    {"step back from 1", "\r\n", Op::StepBack, 1, 0},
    {"lone CR step forward one byte", "a\rb", Op::StepForward, 1, 2},
    {"lone CR ends a line", "a\rb", Op::StartOfLine, 3, 2},
    {"lone CR next line start", "a\rb", Op::NextLineStart, 0, 2},
    {"lone LF is ordinary: start", "a\nb", Op::StartOfLine, 3, 0},
    {"lone LF is ordinary: end", "a\nb", Op::EndOfLine, 0, 3},
    {"lone LF step back one byte", "a\nb", Op::StepBack, 2, 1},
    {"LF CR: the CR ends the line", "a\n\rb", Op::EndOfLine, 0, 2},
    {"start of line just after CR LF", "x\r\n", Op::StartOfLine, 3, 3},
    {"start of line between CR and LF", "x\r\ny", Op::StartOfLine, 2, 3},
    {"word forward from inside a word", "foo, bar", Op::NextWordStart, 0, 5},
    {"word forward from the comma", "foo, bar", Op::NextWordStart, 3, 5},
    {"word forward at the last word", "foo, bar", Op::NextWordStart, 6, 8},
    {"word back from inside bar", "foo, bar", Op::PrevWordStart, 6, 5},
    {"word back from the start of bar", "foo, bar", Op::PrevWordStart, 5, 0},
    {"word back at 0", "foo", Op::PrevWordStart, 0, 0},
    {"word step stops at byte 0x84",
     "ab\x84"
     "cd",
     Op::NextWordStart, 0, 3},
    {"underscore and digits are word chars", "a_1 b", Op::NextWordStart, 0, 4},
    {"word forward over CR LF", "ab\r\n\r\ncd", Op::NextWordStart, 0, 6},
    {"word back over CR LF", "ab\r\n\r\ncd", Op::PrevWordStart, 6, 0},
};

class PositionTable : public ::testing::TestWithParam<PositionCase> {};

// The answer must depend on the text and the offset alone, so one editor is asked the same
// question again after each gap move.
TEST_P(PositionTable, HoldsWithTheGapAnywhere) {
    const PositionCase& c = GetParam();
    PolicyEditor ed;
    setText(ed, c.text);
    // The bound is inclusive because the gap may also stand after the last byte; an empty text
    // still gets one round, at 0. The counter has 16 bits, so a text of 65535 bytes would make it
    // wrap and never finish.
    for (uint16_t gap = 0; gap <= c.text.size(); ++gap) {
        putGapAt(ed, gap);
        EXPECT_EQ(apply(ed, c.op, c.from), c.expected) << "gap at " << gap;
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, PositionTable, ::testing::ValuesIn(positionCases),
                         [](const auto& info) {
                             // A copy, because the replacement below works in place and the table
                             // is const.
                             std::string n = info.param.name;
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so "lone LF is ordinary: end" becomes "lone_LF_is_ordinary__end".
                             // The cast matters because isalnum is undefined for negative char
                             // values.
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// An offset and the display column where its character begins. The pair must hold in both
// directions, so a column within a TAB's blanks does not belong here: in "a\tb" column 5 leads to
// offset 1, but offset 1 is at column 1. TAB stops are 8 columns apart, so a TAB at column 7 fills
// a single cell and one at column 8 fills eight.
struct ColumnCase {
    const char* name;
    std::string line;
    uint16_t offset;
    int16_t column;
};

// columnOf(0, offset) == column, and offsetAtColumn(0, column) == offset.
const ColumnCase columnCases[] = {
    {"plain", "abc", 2, 2},
    {"tab at 1 ends at 8", "a\tb", 2, 8},
    {"tab at 8 ends at 16", "abcdefgh\tx", 9, 16},
    {"two tabs", "\t\tx", 2, 16},
    {"tab at 7 takes one column", "abcdefg\tx", 8, 8},
    {"LF takes one column", "a\nb", 2, 2},
};

TEST(Columns, ColumnOfAndOffsetAtColumnAgree) {
    for (const ColumnCase& c : columnCases) {
        PolicyEditor ed;
        setText(ed, c.line);
        EXPECT_EQ(ed.columnOf(0, c.offset), c.column) << c.name;
        EXPECT_EQ(ed.offsetAtColumn(0, c.column), c.offset) << c.name;
    }
}

// Offsets in this text: a 0, TAB 1, b 2, CR 3, LF 4, x 5, y 6, length 7. The TAB covers columns 1
// to 7, and a column on any of them gives the TAB's own offset.
TEST(Columns, OffsetAtColumnInsideATabOrBeyondTheLine) {
    PolicyEditor ed;
    setText(ed, "a\tb\r\nxy");
    EXPECT_EQ(ed.offsetAtColumn(0, 5), 1) << "inside the TAB's blanks";
    EXPECT_EQ(ed.offsetAtColumn(0, 7), 1);
    EXPECT_EQ(ed.offsetAtColumn(0, 100), 3) << "beyond the line: its CR";
    EXPECT_EQ(ed.offsetAtColumn(5, 100), 7) << "beyond the last line: the length";
    EXPECT_EQ(ed.offsetAtColumn(0, 0), 0);
    EXPECT_EQ(ed.offsetAtColumn(2, -3), 2) << "a negative column leaves p";
}

// A move by a signed number of lines, negative for up. What is kept is the display column of the
// starting offset, not its byte distance from the line start.
struct LinesCase {
    const char* name;
    uint16_t from;
    int16_t lines;
    uint16_t expected;
};

// Lines: "0123456789" CR LF "abc" CR LF TAB "x" CR LF "long line here"
const std::string linesText = "0123456789\r\nabc\r\n\tx\r\nlong line here";
// The lines start at 0, 12, 17 and 21, and the length is 35. Offset 19 is after TAB and x, at
// column 9, so one line down gives 21 + 9 = 30. Moving up from the first line gives 0 and moving
// down from the last gives the length; neither keeps the column.
const LinesCase linesCases[] = {
    {"up on line 0 gives 0 even at column 7", 7, -1, 0},
    {"up many lines from line 2 gives 0", 18, -5, 0},
    {"down clamps to a short line's end", 10, 1, 15},
    {"down keeps the column", 2, 1, 14},
    {"down on the last line gives length", 25, 1, 35},
    {"down past the end gives length", 0, 10, 35},
    {"column inside a TAB lands on the TAB", 3, 2, 17},
    {"down from after the TAB keeps column 9", 19, 1, 30},
    {"zero lines stays", 13, 0, 13},
    {"up one from the middle of line 1", 14, -1, 2},
};

TEST(MoveByLines, TargetsAndBothEnds) {
    PolicyEditor ed;
    setText(ed, linesText);
    for (const LinesCase& c : linesCases) {
        for (uint16_t gap : {uint16_t(0), uint16_t(12), uint16_t(35)}) {
            putGapAt(ed, gap);
            EXPECT_EQ(ed.moveByLines(c.from, c.lines), c.expected) << c.name << ", gap " << gap;
        }
    }
}

TEST(ResetText, CountsLinesAndClearsTheState) {
    PolicyEditor ed;
    // Set beforehand so that the check for false below proves the flag was cleared.
    ed.modified = true;
    setText(ed, "a\rb\r\nc\rd\n");
    // The two lone CRs and the CR LF pair make three line ends, hence four lines; the final LF is
    // ordinary and adds none.
    EXPECT_EQ(ed.extent.y, 4);
    EXPECT_EQ(ed.extent.x, 256);
    EXPECT_FALSE(ed.modified);
    EXPECT_EQ(ed.cursor, 0);
    // The gap takes up all the capacity the text does not use.
    EXPECT_EQ(ed.gapSize, ed.capacity - ed.length);
    EXPECT_EQ(textOf(ed), "a\rb\r\nc\rd\n");
}

TEST(CursorPos, FollowsGapMovesOverLinesAndTabs) {
    PolicyEditor ed;
    setText(ed, "ab\r\n\tc\rxy");
    struct {
        uint16_t p;
        int16_t col, line;
    } expect[] = {{0, 0, 0}, {2, 2, 0}, {4, 0, 1}, {5, 8, 1},
                  {6, 9, 1}, {7, 0, 2}, {9, 2, 2}, {3, 0, 1}};
    for (auto e : expect) {
        putGapAt(ed, e.p);
        EXPECT_EQ(ed.cursorPos, engine::TextPoint(e.col, e.line)) << "at " << e.p;
        EXPECT_EQ(ed.topLine, e.line);
        EXPECT_EQ(ed.topPtr, ed.startOfLine(e.p));
    }
}

// --- UTF-8 texts ------------------------------------------------------------

// A line of every kind of character, then a second line:
//   0 a | 1 é (2 bytes) | 3 e + combining acute (3) | 6 中 (3, wide) |
//   9 😀 (4, wide) | 13 invalid byte FF | 14 TAB | 15 x | 16 CR LF | 18 Σ (2)
const std::string mixed = "a\xC3\xA9"
                          "e\xCC\x81\xE4\xB8\xAD\xF0\x9F\x98\x80\xFF\tx\r\n\xCE\xA3";

TEST(Utf8Text, TheKindIsDecidedWhenATextIsDeclared) {
    // The first row cuts mixed just before its invalid byte at 13, so the same characters appear
    // once as valid UTF-8 and once not. Validity alone is not enough: the last two rows are byte
    // texts because of the locale.
    struct Row {
        const char* name;
        bool utf8Locale;
        std::string text;
        engine::TextKind kind;
    } rows[] = {
        {"valid UTF-8", true, mixed.substr(0, 13), engine::TextKind::Utf8},
        {"an empty text", true, "", engine::TextKind::Utf8},
        {"ASCII", true, "plain", engine::TextKind::Utf8},
        {"an invalid byte", true, mixed, engine::TextKind::Bytes},
        {"code page 437 umlaut", true,
         "M\x81"
         "ller",
         engine::TextKind::Bytes},
        {"another locale, valid UTF-8", false, "\xC3\xA9", engine::TextKind::Bytes},
        {"another locale, empty", false, "", engine::TextKind::Bytes},
    };
    for (const Row& r : rows) {
        // Created before the editor and destroyed after it, so the locale is in force when the
        // text is declared and the kind is chosen.
        ScopedUtf8Locale locale(r.utf8Locale);
        PolicyEditor ed;
        setText(ed, r.text);
        EXPECT_EQ(ed.textKind(), r.kind) << r.name;
    }
    // Once UTF-8, a text stays UTF-8 whatever bytes arrive.
    ScopedUtf8Locale locale;
    PolicyEditor ed;
    setText(ed, "ab");
    // A lone FF would have made this a byte text had it been there when the text was declared.
    ed.insertBytes(reinterpret_cast<const uint8_t*>("\xFF"), 1, false);
    EXPECT_EQ(ed.textKind(), engine::TextKind::Utf8);
}

// A character is a base letter together with its combining marks. Started inside one, a step takes
// what it finds there: from 4 the mark is passed by itself to 6, and from 7, a continuation byte
// of the CJK character, the step is a single byte to 8.
const PositionCase utf8Cases[] = {
    {"ascii", mixed, Op::StepForward, 0, 1},
    {"two-byte letter", mixed, Op::StepForward, 1, 3},
    {"letter with its mark", mixed, Op::StepForward, 3, 6},
    {"wide CJK", mixed, Op::StepForward, 6, 9},
    {"emoji", mixed, Op::StepForward, 9, 13},
    {"invalid byte", mixed, Op::StepForward, 13, 14},
    {"CR LF still one step", mixed, Op::StepForward, 16, 18},
    {"last character", mixed, Op::StepForward, 18, 20},
    {"back over the last character", mixed, Op::StepBack, 20, 18},
    {"back over CR LF", mixed, Op::StepBack, 18, 16},
    {"back over the invalid byte", mixed, Op::StepBack, 14, 13},
    {"back over the emoji", mixed, Op::StepBack, 13, 9},
    {"back over CJK", mixed, Op::StepBack, 9, 6},
    {"back over the letter and mark", mixed, Op::StepBack, 6, 3},
    {"back over the two-byte letter", mixed, Op::StepBack, 3, 1},
    {"from inside: the mark alone", mixed, Op::StepForward, 4, 6},
    {"from inside: a stray continuation byte", mixed, Op::StepForward, 7, 8},
    {"back from inside the mark", mixed, Op::StepBack, 5, 4},
    {"back from inside CJK", mixed, Op::StepBack, 8, 7},
    {"words: Greek and CJK are letters",
     "w\xC3\xB6rd \xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1, \xE4\xB8\xAD\xE6\x96\x87",
     Op::NextWordStart, 0, 6},
    {"words: after the Greek word",
     "w\xC3\xB6rd \xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1, \xE4\xB8\xAD\xE6\x96\x87",
     Op::NextWordStart, 6, 18},
    {"words: back over CJK", "ab \xE4\xB8\xAD\xE6\x96\x87", Op::PrevWordStart, 9, 3},
    {"words: a letter with a mark is one", "x e\xCC\x81t", Op::PrevWordStart, 6, 2},
    {"words: the euro sign separates",
     "a\xE2\x82\xAC"
     "b",
     Op::NextWordStart, 0, 4},
    {"words: an invalid byte separates",
     "a\xFF"
     "b",
     Op::NextWordStart, 0, 2},
};

class Utf8PositionTable : public ::testing::TestWithParam<PositionCase> {};

// The gap is put at every byte offset, also inside characters, where a
// character lies on both sides of it. The texts hold invalid bytes, so
// they are made UTF-8 texts by pasting into an empty one.
TEST_P(Utf8PositionTable, HoldsWithTheGapAnywhere) {
    const PositionCase& c = GetParam();
    ScopedUtf8Locale locale;
    PolicyEditor ed;
    setUtf8Text(ed, c.text);
    // Stops here because the expected offsets hold for UTF-8 alone: in a byte text, a step forward
    // from 1 would give 2 instead of 3.
    ASSERT_EQ(ed.textKind(), engine::TextKind::Utf8);
    for (uint16_t gap = 0; gap <= c.text.size(); ++gap) {
        putGapAt(ed, gap);
        EXPECT_EQ(apply(ed, c.op, c.from), c.expected) << "gap at " << gap;
    }
}

INSTANTIATE_TEST_SUITE_P(Utf8Positions, Utf8PositionTable, ::testing::ValuesIn(utf8Cases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(Utf8Text, ColumnsCountDisplayWidths) {
    // The invalid byte goes: TAB 13 (at column 7), x 14, CR 15.
    std::string line = mixed;
    // Without this byte the string is valid, so setText gives a UTF-8 text. Offsets after it drop
    // by one: the second line starts at 17 and the length is 19.
    line.erase(13, 1);
    // The widths add up as a 1, é 1, e with its mark 1, CJK 2 and emoji 2, which makes 7. The TAB
    // then fills one cell to column 8, and x ends at 9.
    struct Row {
        const char* name;
        uint16_t offset;
        int16_t column;
    } rows[] = {
        {"line start", 0, 0},           {"after a", 1, 1},   {"after é", 3, 2},
        {"after e and its mark", 6, 3}, {"after CJK", 9, 5}, {"after the emoji", 13, 7},
        {"after the TAB", 14, 8},       {"after x", 15, 9},
    };
    const std::string tabs = "\xE4\xB8\xAD\tx\t"; // TAB stops by display column
    ScopedUtf8Locale locale;
    PolicyEditor ed;
    setText(ed, line);
    ASSERT_EQ(ed.textKind(), engine::TextKind::Utf8);
    // Three of these gaps split a character: 4 parts the e from its mark, 7 lies within the CJK
    // bytes and 11 within the emoji. The others are the two ends of the text.
    for (uint16_t gap : {uint16_t(0), uint16_t(4), uint16_t(7), uint16_t(11), uint16_t(19)}) {
        putGapAt(ed, gap);
        for (const Row& r : rows) {
            EXPECT_EQ(ed.columnOf(0, r.offset), r.column) << r.name << ", gap " << gap;
            EXPECT_EQ(ed.offsetAtColumn(0, r.column), r.offset) << r.name << ", gap " << gap;
        }
        EXPECT_EQ(ed.columnOf(0, 4), 3) << "a character that begins before p counts whole";
        EXPECT_EQ(ed.offsetAtColumn(0, 4), 6) << "the right half of CJK";
        EXPECT_EQ(ed.offsetAtColumn(0, 6), 9) << "the right half of the emoji";
        EXPECT_EQ(ed.offsetAtColumn(0, 100), 15) << "beyond the line: its CR";
        EXPECT_EQ(ed.columnOf(17, 19), 1) << "Σ on the next line";
        // The stored cursor column has to match one measured afresh from the line start, also when
        // the cursor is inside a character.
        EXPECT_EQ(ed.cursorPos.x, ed.columnOf(ed.startOfLine(gap), gap));
    }
    setText(ed, tabs);
    EXPECT_EQ(ed.columnOf(0, 4), 8) << "a TAB after a wide character";
    // x ends at column 9, so the second TAB runs on to 16.
    EXPECT_EQ(ed.columnOf(0, 6), 16);
    EXPECT_EQ(ed.offsetAtColumn(0, 5), 3) << "inside the TAB's blanks";

    // The same bytes in a byte text take a column each.
    PolicyEditor bytes;
    setText(bytes, mixed);
    ASSERT_EQ(bytes.textKind(), engine::TextKind::Bytes);
    EXPECT_EQ(bytes.stepForward(1), 2);
    EXPECT_EQ(bytes.stepBack(13), 12);
    // Thirteen bytes take thirteen columns here, against seven for the same bytes as UTF-8.
    EXPECT_EQ(bytes.columnOf(0, 13), 13);
    EXPECT_EQ(bytes.offsetAtColumn(0, 7), 7);
    EXPECT_EQ(bytes.nextWordStart(0), 3) << "bytes from 128 separate words";
}

// The lines start at 0, 14 and 24, and the length is 30. Byte distance and column differ on the
// first and last lines: offset 6 is column 4, which on the ASCII line is 14 + 4 = 18. A column
// that falls on the right half of a wide character gives that character's start.
TEST(Utf8Text, MovingByLinesKeepsTheDisplayColumn) {
    ScopedUtf8Locale locale;
    PolicyEditor ed;
    // Line 0: four CJK characters (8 columns); line 1: ASCII; line 2: Greek.
    setText(ed, "\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\r\nabcdefgh\r\n"
                "\xCE\xB1\xCE\xB2\xCE\xB3");
    EXPECT_EQ(ed.moveByLines(6, 1), 18) << "from column 4 onto the e";
    EXPECT_EQ(ed.moveByLines(17, -1), 3) << "column 3 is the right half of the second";
    EXPECT_EQ(ed.moveByLines(20, 1), 30) << "column 6 beyond the Greek line: its end";
    EXPECT_EQ(ed.moveByLines(26, -1), 15) << "after the first Greek letter: column 1";
}

} // namespace
