// The frame-difference writer: exact bytes for small changes, nothing for
// an unchanged frame, a bounded full repaint, character insertion and
// deletion for sideways moves, scrolling for rows that moved up or down,
// and - replayed on a terminal model - the right picture after any sequence
// of changes on several terminal types.

#include "VtModel.h"

#include "platform/host/Cp437.h"
#include "platform/host/Unicode.h"
#include "platform/term/ScreenWriter.h"
#include "platform/ui/Glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

namespace {

using term::Charset;
using term::ScreenWriter;
using term::TermCaps;
using termtest::VtModel;

constexpr int ansiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

TermCaps loadCaps(const std::string& name) {
    TermCaps caps;
    std::string why;
    EXPECT_TRUE(TermCaps::load(name, caps, why)) << why;
    return caps;
}

// What the model must show for a frame cell with a code page 437 glyph on
// a terminal with `caps`.
VtModel::Cell expectedCell(const ui::Cell& c, const TermCaps& caps, Charset charset) {
    VtModel::Cell e;
    if (c.ch >= 256) {
        // Only the colours; expectedRow sets the character.
        e = expectedCell(ui::Cell{' ', c.attr}, caps, charset);
        return e;
    }
    if (charset == Charset::Utf8) {
        e.ch = host::cp437ToUnicode(c.ch);
    } else {
        char acs = host::cp437AcsChar(c.ch);
        size_t at = acs ? caps.acsc.find(acs) : std::string::npos;
        while (at != std::string::npos && at % 2 != 0)
            at = caps.acsc.find(acs, at + 1);
        if (at != std::string::npos && at + 1 < caps.acsc.size()) {
            e.ch = static_cast<unsigned char>(caps.acsc[at + 1]);
            e.alternate = true;
        } else {
            e.ch = static_cast<unsigned char>(host::cp437AsciiFallback(c.ch));
        }
    }
    int fg = c.attr & 15, bg = (c.attr >> 4) & 7;
    if (caps.colors == 0) {
        // Monochrome: bold for the bright colours, reverse for a background.
        e.bold = (fg & 8) != 0;
        e.reverse = bg != 0 || (c.attr & 0x80) != 0;
    } else if (caps.colors >= 16) {
        e.fg = ansiOf[fg & 7] + (fg & 8);
        e.bg = ansiOf[bg] + ((c.attr & 0x80) ? 8 : 0);
    } else {
        e.fg = ansiOf[fg & 7];
        e.bg = ansiOf[bg];
        e.bold = (fg & 8) != 0;
    }
    return e;
}

// What the model must show for row y of the frame: a Unicode glyph as
// itself (UTF-8) or as the code page 437 glyph that looks the same or "?"
// (elsewhere), a wide character over its two cells in the colours of the
// first, and a half of one without the other as a blank.
std::vector<VtModel::Cell> expectedRow(const ui::ScreenBuffer& f, int y, const TermCaps& caps,
                                       Charset charset) {
    std::vector<VtModel::Cell> row;
    const int w = f.width();
    for (int x = 0; x < w; ++x) {
        const ui::Cell c = f.at(x, y);
        VtModel::Cell e = expectedCell(c, caps, charset);
        if (c.ch >= 256 && charset == Charset::Ascii) {
            e.ch = '?';
            char32_t single;
            if (c.ch != ui::wideTail) {
                const int byte = host::unicodeToCp437(ui::glyphCodePoints(c.ch, single)[0]);
                if (byte >= 0)
                    e = expectedCell(ui::Cell{static_cast<uint8_t>(byte), c.attr}, caps, charset);
            }
        } else if (c.ch >= 256 && c.ch != ui::wideTail) {
            char32_t single;
            std::u32string_view points = ui::glyphCodePoints(c.ch, single);
            const bool corner = y == f.height() - 1 && x + 2 == w && !caps.newlineGlitch;
            const bool pair = x + 1 < w && f.at(x + 1, y).ch == ui::wideTail && !corner &&
                              host::charWidth(points[0]) == 2;
            if (pair || host::charWidth(points[0]) != 2) {
                e.ch = points[0];
                e.marks = std::u32string(points.substr(1));
                if (host::charWidth(points[0]) == 0) {
                    e.ch = ' ';
                    e.marks = std::u32string(points);
                }
            }
            if (pair) {
                row.push_back(e);
                e.ch = ' ';
                e.marks.clear();
                e.tail = true;
                ++x;
            }
        }
        row.push_back(e);
    }
    return row;
}

// Compares the model's picture with the frame; returns "" or the first
// difference.
// Cells of `ignored`, where given, are not compared.
std::string difference(const VtModel& vt, const ui::ScreenBuffer& frame, const TermCaps& caps,
                       Charset charset,
                       const std::function<bool(int x, int y)>& ignored = nullptr) {
    if (!vt.error().empty()) return "terminal model: " + vt.error();
    for (int y = 0; y < frame.height(); ++y) {
        const std::vector<VtModel::Cell> wanted = expectedRow(frame, y, caps, charset);
        for (int x = 0; x < frame.width(); ++x) {
            if (ignored && ignored(x, y)) continue;
            const VtModel::Cell& want = wanted[static_cast<size_t>(x)];
            const VtModel::Cell& got = vt.at(x, y);
            if (got.ch != want.ch || got.fg != want.fg || got.bg != want.bg ||
                got.bold != want.bold || got.reverse != want.reverse ||
                got.alternate != want.alternate || got.marks != want.marks ||
                got.tail != want.tail || got.cut)
                return "cell " + std::to_string(x) + "," + std::to_string(y) + ": char " +
                       std::to_string(got.ch) + " want " + std::to_string(want.ch) + ", fg " +
                       std::to_string(got.fg) + " want " + std::to_string(want.fg) + ", bg " +
                       std::to_string(got.bg) + " want " + std::to_string(want.bg) +
                       (got.tail != want.tail ? ", tail differs" : "") +
                       (got.cut ? ", a wide character cut by a shift" : "") +
                       (got.marks != want.marks ? ", marks differ" : "");
        }
    }
    if (frame.cursorVisible) {
        if (!vt.cursorVisible()) return "cursor hidden";
        if (vt.cursorX() != frame.cursor.x || vt.cursorY() != frame.cursor.y)
            return "cursor at " + std::to_string(vt.cursorX()) + "," + std::to_string(vt.cursorY());
    } else if (vt.cursorVisible() && !caps.civis.empty()) {
        return "cursor shown";
    }
    return {};
}

void putText(ui::ScreenBuffer& f, int x, int y, const std::string& s, uint8_t attr) {
    for (size_t i = 0; i < s.size() && x + static_cast<int>(i) < f.width(); ++i)
        f.at(x + static_cast<int>(i), y) = ui::Cell{static_cast<uint8_t>(s[i]), attr};
}

// An editor screen: menu bar, a framed window with text, a scroll bar, a
// position indicator on the bottom frame row, and the status line.
ui::ScreenBuffer editorFrame() {
    ui::ScreenBuffer f(80, 25);
    for (int x = 0; x < 80; ++x) {
        f.at(x, 0) = {' ', 0x70};
        f.at(x, 24) = {' ', 0x70};
    }
    putText(f, 1, 0, " File  Edit  Search  Window", 0x70);
    putText(f, 1, 24, "F2 Save  F3 Open  Alt-X Exit", 0x70);
    for (int y = 1; y < 24; ++y)
        for (int x = 0; x < 80; ++x)
            f.at(x, y) = {' ', 0x1E};
    for (int x = 1; x < 79; ++x) {
        f.at(x, 1) = {0xCD, 0x1F};
        f.at(x, 23) = {0xCD, 0x1F};
    }
    f.at(0, 1) = {0xC9, 0x1F};
    f.at(79, 1) = {0xBB, 0x1F};
    f.at(0, 23) = {0xC8, 0x1F};
    f.at(79, 23) = {0xBC, 0x1F};
    for (int y = 2; y < 23; ++y) {
        f.at(0, y) = {0xBA, 0x1F};
        f.at(79, y) = {0xB1, 0x31};
    }
    f.at(79, 2) = {0x1E, 0x31};
    f.at(79, 22) = {0x1F, 0x31};
    f.at(79, 5) = {0xFE, 0x31};
    putText(f, 35, 1, " NOTES.TXT ", 0x1F);
    static const char* lines[] = {
        "The quick brown fox jumps over the lazy dog, then naps.",
        "Pack my box with five dozen liquor jugs before noon today.",
        "How vexingly quick daft zebras jump across the field!",
        "Sphinx of black quartz, judge my vow and keep it well.",
    };
    for (int y = 2; y < 22; ++y)
        putText(f, 1, y, lines[y % 4], 0x1E);
    putText(f, 3, 23, " 12:31 ", 0x1F);
    f.cursor = {31, 12};
    f.cursorVisible = true;
    return f;
}

// Types `ch` at the cursor: the rest of the text area's row (up to
// `lastColumn`) moves right by one, the column number goes up by one, the
// cursor moves right.
void typeAt(ui::ScreenBuffer& f, uint8_t ch, int lastColumn = 78) {
    int y = f.cursor.y;
    for (int x = lastColumn; x > f.cursor.x; --x)
        f.at(x, y) = f.at(x - 1, y);
    f.at(f.cursor.x, y) = {ch, 0x1E};
    f.cursor.x += 1;
    ui::Cell& digit = f.at(8, 23);
    digit.ch = digit.ch == '9' ? '0' : static_cast<uint8_t>(digit.ch + 1);
}

// One of the editor screen's text lines for line number `n`.
std::string textLine(int n) {
    static const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};
    std::string s = std::to_string(n) + ":";
    for (int i = 0; i < n % 9 + 2; ++i)
        s += std::string(" ") + words[(n + i) % 6];
    return s;
}

// The editor screen's window showing the text from line `firstLine` on: the
// text rows 2-22, the scroll bar's thumb, and the line number in the
// position indicator.
void showLines(ui::ScreenBuffer& f, int firstLine) {
    for (int y = 2; y < 23; ++y) {
        for (int x = 1; x < 79; ++x)
            f.at(x, y) = {' ', 0x1E};
        putText(f, 1, y, textLine(firstLine + y - 2), 0x1E);
        if (y > 2 && y < 22) f.at(79, y) = {0xB1, 0x31};
    }
    f.at(79, 3 + firstLine % 19) = {0xFE, 0x31};
    std::string pos = " " + std::to_string(firstLine + 10) + ":1 ";
    putText(f, 3, 23, pos + "ÍÍ", 0x1F);
}

class ScreenWriterTest : public ::testing::Test {
protected:
    TermCaps xterm = loadCaps("xterm-256color");
};

TEST_F(ScreenWriterTest, SmallChangesGiveExactBytes) {
    ScreenWriter w(xterm, Charset::Utf8);
    w.setScreenSize(10, 3);
    ui::ScreenBuffer f(10, 3);
    std::string out;
    w.flush(f, out);

    f.at(3, 1).ch = 'X';
    out.clear();
    w.flush(f, out);
    EXPECT_EQ(out, "\033[2;4HX");

    // Rewriting one unchanged blank beats any cursor motion; only the parts
    // of the attribute that change are sent.
    f.at(5, 1).ch = 'Y';
    f.at(6, 1) = {'Z', 0x1E};
    f.at(7, 1) = {'W', 0x1A};
    out.clear();
    w.flush(f, out);
    EXPECT_EQ(out, " Y\033[93;44mZ\033[92mW");

    // Back to the left: the shortest motion.
    f.at(1, 1).ch = 'V';
    f.at(1, 1).attr = 0x1A;
    out.clear();
    w.flush(f, out);
    EXPECT_EQ(out, "\033[7DV");
}

TEST_F(ScreenWriterTest, UnchangedFrameWritesNothing) {
    ScreenWriter w(xterm, Charset::Utf8);
    w.setScreenSize(80, 25);
    ui::ScreenBuffer f = editorFrame();
    std::string out;
    w.flush(f, out);
    EXPECT_FALSE(out.empty());
    out.clear();
    w.flush(f, out);
    EXPECT_EQ(out, "");
}

TEST_F(ScreenWriterTest, CursorIsShownAndShapedOnlyWhenThatChanges) {
    ScreenWriter w(xterm, Charset::Utf8);
    w.setScreenSize(10, 3);
    ui::ScreenBuffer f(10, 3);
    std::string out;
    w.flush(f, out);
    EXPECT_NE(out.find("\033[?25l"), std::string::npos);

    f.cursorVisible = true;
    f.cursor = {2, 2};
    out.clear();
    w.flush(f, out);
    // The blank rows were erased, which leaves the cursor at the start of
    // the last one: two blanks rewritten are cheaper than any motion.
    EXPECT_EQ(out, "  \033[4 q\033[?12l\033[?25h");

    out.clear();
    w.flush(f, out);
    EXPECT_EQ(out, "");

    f.cursorShape = ui::CursorShape::Block;
    out.clear();
    w.flush(f, out);
    EXPECT_EQ(out, "\033[2 q");

    f.cursorVisible = false;
    out.clear();
    w.flush(f, out);
    EXPECT_EQ(out, "\033[?25l");
}

// The bytes of the cells plus the least the attribute changes in reading
// order can cost (only the changed colours, no reset).
size_t minimalBytes(const ui::ScreenBuffer& f) {
    size_t bytes = 0;
    int fg = -1, bg = -1;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) {
            const ui::Cell& c = f.at(x, y);
            char buf[4];
            bytes += host::encodeUtf8(host::cp437ToUnicode(c.ch), buf);
            int cfg = ansiOf[c.attr & 7] + (c.attr & 8);
            int cbg = ansiOf[(c.attr >> 4) & 7] + ((c.attr & 0x80) ? 8 : 0);
            size_t parts = 0;
            if (cfg != fg) parts += 2;
            if (cbg != bg) parts += cbg >= 8 ? 3 : 2;
            if (cfg != fg && cbg != bg) parts += 1;
            if (parts > 0) bytes += 3 + parts;
            fg = cfg;
            bg = cbg;
        }
    return bytes;
}

TEST_F(ScreenWriterTest, FullRepaintStaysNearTheCellsAndAttributeChanges) {
    ScreenWriter w(xterm, Charset::Utf8);
    w.setScreenSize(80, 25);
    ui::ScreenBuffer f = editorFrame();
    std::string out;
    w.flush(f, out);
    EXPECT_LE(out.size(), minimalBytes(f) * 12 / 10) << "minimal " << minimalBytes(f);
    VtModel vt(80, 25, true, true);
    vt.feed(out);
    EXPECT_EQ(difference(vt, f, xterm, Charset::Utf8), "");
}

TEST_F(ScreenWriterTest, TypingInsideALineInsertsACharacter) {
    struct Case {
        const char* name;
        int lastColumn;  // the last cell that moves
        size_t maxBytes; // after the first key
        bool deletes;    // a character is deleted where the moved cells end
    };
    const Case cases[] = {
        // The frame's right column stays: the moved cells end before it.
        {"inside_the_window", 78, 40, true},
        // The rest of the screen row moves: its last cell is pushed out.
        {"to_the_row_end", 79, 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenWriter w(xterm, Charset::Utf8);
        w.setScreenSize(80, 25);
        ui::ScreenBuffer f = editorFrame();
        std::string out;
        w.flush(f, out);
        VtModel vt(80, 25, true, true);
        vt.feed(out);
        for (int i = 0; i < 5; ++i) {
            typeAt(f, static_cast<uint8_t>('a' + i), c.lastColumn);
            out.clear();
            w.flush(f, out);
            vt.feed(out);
            SCOPED_TRACE("key " + std::to_string(i));
            EXPECT_NE(out.find("\033[@"), std::string::npos) << out;
            EXPECT_EQ(out.find("\033[P") != std::string::npos, c.deletes) << out;
            // The first key also pays for leaving the status line's colours.
            if (i > 0) {
                EXPECT_LE(out.size(), c.maxBytes) << out;
            }
            EXPECT_EQ(difference(vt, f, xterm, Charset::Utf8), "");
        }
    }
}

TEST_F(ScreenWriterTest, DeletingInsideALineDeletesACharacter) {
    ScreenWriter w(xterm, Charset::Utf8);
    w.setScreenSize(80, 25);
    ui::ScreenBuffer f = editorFrame();
    std::string out;
    w.flush(f, out);
    VtModel vt(80, 25, true, true);
    vt.feed(out);
    const int y = f.cursor.y;
    for (int i = 0; i < 2; ++i) {
        for (int x = f.cursor.x; x < 78; ++x)
            f.at(x, y) = f.at(x + 1, y);
        f.at(78, y) = {' ', 0x1E};
        out.clear();
        w.flush(f, out);
        vt.feed(out);
        SCOPED_TRACE("key " + std::to_string(i));
        EXPECT_NE(out.find("\033[P"), std::string::npos) << out;
        if (i > 0) {
            EXPECT_LE(out.size(), 20u);
        }
        EXPECT_EQ(difference(vt, f, xterm, Charset::Utf8), "");
    }
}

// The window's text moves by whole lines (Down at the bottom, Up at the
// top, the mouse wheel): the rows move on the terminal and only the
// uncovered lines, the scroll bar and the indicator are written.
TEST_F(ScreenWriterTest, ScrolledWindowMovesItsRows) {
    struct Case {
        const char* name;
        int by;          // lines the text moves up (negative: down)
        size_t maxBytes; // after the first scroll (about 1,000 when rewritten)
    };
    const Case cases[] = {
        {"down_one_line", 1, 200},
        {"up_one_line", -1, 200},
        {"wheel_down_three", 3, 400},
        {"wheel_up_three", -3, 400},
    };
    for (const char* term : {"xterm-256color", "tmux-256color", "linux"}) {
        TermCaps caps = loadCaps(term);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(term) + " " + c.name);
            ScreenWriter w(caps, Charset::Utf8);
            w.setScreenSize(80, 25);
            ui::ScreenBuffer f = editorFrame();
            int first = 100;
            showLines(f, first);
            std::string out;
            w.flush(f, out);
            VtModel vt(80, 25, caps.newlineGlitch, caps.backColorErase);
            vt.feed(out);
            for (int i = 0; i < 4; ++i) {
                first += c.by;
                showLines(f, first);
                out.clear();
                w.flush(f, out);
                const int scrolls = vt.scrolls();
                vt.feed(out);
                EXPECT_EQ(difference(vt, f, caps, Charset::Utf8), "") << "scroll " << i;
                EXPECT_GT(vt.scrolls(), scrolls) << "scroll " << i;
                // Without back colour erase the uncovered lines are written
                // in full.
                size_t limit = c.maxBytes + (caps.backColorErase ? 0 : 80 * std::abs(c.by));
                if (i > 0) {
                    EXPECT_LE(out.size(), limit) << "scroll " << i;
                }
            }
        }
    }
}

// Moves the text of the editor screen's window up by `by` lines (negative:
// down): the rows move with what they show, typed characters included, and
// the uncovered rows show the lines that come into view.
void moveText(ui::ScreenBuffer& f, int by, int& firstLine) {
    const ui::ScreenBuffer old = f;
    firstLine += by;
    for (int y = 2; y < 23; ++y) {
        const int src = y + by;
        for (int x = 1; x < 79; ++x)
            f.at(x, y) = src >= 2 && src < 23 ? old.at(x, src) : ui::Cell{' ', 0x1E};
        if (src < 2 || src >= 23) putText(f, 1, y, textLine(firstLine + y - 2), 0x1E);
    }
}

// Scroll detection remembers the hashes of the rows the terminal shows; they
// must follow every way the rows change: a frame written without detection
// (a typed key), a full repaint after invalidate(), a frame narrower than the
// screen, and scrolls one after another. After each, a scroll must still
// move all of the band - a row whose hash went wrong would be written - and
// the picture must be right.
TEST_F(ScreenWriterTest, ScrollIsFoundAfterEveryKindOfChange) {
    ScreenWriter w(xterm, Charset::Utf8);
    w.setScreenSize(80, 25);
    ui::ScreenBuffer f = editorFrame();
    int first = 100;
    showLines(f, first);
    std::string out;
    w.flush(f, out);
    VtModel vt(80, 25, true, true);
    vt.feed(out);
    auto show = [&](const ui::ScreenBuffer& frame) {
        out.clear();
        w.flush(frame, out);
        vt.feed(out);
        EXPECT_EQ(difference(vt, frame, xterm, Charset::Utf8), "");
    };
    auto scroll = [&](int by) {
        SCOPED_TRACE("scroll by " + std::to_string(by));
        moveText(f, by, first);
        const int scrolls = vt.scrolls();
        show(f);
        EXPECT_GT(vt.scrolls(), scrolls);
        // About 1,000 bytes where rows are written again.
        EXPECT_LE(out.size(), 100u + 90u * std::abs(by)) << out.size();
    };
    scroll(1);
    scroll(1);
    {
        SCOPED_TRACE("after a typed key");
        f.cursor = {20, 6};
        typeAt(f, 'x');
        show(f);
        scroll(1);
    }
    {
        SCOPED_TRACE("after a repaint");
        w.invalidate();
        show(f);
        scroll(-1);
        scroll(2);
    }
    {
        // Only the typed rows show text: unless their hashes followed the
        // keys, no shift brings two changed rows back.
        SCOPED_TRACE("after keys on the only text rows");
        for (int y = 2; y < 23; ++y) {
            for (int x = 1; x < 79; ++x)
                f.at(x, y) = {' ', 0x1E};
            if (y >= 6 && y < 9)
                putText(f, 1, y, (textLine(y) + textLine(y + 9)).substr(0, 70), 0x1E);
        }
        show(f);
        for (int y = 6; y < 9; ++y) {
            f.cursor = {10, y};
            typeAt(f, static_cast<uint8_t>('a' + y));
            show(f);
        }
        const int scrolls = vt.scrolls();
        moveText(f, 1, first);
        show(f);
        EXPECT_GT(vt.scrolls(), scrolls);
        showLines(f, first);
        show(f);
    }
    {
        SCOPED_TRACE("after a narrower frame");
        ui::ScreenBuffer narrow(60, 25);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 60; ++x)
                narrow.at(x, y) = f.at(x, y);
        putText(narrow, 1, 7, "a narrower frame wrote this row", 0x1E);
        show(narrow);
        for (int x = 0; x < 60; ++x)
            f.at(x, 7) = narrow.at(x, 7);
        show(f);
        scroll(1);
    }
}

// Without a scrolling region, line deletion and insertion move the band;
// without those either, the rows are written as before.
TEST_F(ScreenWriterTest, ScrollingFallsBackToLinesAndThenToWriting) {
    TermCaps lines = xterm;
    lines.csr.clear();
    TermCaps none = lines;
    none.il.clear();
    none.il1.clear();
    none.dl.clear();
    none.dl1.clear();
    for (const TermCaps& caps : {lines, none}) {
        SCOPED_TRACE(caps.il1.empty() ? "no lines" : "lines");
        ScreenWriter w(caps, Charset::Utf8);
        w.setScreenSize(80, 25);
        ui::ScreenBuffer f = editorFrame();
        showLines(f, 7);
        std::string out;
        w.flush(f, out);
        VtModel vt(80, 25, caps.newlineGlitch, caps.backColorErase);
        vt.feed(out);
        for (int by : {1, 1, -2, 5}) {
            showLines(f, 7 + by);
            out.clear();
            w.flush(f, out);
            vt.feed(out);
            EXPECT_EQ(difference(vt, f, caps, Charset::Utf8), "");
        }
        EXPECT_EQ(out.find("[3;23r"), std::string::npos);
        EXPECT_EQ(vt.scrolls() > 0, !caps.il1.empty());
    }
}

TEST_F(ScreenWriterTest, BottomRightCellWithoutNewlineGlitchDoesNotScroll) {
    TermCaps caps = xterm;
    caps.newlineGlitch = false;
    ScreenWriter w(caps, Charset::Utf8);
    w.setScreenSize(6, 2);
    ui::ScreenBuffer f(6, 2);
    putText(f, 0, 0, "abcdef", 0x07);
    putText(f, 0, 1, "ghijkl", 0x17);
    std::string out;
    w.flush(f, out);
    VtModel vt(6, 2, false, true);
    vt.feed(out);
    EXPECT_EQ(difference(vt, f, caps, Charset::Utf8), "");
}

TEST_F(ScreenWriterTest, LeaveSequenceResetsAndPutsTheCursorBelowThePicture) {
    ScreenWriter w(xterm, Charset::Utf8);
    w.setScreenSize(80, 25);
    std::string s = w.leaveSequence();
    EXPECT_NE(s.find("\033[?25h"), std::string::npos);
    EXPECT_NE(s.find("\033[25H\r\n"), std::string::npos) << s;
    // The terminal's own default shape, not terminfo's steady block.
    EXPECT_NE(s.find("\033[0 q"), std::string::npos) << s;
    EXPECT_EQ(s.find("\033[2 q"), std::string::npos) << s;
}

// Puts the UTF-8 text `s` into row y from column x: one cell a character,
// two for a wide one (its glyph and a tail).
void putUtf8(ui::ScreenBuffer& f, int x, int y, std::string_view s, uint8_t attr) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    for (size_t at = 0; at < s.size() && x < f.width();) {
        const host::Utf8Char c = host::nextUtf8Char(p + at, s.size() - at);
        ui::Cell cell;
        cell.ch = ui::glyphOfChar(p + at, c);
        cell.attr = attr;
        f.at(x++, y) = cell;
        if (c.width == 2 && x < f.width()) f.at(x++, y) = {ui::wideTail, attr};
        at += c.bytes;
    }
}

TEST_F(ScreenWriterTest, UnicodeGlyphsAreSentAsTheTerminalShowsThem) {
    struct Case {
        const char* name;
        Charset charset;
        const char* before; // the row's text, flushed first
        const char* after;  // then this, from the same column
        const char* sent;   // what the second flush must send, after its motion
    };
    const Case cases[] = {
        {"wide character covers two columns", Charset::Utf8, "", "a中b", "a中b"},
        // After a character whose width terminals dispute the next cell is
        // addressed absolutely.
        {"emoji", Charset::Utf8, "", "😀!", "😀\033[5G!"},
        {"cluster with its mark", Charset::Utf8, "", "e\u0301x", "e\u0301\033[4Gx"},
        {"mark alone on a blank", Charset::Utf8, "", "\u0301x", " \u0301\033[4Gx"},
        {"narrow text over a wide character", Charset::Utf8, "中中", "ab", "ab"},
        {"wide character over narrow text", Charset::Utf8, "abcd", "a中", "中"},
        {"no Unicode: look-alike or ?", Charset::Ascii, "", "中é λ", "??e ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenWriter w(xterm, c.charset);
        w.setScreenSize(12, 2);
        VtModel vt(12, 2, true, true);
        ui::ScreenBuffer f(12, 2);
        putUtf8(f, 2, 0, c.before, 0x07);
        std::string out;
        w.flush(f, out);
        vt.feed(out);
        for (int x = 2; x < 12; ++x)
            f.at(x, 0) = ui::Cell{};
        putUtf8(f, 2, 0, c.after, 0x07);
        out.clear();
        w.flush(f, out);
        vt.feed(out);
        EXPECT_NE(out.find(c.sent), std::string::npos) << out;
        EXPECT_EQ(difference(vt, f, xterm, c.charset), "");
    }
}

TEST_F(ScreenWriterTest, DisputedWidthMisdrawsOnlyTheCharactersOwnCells) {
    // A terminal whose table gives one code point another width than the
    // program's: after every flush only the cells of the characters holding
    // it may differ from the frame - not the rest of their row, not the row
    // below, not the frame's right edge - while the rows are written, edited
    // in front of and behind such a character, and moved sideways.
    struct Case {
        const char* name;
        const char* text; // row 1 from column 1; it holds the disputed character
        char32_t cp;      // the code point the terminal measures otherwise
        int width;        // its width there
    };
    const Case cases[] = {
        {"emoji drawn narrower", "ab\U0001F600cd \U0001F600 ef", 0x1F600, 1},
        {"spacing vowel sign drawn wider", "x\u0915\u093F yz \u0915\u093F", 0x93F, 1},
        {"combining mark drawn as a column", "ne\u0301e end", 0x301, 1},
        {"emoji at the right edge drawn narrower", "abcdefghijklmnop\U0001F600", 0x1F600, 1},
    };
    TermCaps noErase = xterm;
    noErase.ech.clear(); // the cells are cleared with blanks then
    for (const TermCaps* caps : {&xterm, &noErase}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (caps == &xterm ? "" : ", without ech"));
            constexpr int width = 20, height = 4;
            ScreenWriter w(*caps, Charset::Utf8);
            w.setScreenSize(width, height);
            VtModel vt(width, height, true, caps->backColorErase);
            vt.setWidth(c.cp, c.width);
            ui::ScreenBuffer f(width, height);
            for (int y = 0; y < height; ++y) {
                f.at(0, y) = {0xBA, 0x1F};
                f.at(width - 1, y) = {0xBA, 0x1F};
            }
            putText(f, 1, 2, "row below", 0x1E);
            // The cells of the characters that hold the code point.
            auto ignored = [&](int x, int y) {
                for (int at = x; at >= 0 && at >= x - 1; --at) {
                    const uint32_t g = f.at(at, y).ch;
                    if (g < ui::unicodeGlyphBase || g == ui::wideTail) continue;
                    char32_t single;
                    const std::u32string_view points = ui::glyphCodePoints(g, single);
                    if (points.find(c.cp) == std::u32string_view::npos) continue;
                    return at == x || ui::isWideGlyph(g);
                }
                return false;
            };
            std::string text = c.text;
            std::string out;
            auto show = [&](const char* step) {
                for (int x = 1; x < width - 1; ++x)
                    f.at(x, 1) = {' ', 0x1E};
                putUtf8(f, 1, 1, text.substr(0, std::min(text.size(), size_t{64})), 0x1E);
                f.at(width - 1, 1) = {0xBA, 0x1F}; // the frame's edge stays
                out.clear();
                w.flush(f, out);
                vt.feed(out);
                EXPECT_EQ(difference(vt, f, *caps, Charset::Utf8, ignored), "") << step;
            };
            show("written");
            text[text.size() - 1] = 'Z';
            show("edited behind it");
            text.insert(0, "++");
            show("moved right by an insertion in front");
            text.erase(0, 3);
            show("moved left by a deletion in front");
        }
    }
}

TEST_F(ScreenWriterTest, HalfOfAWideCharacterShowsAsABlank) {
    // The frame's halves without their partner are blanks on the terminal,
    // and the terminal never receives a wide character it cannot show
    // whole: not in the last column, not cut by a changed neighbour.
    ScreenWriter w(xterm, Charset::Utf8);
    w.setScreenSize(6, 2);
    VtModel vt(6, 2, true, true);
    ui::ScreenBuffer f(6, 2);
    std::string out;
    putUtf8(f, 0, 0, "ab中", 0x07);
    f.at(5, 0) = {ui::glyphOfCodePoint(0x4E2D), 0x07}; // a head in the last column
    f.at(0, 1) = {ui::wideTail, 0x07};                 // a tail alone
    w.flush(f, out);
    vt.feed(out);
    EXPECT_EQ(difference(vt, f, xterm, Charset::Utf8), "");
    EXPECT_EQ(out.find("中"), out.rfind("中")) << "sent once";

    // The tail's attribute alone changes: the whole character is sent again.
    f.at(3, 0).attr = 0x1E;
    out.clear();
    w.flush(f, out);
    vt.feed(out);
    EXPECT_NE(out.find("中"), std::string::npos) << out;
    EXPECT_EQ(difference(vt, f, xterm, Charset::Utf8), "");

    // A narrow character over the tail leaves the head a blank in its own
    // colours.
    f.at(3, 0) = {'x', 0x4F};
    out.clear();
    w.flush(f, out);
    vt.feed(out);
    EXPECT_EQ(difference(vt, f, xterm, Charset::Utf8), "");
}

TEST_F(ScreenWriterTest, HalvesShownAsBlanksAreKnownAsBlanks) {
    // The writer remembers the halves without partner as the blanks the
    // terminal shows, wherever they are in the row: a frame with blanks in
    // their place sends nothing. Pairs across the groups of eight cells the
    // writer looks at together are kept whole; row 1 is made of groups of
    // plain pairs, which the writer passes over unless a pair is broken. On
    // a terminal that wraps at once the pair in the bottom-right corner
    // stays blank.
    const uint32_t wide = ui::glyphOfCodePoint(0x4E2D), narrow = ui::glyphOfCodePoint(0x3BB);
    TermCaps caps = xterm;
    caps.newlineGlitch = false;
    ScreenWriter w(caps, Charset::Utf8);
    w.setScreenSize(24, 3);
    VtModel vt(24, 3, false, true);
    ui::ScreenBuffer f(24, 3);
    std::string out;
    const struct {
        int x, y;
        uint32_t ch;
        bool blank; // shown as a blank
    } cells[] = {
        {3, 0, narrow, false},        {4, 0, ui::wideTail, true},  // a tail after a narrow glyph
        {7, 0, wide, false},          {8, 0, ui::wideTail, false}, // a pair across two groups
        {12, 0, wide, true},                                       // a head alone
        {15, 0, wide, false},         {16, 0, ui::wideTail, false}, {17, 0, ui::wideTail, true},
        {23, 0, wide, true}, // a head in the last column
        {1, 1, wide, false},          {2, 1, ui::wideTail, false},  {5, 1, wide, false},
        {6, 1, ui::wideTail, false},  {7, 1, wide, true}, // last in its group, no tail after it
        {9, 1, wide, false},          {10, 1, ui::wideTail, false}, {15, 1, wide, false},
        {16, 1, ui::wideTail, false}, // across two groups
        {17, 1, ui::wideTail, true},  // a second tail
        {20, 1, wide, false},         {21, 1, ui::wideTail, false}, {22, 1, narrow, false},
        {23, 1, ui::wideTail, true},  {3, 2, wide, false},          {4, 2, ui::wideTail, false},
        {22, 2, wide, true},          {23, 2, ui::wideTail, true}, // the corner
    };
    for (const auto& c : cells)
        f.at(c.x, c.y) = {c.ch, 0x07};
    w.flush(f, out);
    vt.feed(out);
    ASSERT_EQ(difference(vt, f, caps, Charset::Utf8), "");
    for (const auto& c : cells)
        if (c.blank) f.at(c.x, c.y) = {' ', 0x07};
    out.clear();
    w.flush(f, out);
    EXPECT_EQ(out, "");
    // The pairs are known as pairs: a narrow glyph over a head is sent.
    for (int y : {0, 1}) {
        f.at(y == 0 ? 7 : 15, y) = {'x', 0x07};
        f.at(y == 0 ? 8 : 16, y) = {' ', 0x07};
    }
    out.clear();
    w.flush(f, out);
    vt.feed(out);
    EXPECT_EQ(std::count(out.begin(), out.end(), 'x'), 2) << out;
    EXPECT_EQ(difference(vt, f, caps, Charset::Utf8), "");
}

TEST_F(ScreenWriterTest, TextWithWideCharactersMovesByWholeCharacters) {
    // A line of a window (columns 0-27; a scroll bar in column 29) changes
    // as the editor changes it: the rest of the line moves and the
    // terminal moves it, whole characters only.
    struct Case {
        const char* name;
        const char* before;
        const char* after;
        const char* shift; // the insertion or deletion sent
        size_t maxBytes;   // about 40 when the line is written again
    };
    const Case cases[] = {
        {"letter typed", "ab中文字体天地玄黄", "abx中文字体天地玄黄", "\033[@", 28},
        {"wide character typed", "ab中文字体天地玄黄", "ab日中文字体天地玄黄", "\033[2@", 32},
        {"letter deleted", "abx中文字体天地玄黄", "ab中文字体天地玄黄", "\033[P", 28},
        {"wide character deleted", "ab中文字体天地玄黄", "ab文字体天地玄黄", "\033[2P", 31},
        // The first character is cut by the window's edge: a blank there.
        {"view moved by half a character", "中文字体天地玄黄", " 文字体天地玄黄", "\033[P", 26},
        {"Greek letter typed", "αβγδεζηθ中文字体", "αβγλδεζηθ中文字体", "\033[@", 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenWriter w(xterm, Charset::Utf8);
        w.setScreenSize(30, 2);
        VtModel vt(30, 2, true, true);
        ui::ScreenBuffer f(30, 2);
        for (int x = 0; x < 28; ++x)
            f.at(x, 0) = ui::Cell{' ', 0x1E};
        f.at(29, 0) = {0xB1, 0x31};
        putUtf8(f, 0, 0, c.before, 0x1E);
        std::string out;
        w.flush(f, out);
        vt.feed(out);
        for (int x = 0; x < 28; ++x)
            f.at(x, 0) = ui::Cell{' ', 0x1E};
        putUtf8(f, 0, 0, c.after, 0x1E);
        out.clear();
        w.flush(f, out);
        vt.feed(out);
        EXPECT_NE(out.find(c.shift), std::string::npos) << out;
        EXPECT_LE(out.size(), c.maxBytes) << out;
        EXPECT_EQ(difference(vt, f, xterm, Charset::Utf8), "");
    }
}

// Random changes of every kind, replayed on the terminal model: after each
// flush the model must show the frame. `seed` keeps runs repeatable.
// Returns how many scroll operations the terminal saw.
// With `narrowEmoji` the terminal model draws U+1F600 in one column, as a
// terminal with an old table does: then only that character's cells may
// differ from the frame.
int randomEdits(const TermCaps& caps, Charset charset, int width, int height, unsigned seed,
                bool narrowEmoji = false) {
    ScreenWriter w(caps, charset);
    w.setScreenSize(width, height);
    VtModel vt(width, height, caps.newlineGlitch, caps.backColorErase);
    if (narrowEmoji) vt.setWidth(0x1F600, 1);
    ui::ScreenBuffer f(width, height);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const uint8_t attrs[] = {0x07, 0x1E, 0x1F, 0x70, 0x31, 0x4F, 0x8E, 0x0A, 0xF0};
    // Code page 437 glyphs, and Unicode ones: with and without a code page
    // 437 look-alike, a line drawing one, a cluster, a zero-width mark
    // alone, and the halves of wide characters on their own.
    const std::u8string cluster = u8"e\u0301";
    const auto* clusterBytes = reinterpret_cast<const uint8_t*>(cluster.data());
    const uint32_t chars[] = {
        'a',
        'b',
        ' ',
        0xCD,
        0xBA,
        0xB1,
        0x0F,
        0x7F,
        0x81,
        0x00,
        ui::glyphOfCodePoint(0xE9),
        ui::glyphOfCodePoint(0x3BB),
        ui::glyphOfCodePoint(0x2500),
        ui::glyphOfChar(clusterBytes, host::nextUtf8Char(clusterBytes, cluster.size())),
        ui::glyphOfCodePoint(0x301),
        ui::wideTail,
        ui::glyphOfCodePoint(0x4E2D)};
    constexpr int charCount = sizeof(chars) / sizeof(chars[0]);
    const uint32_t wide[] = {ui::glyphOfCodePoint(0x4E2D), ui::glyphOfCodePoint(0x1F600),
                             ui::glyphOfCodePoint(0xAC00)};
    auto randomCell = [&] {
        ui::Cell c;
        c.ch = chars[pick(charCount)];
        c.attr = attrs[pick(9)];
        return c;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            f.at(x, y) = randomCell();
    // Another frame the writer is handed now and then: the writer skips
    // rows by their versions, which must hold across buffers and copies.
    ui::ScreenBuffer other = f;
    std::string out;
    for (int step = 0; step < 300; ++step) {
        switch (pick(11)) {
        case 9:
        case 10: { // wide characters, their tails now and then in another attribute
            for (int i = pick(4); i >= 0; --i) {
                const int x = pick(width), y = pick(height);
                ui::Cell head;
                head.ch = wide[pick(3)];
                head.attr = attrs[pick(9)];
                f.at(x, y) = head;
                if (x + 1 < width)
                    f.at(x + 1, y) = {ui::wideTail, pick(4) ? head.attr : attrs[pick(9)]};
            }
            break;
        }
        case 0: // a few scattered cells
            for (int i = pick(5); i >= 0; --i)
                f.at(pick(width), pick(height)) = randomCell();
            break;
        case 1: { // insertion inside a row
            int y = pick(height), at = pick(width), k = 1 + pick(3);
            int end = at + pick(width - at);
            for (int x = end; x >= at + k; --x)
                f.at(x, y) = f.at(x - k, y);
            for (int x = at; x < at + k && x <= end; ++x)
                f.at(x, y) = randomCell();
            break;
        }
        case 2: { // deletion inside a row
            int y = pick(height), at = pick(width), k = 1 + pick(3);
            int end = at + pick(width - at);
            for (int x = at; x + k <= end; ++x)
                f.at(x, y) = f.at(x + k, y);
            for (int x = std::max(at, end - k + 1); x <= end; ++x)
                f.at(x, y) = randomCell();
            break;
        }
        case 3: { // a whole row, random or mostly blanks in one attribute
            const bool blanks = pick(2) != 0;
            const ui::Cell blank{' ', attrs[pick(9)]};
            for (int x = 0, y = pick(height); x < width; ++x)
                f.at(x, y) = blanks && pick(8) ? blank : randomCell();
            break;
        }
        case 4: // the cursor
            f.cursorVisible = pick(3) != 0;
            f.cursor = {pick(width), pick(height)};
            f.cursorShape = pick(2) ? ui::CursorShape::Block : ui::CursorShape::Underline;
            break;
        case 5:
        case 6: { // a band of rows moves up or down; new rows come in
            int top = pick(height), bottom = top + pick(height - top);
            int rows = bottom - top + 1;
            int by = (1 + pick(std::max(1, rows - 1))) * (pick(2) ? 1 : -1);
            if (std::abs(by) >= rows) break;
            ui::ScreenBuffer old = f;
            for (int y = top; y <= bottom; ++y) {
                int src = y + by;
                bool inside = src >= top && src <= bottom;
                uint8_t blankAttr = attrs[pick(9)];
                for (int x = 0; x < width; ++x)
                    f.at(x, y) = inside    ? old.at(x, src)
                                 : pick(3) ? ui::Cell{' ', blankAttr}
                                           : randomCell();
            }
            // A few cells inside the band change as well (a scroll bar).
            for (int i = pick(3); i > 0; --i)
                f.at(pick(width), top + pick(rows)) = randomCell();
            break;
        }
        case 7: // another buffer, or a copy of this one that changes next
            if (pick(2))
                std::swap(f, other);
            else
                other = f;
            break;
        default: // the corners, where wrapping matters
            f.at(width - 1, pick(height)) = randomCell();
            f.at(width - 1, height - 1) = randomCell();
            f.at(0, pick(height)) = randomCell();
            break;
        }
        out.clear();
        w.flush(f, out);
        vt.feed(out);
        const uint32_t emoji = ui::glyphOfCodePoint(0x1F600);
        auto emojiCell = [&](int x, int y) {
            return f.at(x, y).ch == emoji || (x > 0 && f.at(x - 1, y).ch == emoji);
        };
        std::string diff = difference(vt, f, caps, charset,
                                      narrowEmoji ? std::function<bool(int, int)>(emojiCell)
                                                  : std::function<bool(int, int)>());
        if (!diff.empty()) {
            ADD_FAILURE() << "step " << step << ": " << diff;
            return 0;
        }
    }
    return vt.scrolls();
}

struct TermCase {
    const char* name;
    const char* term;
    Charset charset;
    bool noNewlineGlitch;
    bool noScrollRegion = false; // csr removed
    bool noLines = false;        // il, il1, dl, dl1 removed
};

class RandomEdits : public ::testing::TestWithParam<TermCase> {};

TEST_P(RandomEdits, TerminalShowsTheFrame) {
    const TermCase& tc = GetParam();
    TermCaps caps = loadCaps(tc.term);
    if (tc.noNewlineGlitch) caps.newlineGlitch = false;
    if (tc.noScrollRegion) caps.csr.clear();
    if (tc.noLines) caps.il = caps.il1 = caps.dl = caps.dl1 = "";
    int scrolls = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        scrolls += randomEdits(caps, tc.charset, 23, 7, seed);
        if (seed <= 2) scrolls += randomEdits(caps, tc.charset, 17, 12, seed);
        // Without the newline glitch the only cell of a 1 x 1 screen cannot
        // be written without scrolling; it is left out.
        if (caps.newlineGlitch) randomEdits(caps, tc.charset, 1, 1, seed);
        randomEdits(caps, tc.charset, 2, 3, seed);
        if (tc.charset == Charset::Utf8) {
            SCOPED_TRACE("emoji one column wide on the terminal");
            randomEdits(caps, tc.charset, 23, 7, seed, true);
            randomEdits(caps, tc.charset, 2, 3, seed, true);
        }
    }
    // The moved bands are found wherever the terminal can move rows.
    const bool canMove = !caps.csr.empty() || (!caps.il1.empty() && !caps.dl1.empty());
    EXPECT_EQ(scrolls > 0, canMove) << scrolls;
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RandomEdits,
    ::testing::Values(TermCase{"xterm256_utf8", "xterm-256color", Charset::Utf8, false},
                      TermCase{"xterm256_ascii", "xterm-256color", Charset::Ascii, false},
                      TermCase{"tmux256_utf8", "tmux-256color", Charset::Utf8, false},
                      TermCase{"screen_ascii", "screen", Charset::Ascii, false},
                      TermCase{"linux_utf8", "linux", Charset::Utf8, false},
                      TermCase{"vt100_mono_ascii", "vt100", Charset::Ascii, false},
                      TermCase{"xterm_no_xenl", "xterm-256color", Charset::Utf8, true},
                      TermCase{"xterm_no_csr", "xterm-256color", Charset::Utf8, false, true},
                      TermCase{"xterm_no_csr_no_lines", "xterm-256color", Charset::Utf8, false,
                               true, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
