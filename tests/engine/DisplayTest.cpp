// Painting and scrolling through the virtual screen: TAB expansion, the
// selection colours, the 256-column limit (also on views wider than that),
// scroll limits, the scroll-bar exchange and the deferred updates.

#include "EditorTestSupport.h"

#include "platform/host/Cp437.h"
#include "platform/host/Unicode.h"
#include "platform/ui/Glyphs.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Program.h"
#include "platform/ui/ScriptedBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace enginetest;
using engine::TextEditor;

namespace {

constexpr uint8_t normalAttr = 0x1F;   // a blue window's scroller text
constexpr uint8_t selectedAttr = 0x71; // and its selected text

// Stands in for the editor window: a group with a blue window's palette.
class WindowStandIn : public ui::Group {
public:
    using ui::Group::Group;
    std::string_view getPalette() const override { return palette; }
    // A plain member and not a constant, so that a test can swap the palette under a living
    // editor, as KeptRowsFollowEveryKindOfChange does. The assignment tells the editor nothing;
    // the test has to call drawView afterwards.
    std::string_view palette = ui::blueWindowPalette();
};

// Counts full repaints.
class CountingEditor : public PolicyEditor {
public:
    using PolicyEditor::PolicyEditor;
    // Counts first, then paints as usual. Only a paint that goes through draw() raises the
    // counter, so a repaint of a single row by another path leaves it alone;
    // OneRepaintPerLockAndLineRepaintsForPlainEdits rests on that difference.
    void draw() override {
        ++draws;
        PolicyEditor::draw();
    }
    int draws = 0;
};

// Records what the editor shows.
class FakeIndicator : public engine::PositionDisplay {
public:
    FakeIndicator() : engine::PositionDisplay(ui::Rect(0, 0, 1, 1)) {}
    void showPosition(engine::TextPoint pos, bool mod) override {
        last = pos;
        lastModified = mod;
        ++calls;
    }
    engine::TextPoint last;
    bool lastModified = false;
    int calls = 0;
};

struct Screen : ::testing::Test {
    ui::ScriptedBackend screen{40, 8};
    ui::Program program{screen};
    WindowStandIn* window = nullptr;

    // An editor of w x h cells at the screen's top-left corner.
    template <class Editor = CountingEditor>
    Editor* makeEditor(int w, int h, ui::ScrollBar* hb = nullptr, ui::ScrollBar* vb = nullptr,
                       engine::PositionDisplay* ind = nullptr) {
        if (w > screen.screenSize().x) {
            screen.resize(w, screen.screenSize().y);
            program.setScreenSize(w, screen.screenSize().y);
        }
        window = new WindowStandIn(ui::Rect(0, 0, w + 1, h + 1));
        program.insert(window);
        auto* ed = new Editor(ui::Rect(0, 0, w, h), hb, vb, ind);
        window->insert(ed);
        if (hb) window->insert(hb);
        if (vb) window->insert(vb);
        return ed;
    }
    void show() {
        program.updateCursor();
        screen.flush(program.frame());
    }
    // The characters of the top-left w x h cells.
    std::vector<std::string> text(int w, int h) {
        show();
        return screen.text(ui::Rect(0, 0, w, h));
    }
    // The top-left w x h cells as UTF-8: a glyph as its characters, a wide
    // character's tail as nothing. A half of a wide character without its
    // other half (which the screen must never get) shows as '!'.
    std::vector<std::string> picture(int w, int h) {
        show();
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x) {
                const uint32_t g = screen.screen().at(x, y).ch;
                const bool headLeft = x > 0 &&
                                      ui::isUnicodeGlyph(screen.screen().at(x - 1, y).ch) &&
                                      wide(screen.screen().at(x - 1, y).ch);
                if (g == ui::wideTail) {
                    if (!headLeft) row += '!';
                    continue;
                }
                if (!ui::isUnicodeGlyph(g)) {
                    host::appendUtf8(row,
                                     g < 0x80 ? g : host::cp437ToUnicode(static_cast<uint8_t>(g)));
                    continue;
                }
                char32_t single;
                for (char32_t cp : ui::glyphCodePoints(g, single))
                    host::appendUtf8(row, cp);
                if (wide(g) && (x + 1 >= w || screen.screen().at(x + 1, y).ch != ui::wideTail))
                    row += '!';
            }
            rows.push_back(row);
        }
        return rows;
    }
    static bool wide(uint32_t g) { return ui::isWideGlyph(g); }
    // The colours of a row: '.' normal text, '#' selected text, '?' others.
    std::string colours(int y, int w) {
        show();
        std::string s;
        for (int x = 0; x < w; ++x) {
            uint8_t a = screen.attrAt(x, y);
            s += a == normalAttr ? '.' : a == selectedAttr ? '#' : '?';
        }
        return s;
    }
};

// A TAB fills up to the next multiple of 8 and is at least one blank: after "a" it covers columns
// 1 to 7, after "abcdefgh" columns 8 to 15. The last line holds a lone LF, which ends no line but
// takes a cell like a letter.
TEST_F(Screen, TabsExpandToEveryEighthColumn) {
    auto* ed = makeEditor(20, 4);
    setText(*ed, "a\tb\r\n\tx\r\nabcdefgh\tz\r\nab\ncd");
    EXPECT_EQ(text(20, 4), (std::vector<std::string>{
                               "a       b           ",
                               "        x           ",
                               "abcdefgh        z   ",
                               "ab\ncd               ",
                           }));
}

TEST_F(Screen, AScrolledViewWithTabsAndASelection) {
    auto* ed = makeEditor(16, 3);
    setText(*ed, "line0\r\nline1\r\n\tindented\r\nab\tcd\tef\r\nlast line here!!!xyz");
    ed->selectSpan(17, 28, true); // from "dented" to the TAB after "ab"
    ed->scrollView(2, 2);
    EXPECT_EQ(text(16, 3), (std::vector<std::string>{
                               "      indented  ",
                               "      cd      ef",
                               "st line here!!!x",
                           }));
    // Bytes 17 to 27 are selected, the CR at 23 among them. In row 0 the TAB and "in" cover
    // columns 0 to 9, so with two columns scrolled off, the selection starts in cell 8 and the CR
    // carries it on to the edge. In row 1 "ab" is scrolled off and the TAB's columns 2 to 7 become
    // cells 0 to 5.
    EXPECT_EQ(colours(0, 16), "........########") << "a selected CR pads selected";
    EXPECT_EQ(colours(1, 16), "######..........") << "the TAB's blanks are selected";
    EXPECT_EQ(colours(2, 16), "................");
    // The view cursor is placed relative to the scroll position.
    ed->moveCursor(ed->moveByLines(0, 3) + 3, 0); // after the first TAB of "ab\tcd"
    EXPECT_EQ(ed->ui::View::cursor, ui::Point(8 - 2, 3 - 2));
}

TEST_F(Screen, SelectionColoursWholeLinesToTheRightEdge) {
    auto* ed = makeEditor(12, 4);
    setText(*ed, "one\r\ntwo\r\nthree");
    ed->selectSpan(5, 15, false); // "two" CR LF "three": to the end of the text
    EXPECT_EQ(colours(0, 12), "............");
    EXPECT_EQ(colours(1, 12), "############") << "a selected CR colours the rest of the row";
    EXPECT_EQ(colours(2, 12), "#####.......") << "the last line has no CR: padded normal";
    EXPECT_EQ(colours(3, 12), "............") << "rows below the text are blank and normal";
    EXPECT_EQ(text(12, 4)[3], "            ");
}

// Bytes 1 to 3 are selected: "b" in column 1, the TAB in columns 2 to 7 and "c" in column 8, which
// makes eight selected cells out of three bytes.
TEST_F(Screen, ATabInsideTheSelectionShowsSelectedBlanks) {
    auto* ed = makeEditor(20, 1);
    setText(*ed, "ab\tcd");
    ed->selectSpan(1, 4, true);
    EXPECT_EQ(text(20, 1)[0], "ab      cd          ");
    EXPECT_EQ(colours(0, 20), ".########...........");
}

TEST_F(Screen, AScrolledViewShowsColumnsUpTo255Only) {
    auto* ed = makeEditor(10, 2);
    std::string longLine;
    for (int i = 0; i < 300; ++i)
        longLine += static_cast<char>('0' + i % 10);
    setText(*ed, longLine + "\r\nshort");
    ed->scrollView(1000, 0);
    // The row ends at 256 columns, so a 10-column view can start at 246 at the latest. The digits
    // repeat every ten columns, so column 246 shows a 6 and column 255 a 5.
    EXPECT_EQ(ed->scrollPos.x, 246) << "stops at 256 - width";
    EXPECT_EQ(text(10, 2), (std::vector<std::string>{"6789012345", "          "}));
    // The cursor may stand beyond column 255; it is then not shown.
    ed->moveCursor(280, 0);
    EXPECT_EQ(ed->cursorPos.x, 280);
    // Bringing column 280 into view would take a scroll position of 271; the limit of 246 wins and
    // the cursor stays out of sight.
    ed->keepCursorVisible(false);
    EXPECT_EQ(ed->scrollPos.x, 246);
}

// The display rules for one row, byte by byte: the cells of the line at p up
// to column w, with the colour of each byte's run.
std::vector<ui::Cell> referenceRow(const TextEditor& ed, uint16_t p, int w, uint16_t colours) {
    // The packing getColor(0x0201) answers with: the normal colour in the low byte, the selected
    // one in the high byte.
    const uint8_t normal = colours & 0xFF, selected = colours >> 8;
    auto attrAt = [&](uint16_t q) {
        // The cursor stands at one end of the selection, so one of the two ranges is empty and the
        // other is the whole selection. Written this way the rule needs no question about which
        // end it is.
        const bool sel =
            (q >= ed.selectionStart && q < ed.cursor) || (q >= ed.cursor && q < ed.selectionEnd);
        return sel ? selected : normal;
    };
    std::vector<ui::Cell> row;
    // Stays normal when the text ends without a CR. A CR hands its own colour to the rest of the
    // row, which is why a selected line end colours the row to the edge.
    uint8_t pad = normal;
    for (uint16_t q = p; static_cast<int>(row.size()) < w; ++q) {
        if (q >= ed.length) break;
        const uint8_t b = ed.byteAt(q);
        if (b == '\r') {
            pad = attrAt(q);
            break;
        }
        if (b == '\t') {
            // The loop adds a blank before it tests, so a TAB that already stands on a stop, say
            // at column 8, still gives eight blanks up to 16. The row can therefore end up longer
            // than `w`: a TAB at column 9 with w = 10 fills it to 16. Callers must index it and
            // not rely on its size.
            do
                row.push_back(ui::Cell{' ', attrAt(q)});
            while (row.size() % 8);
        } else {
            row.push_back(ui::Cell{b, attrAt(q)});
        }
    }
    while (static_cast<int>(row.size()) < w)
        row.push_back(ui::Cell{' ', pad});
    return row;
}

// A scrolled view formats only the columns it shows; what it shows must
// follow the rules for the whole row, whatever stands left of the scroll
// column: TABs across it, lines that end before it, selected line ends, the
// gap on either side of it and long plain runs.
TEST_F(Screen, AScrolledRowFollowsTheRulesForTheWholeRow) {
    const int w = 10;
    const std::vector<std::string> lines = {
        std::string(40, 'a'),
        "x\tx\tx\tx\tx\tx\tx\tx\tx\t!",
        "abc",
        std::string(30, 'b') + "\t" + std::string(30, 'c') + "\t\tz",
        std::string(17, 'd'),
        std::string(63, 'e') + "\t" + std::string(36, 'f'),
        "\t\t\t\t\t\t\t\tend",
        std::string(300, 'g'),
        "a lone CR\rends a line too",
    };
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    text += "no line break at the end";
    // Nine entries, one of which the lone CR splits in two, and the unterminated last line make 11
    // lines. The view is exactly as high as the text, so each line is compared and nothing scrolls
    // vertically.
    const int rows = static_cast<int>(lines.size()) + 2;
    screen.resize(40, rows + 1);
    program.setScreenSize(40, rows + 1);
    auto* ed = makeEditor(w, rows);
    setText(*ed, text);
    const uint16_t lineB = ed->moveByLines(0, 1), lineF = ed->moveByLines(0, 5);
    struct Selection {
        const char* name;
        uint16_t start, end;
        bool cursorAtStart;
    } selections[] = {
        {"none, gap at the text start", 0, 0, true},
        {"across lines, gap at its end", static_cast<uint16_t>(lineB + 5),
         static_cast<uint16_t>(lineF - 2), false},
        {"across lines, gap at its start", static_cast<uint16_t>(lineB + 5),
         static_cast<uint16_t>(lineF - 2), true},
        {"inside a long line", static_cast<uint16_t>(lineF + 20), static_cast<uint16_t>(lineF + 70),
         false},
        {"to the end of the text", static_cast<uint16_t>(lineF + 3),
         static_cast<uint16_t>(text.size()), true},
    };
    // Columns on both sides of the TAB stops 8, 16, 32 and 64, and 246, the highest position a
    // view of 10 columns can take.
    const int scrollColumns[] = {0,  1,  3,  7,  8,  9,  15, 16,  17,
                                 31, 32, 33, 40, 63, 64, 65, 100, 246};
    for (const Selection& sel : selections) {
        ed->selectSpan(sel.start, sel.end, sel.cursorAtStart);
        const uint16_t colours = ed->getColor(0x0201);
        for (int sx : scrollColumns) {
            ed->scrollView(sx, 0);
            // For the first selection the view already stands at column 0, so the explicit draw
            // makes the frame current whether or not scrollView had to move.
            ed->drawView();
            show();
            for (int y = 0; y < rows; ++y) {
                // The reference row is built from column 0 on, because TAB widths depend on what
                // stands left of the view, and only its cells from `sx` on are compared. At scroll
                // 246 that is a row of 256 cells.
                const std::vector<ui::Cell> whole =
                    referenceRow(*ed, ed->moveByLines(0, static_cast<int16_t>(y)), sx + w, colours);
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(screen.charAt(x, y), whole[sx + x].ch)
                        << sel.name << ", scroll " << sx << ", row " << y << ", column " << x;
                    ASSERT_EQ(screen.attrAt(x, y), whole[sx + x].attr)
                        << sel.name << ", scroll " << sx << ", row " << y << ", column " << x;
                }
            }
        }
    }
}

// Rows painted while nothing is selected are kept by line number and reused
// by later paints, typing keeps the columns before the cursor; after any mix
// of edits, moves, selections, scrolls, resizes and colour changes every row
// must still follow the rules: in a byte text the rules themselves, in a
// UTF-8 text (characters of 1-4 bytes, marks that join the character before
// them, wide characters) the editor's own formatting of the whole line.
TEST_F(Screen, KeptRowsFollowEveryKindOfChange) {
    struct Case {
        const char* name;
        bool utf8;
        std::vector<std::string> typed;
    };
    const Case cases[] = {
        {"byte text", false, {"x", "\t", "\r", "\n", "\r\n", "yz"}},
        {"UTF-8 text",
         true,
         {"x", "\t", "\r", "\r\n", "yz", "\xC3\xBC", "\xE4\xB8\xAD", "\xCC\x81", "\xF0\x9F\x98\x80",
          "a\xCC\x81", "\xCE\xBB"}},
    };
    for (const Case& k : cases) {
        ScopedUtf8Locale locale(k.utf8);
        screen.resize(40, 12);
        program.setScreenSize(40, 12);
        auto* ed = makeEditor(12, 6);
        std::string t;
        for (int i = 0; i < 30; ++i)
            t += std::string(static_cast<size_t>(i * 7 % 23), static_cast<char>('a' + i % 26)) +
                 (i % 5 == 0 ? "\t|" : "") + (k.utf8 && i % 4 == 1 ? "\xE6\x96\x87\xC3\xA9" : "") +
                 (i % 7 == 3 ? "\r" : "\r\n");
        t += std::string(300, 'z') + "\r\nend";
        setText(*ed, t);
        ASSERT_EQ(ed->textKind(), k.utf8 ? engine::TextKind::Utf8 : engine::TextKind::Bytes);
        std::mt19937 random(12345);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 4000; ++step) {
            const int op = pick(12);
            std::string what;
            if (op < 4) {
                const std::string& b =
                    k.typed[static_cast<size_t>(pick(static_cast<int>(k.typed.size())))];
                what = "type " + b;
                ed->insertBytes(reinterpret_cast<const uint8_t*>(b.data()),
                                static_cast<uint16_t>(b.size()), false);
            } else if (op < 6 && ed->length > 0) {
                // A whole character in a UTF-8 text.
                uint16_t at = static_cast<uint16_t>(pick(ed->length));
                if (k.utf8) at = ed->stepBack(ed->stepForward(at));
                what = "delete at " + std::to_string(at);
                ed->selectSpan(at, ed->stepForward(at), false);
                ed->insertBytes(nullptr, 0, false);
            } else if (op < 8) {
                what = "move";
                uint16_t to = static_cast<uint16_t>(pick(ed->length + 1));
                if (k.utf8) to = ed->stepBack(ed->stepForward(to));
                ed->moveCursor(to, 0);
                ed->keepCursorVisible(false);
            } else if (op < 9) {
                what = "select";
                const uint16_t a = static_cast<uint16_t>(pick(ed->length + 1));
                const uint16_t b = static_cast<uint16_t>(pick(ed->length + 1));
                ed->selectSpan(std::min(a, b), std::max(a, b), pick(2) == 0);
            } else if (op < 11) {
                what = "scroll";
                const int dy = pick(2) ? pick(3) - 1 : pick(13) - 6;
                ed->scrollView(ed->scrollPos.x + (pick(4) == 0 ? pick(9) - 4 : 0),
                               ed->scrollPos.y + dy);
                if (pick(8) == 0) ed->scrollView(pick(250), ed->scrollPos.y);
            } else if (pick(2) == 0) {
                what = "resize";
                ed->changeBounds(ui::Rect(0, 0, 8 + pick(6), 3 + pick(4)));
            } else {
                what = "colours";
                window->palette = window->palette == ui::blueWindowPalette()
                                      ? ui::cyanWindowPalette()
                                      : ui::blueWindowPalette();
                ed->drawView();
            }
            show();
            const uint16_t colours = ed->getColor(0x0201);
            const int sx = ed->scrollPos.x, w = ed->width();
            for (int y = 0; y < ed->height(); ++y) {
                const uint16_t p = ed->moveByLines(0, static_cast<int16_t>(ed->scrollPos.y + y));
                std::vector<ui::Cell> whole;
                if (k.utf8) {
                    // The shown columns and one more, whose tail tells that
                    // the last shown one holds half a wide character.
                    const int n = std::min(sx + w + 1, 256);
                    whole.resize(256);
                    ed->buildRow(whole.data(), p, n, colours);
                    if (sx > 0 && whole[sx].ch == ui::wideTail) whole[sx].ch = ' ';
                    if (sx + w < n && whole[sx + w].ch == ui::wideTail) whole[sx + w - 1].ch = ' ';
                } else {
                    whole = referenceRow(*ed, p, sx + w, colours);
                }
                for (int x = 0; x < w; ++x) {
                    const ui::Cell& c = screen.screen().at(x, y);
                    ASSERT_EQ(c.ch, whole[sx + x].ch) << k.name << ", step " << step << " (" << what
                                                      << "), row " << y << ", column " << x;
                    ASSERT_EQ(c.attr, whole[sx + x].attr)
                        << k.name << ", step " << step << " (" << what << "), row " << y
                        << ", column " << x;
                }
            }
        }
        program.remove(window);
        delete window;
    }
}

TEST_F(Screen, AViewWiderThanTheRowBufferIsBlankBeyondColumn255) {
    auto* ed = makeEditor(300, 2);
    ui::ScrollBar bar(ui::Rect(0, 0, 300, 1));
    ed->horizontalBar = &bar;
    std::string longLine(299, 'x');
    // Marks the last column that can show, so that a row cut one column early or late is noticed.
    longLine[255] = 'L';
    setText(*ed, longLine + "\r\n\t\t");
    // The whole text is selected, including the first CR, yet from column 256 on the cells must be
    // blank and normal: the selected padding does not reach past the row's 256 columns.
    ed->selectSpan(0, ed->length, false);
    ed->scrollView(40, 0);
    EXPECT_EQ(ed->scrollPos.x, 0) << "256 - width is negative: no horizontal scrolling";
    ed->keepCursorVisible(true);
    EXPECT_EQ(ed->scrollPos.x, 0);
    const std::vector<std::string> rows = text(300, 2);
    EXPECT_EQ(rows[0].substr(250, 10), "xxxxxL    ");
    EXPECT_EQ(rows[0].find_first_not_of(' ', 256), std::string::npos);
    EXPECT_EQ(rows[1].find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(screen.attrAt(255, 0), selectedAttr);
    EXPECT_EQ(screen.attrAt(256, 0), normalAttr);
    EXPECT_EQ(bar.maxValue(), 0) << "the bar raises its negative maximum to the minimum";
    ed->changeBounds(ui::Rect(0, 0, 300, 2));
    EXPECT_EQ(ed->scrollPos.x, 0);
    // The bar is a local and not part of the window, while the editor lives on until the fixture
    // is torn down, so the editor must let go of it here.
    ed->horizontalBar = nullptr;
}

TEST_F(Screen, ScrollLimitsAndCentring) {
    struct Case {
        const char* name;
        int height;
        int line;
        bool centre;
        int16_t expected;
    } cases[] = {
        {"centre on 20 rows", 20, 100, true, 90},
        {"centre on 21 rows", 21, 100, true, 90},
        {"below the view: bottom row", 20, 100, false, 81},
        {"near the end clamps", 20, 109, true, 91},
    };
    for (const Case& c : cases) {
        auto* ed = makeEditor(30, c.height);
        std::string t;
        for (int i = 0; i < 110; ++i)
            t += "line " + std::to_string(i) + "\r\n";
        t += "last";
        setText(*ed, t);
        ed->moveCursor(ed->moveByLines(0, static_cast<int16_t>(c.line)), 0);
        ed->keepCursorVisible(c.centre);
        EXPECT_EQ(ed->scrollPos.y, c.expected) << c.name;
        if (c.expected == 81) {
            ed->moveCursor(ed->moveByLines(ed->cursor, -50), 0);
            ed->keepCursorVisible(false);
            EXPECT_EQ(ed->scrollPos.y, 50) << "above the view: top row";
        }
        ui::View::destroy(window);
    }
}

// A draw moves to the first shown line from where the last draw found it
// when that is nearer than the cursor's line; an edit above that place must
// not leave the next draw starting from a stale offset.
TEST_F(Screen, EditsAboveTheShownTopAreFollowedByTheNextDraw) {
    struct Case {
        const char* name;
        int editLine;      // where the cursor goes
        const char* bytes; // typed there; nullptr: the line is deleted
        const char* top;   // the first row afterwards
    } cases[] = {
        {"a line break typed above the top", 10, "\r\n", "line 29"},
        {"a line deleted above the top", 10, nullptr, "line 31"},
        {"a letter typed above the top", 10, "x", "line 30"},
        {"a letter typed at the top line's start", 30, "x", "xline 30"},
        {"a line break typed at the top line's start", 30, "\r\n", ""},
        {"a letter typed below the top", 31, "x", "line 30"},
    };
    for (const Case& c : cases) {
        auto* ed = makeEditor(12, 3);
        std::string t;
        for (int i = 0; i < 60; ++i)
            t += "line " + std::to_string(i) + (i == 10 ? " is longer\r\n" : "\r\n");
        setText(*ed, t);
        ed->scrollView(0, 30);
        ASSERT_EQ(text(12, 1)[0], "line 30     ") << c.name;
        const uint16_t at = ed->moveByLines(0, static_cast<int16_t>(c.editLine));
        if (c.bytes) {
            ed->moveCursor(at, 0);
            ed->insertBytes(reinterpret_cast<const uint8_t*>(c.bytes),
                            static_cast<uint16_t>(std::strlen(c.bytes)), false);
        } else {
            ed->selectSpan(at, ed->nextLineStart(at), false);
            ed->insertBytes(nullptr, 0, false);
        }
        ed->scrollView(0, 30);
        ed->drawView();
        EXPECT_EQ(text(12, 1)[0], (c.top + std::string(12, ' ')).substr(0, 12)) << c.name;
        ui::View::destroy(window);
    }
}

TEST_F(Screen, ATextShorterThanTheViewNeverScrolls) {
    ui::ScrollBar* vb = new ui::ScrollBar(ui::Rect(30, 0, 31, 6));
    auto* ed = makeEditor(30, 6, nullptr, vb);
    setText(*ed, "a\r\nb\r\nc");
    // Three lines in six rows would give a limit of -3; it counts as 0 for the position and for
    // the bar.
    ed->scrollView(0, 5);
    EXPECT_EQ(ed->scrollPos.y, 0);
    EXPECT_EQ(vb->maxValue(), 0);
}

// The highest position is the line count less the height. 21 lines give 16 for 5 rows and 18 for 3
// rows, so shrinking has no reason to move the view. For 10 rows the limit falls to 11, and for 30
// rows it would be negative and becomes 0.
TEST_F(Screen, ResizingReclampsTheScrollPosition) {
    auto* ed = makeEditor(20, 5);
    std::string t;
    for (int i = 0; i < 20; ++i)
        t += "l\r\n";
    setText(*ed, t); // 21 lines
    ed->scrollView(0, 100);
    EXPECT_EQ(ed->scrollPos.y, 16);
    ed->changeBounds(ui::Rect(0, 0, 20, 3));
    EXPECT_EQ(ed->scrollPos.y, 16) << "shrinking keeps it";
    ed->changeBounds(ui::Rect(0, 0, 20, 10));
    EXPECT_EQ(ed->scrollPos.y, 11) << "growing lowers it until the last line is at the bottom";
    ed->changeBounds(ui::Rect(0, 0, 20, 30));
    EXPECT_EQ(ed->scrollPos.y, 0);
}

TEST_F(Screen, OneRepaintPerLockAndLineRepaintsForPlainEdits) {
    auto* ed = makeEditor(20, 4);
    setText(*ed, "abc\r\ndef");
    // Filling the editor may already have painted, so the count starts here.
    ed->draws = 0;
    const uint8_t x = 'x';
    ed->insertBytes(&x, 1, false);
    EXPECT_EQ(ed->draws, 0) << "an edit without line breaks repaints only its row";
    EXPECT_EQ(text(20, 1)[0], "xabc                ");
    // While locked, the line break would ask for a full repaint, but it is put off until the lock
    // is released. Both insertions then share a single draw.
    ed->lockUpdates();
    const uint8_t crlf[2] = {13, 10};
    ed->insertBytes(crlf, 2, false);
    ed->insertBytes(&x, 1, false);
    EXPECT_EQ(ed->draws, 0);
    ed->unlockUpdates();
    EXPECT_EQ(ed->draws, 1);
    EXPECT_EQ(text(20, 3), (std::vector<std::string>{"x                   ", "xabc                ",
                                                     "def                 "}));
    ed->unlockUpdates(); // at depth 0 nothing happens
    EXPECT_EQ(ed->draws, 1);
}

TEST_F(Screen, AFailedInsertionShowsTheBytesUpToTheCursorSelected) {
    // Has to be in place before the insertion: the refusal reports engine::dcNoMemory, and the
    // recorder answers it.
    HookRecorder hook;
    auto* ed = makeEditor(12, 1);
    setText(*ed, "abcdefgh");
    ed->selectSpan(2, 5, false);
    ed->refuseGrowth = true;
    std::string big(5000, 'z');
    EXPECT_FALSE(ed->insertBytes(reinterpret_cast<const uint8_t*>(big.data()), 5000, false));
    ed->drawView();
    // The refused insertion replaces nothing, so the three selected bytes 2 to 4 are still there
    // and still selected, with the cursor at 5.
    EXPECT_EQ(colours(0, 12), "..###.......");
}

TEST_F(Screen, CursorBarsAndIndicatorFollowEachFlush) {
    auto* hb = new ui::ScrollBar(ui::Rect(0, 6, 20, 7));
    auto* vb = new ui::ScrollBar(ui::Rect(20, 0, 21, 6));
    FakeIndicator indicator;
    auto* ed = makeEditor(20, 6, hb, vb, &indicator);
    std::string t;
    for (int i = 0; i < 30; ++i)
        t += "row\r\n";
    setText(*ed, t);
    ed->moveCursor(ed->moveByLines(0, 12) + 2, 0);
    ed->keepCursorVisible(false);
    EXPECT_EQ(ed->scrollPos.y, 7);
    EXPECT_EQ(ed->ui::View::cursor, ui::Point(2, 5));
    EXPECT_EQ(vb->value(), 7);
    EXPECT_EQ(vb->maxValue(), 31 - 6);
    EXPECT_EQ(vb->pageStep(), 5);
    EXPECT_EQ(hb->maxValue(), 256 - 20);
    EXPECT_EQ(hb->pageStep(), 10);
    EXPECT_EQ(indicator.last, engine::TextPoint(2, 12));

    // A bar moved by the user scrolls the editor.
    vb->setValue(3);
    EXPECT_EQ(ed->scrollPos.y, 3);
    EXPECT_EQ(text(20, 1)[0], "row                 ");
    hb->setValue(1);
    EXPECT_EQ(ed->scrollPos.x, 1);
    EXPECT_EQ(text(20, 1)[0], "ow                  ");
    // A broadcast from a bar that is not the editor's changes nothing.
    ui::ScrollBar stranger(ui::Rect(0, 0, 1, 5));
    ui::Event ev = ui::Event::broadcast(ui::cmdScrollBarMoved, &stranger);
    ed->handleEvent(ev);
    EXPECT_EQ(ev.what, ui::evBroadcast);

    // The bars and the indicator show only while the window is active.
    window->setState(ui::sfActive, false);
    EXPECT_FALSE(hb->isVisible());
    EXPECT_FALSE(vb->isVisible());
    window->setState(ui::sfActive, true);
    EXPECT_TRUE(hb->isVisible());
    EXPECT_TRUE(indicator.isVisible());
    ed->positionIndicator = nullptr;
}

// Calls buildRow directly, with no window or palette: the colour pair 0x0201 makes attribute 1
// normal and 2 selected. Cells are preset to '@' so that an untouched one can be told from a
// blank. In the last case w is 3, yet the TAB at column 1 runs on to column 7 and eight cells are
// written.
TEST(BuildRow, CellsOfOneLine) {
    struct Case {
        const char* name;
        std::string text;
        uint16_t selStart, selEnd;
        bool cursorAtStart;
        int w;
        std::string chars;   // the first w cells
        std::string colours; // '.' normal, '#' selected
    } cases[] = {
        {"tab at column 3 is five blanks", "abc\tx", 0, 0, false, 10, "abc     x ", ".........."},
        {"tab at column 8 is eight blanks", "abcdefgh\tx", 0, 0, false, 18, "abcdefgh        x ",
         ".................."},
        {"selection before the gap", "abcdef", 1, 3, false, 7, "abcdef ", ".##...."},
        {"selection after the gap", "abcdef", 1, 3, true, 7, "abcdef ", ".##...."},
        {"selected CR pads selected", "ab\r\ncd", 1, 4, false, 5, "ab   ", ".####"},
        {"selection to the end pads normal", "abc", 1, 3, true, 5, "abc  ", ".##.."},
        {"stops at w", "abcdefgh", 0, 0, false, 3, "abc", "..."},
        {"a tab may run past w to its stop", "a\tb", 0, 0, false, 3, "a       ", "........"},
    };
    for (const Case& c : cases) {
        PolicyEditor ed;
        setText(ed, c.text);
        ed.selectSpan(c.selStart, c.selEnd, c.cursorAtStart);
        ui::Cell cells[TextEditor::rowCells];
        for (auto& cell : cells)
            cell = ui::Cell{'@', 0};
        ed.buildRow(cells, 0, c.w, 0x0201);
        std::string chars, colours;
        for (size_t i = 0; i < c.chars.size(); ++i) {
            chars += static_cast<char>(cells[i].ch);
            colours += cells[i].attr == 1 ? '.' : cells[i].attr == 2 ? '#' : '?';
        }
        EXPECT_EQ(chars, c.chars) << c.name;
        EXPECT_EQ(colours, c.colours) << c.name;
        EXPECT_EQ(cells[c.chars.size()].ch, '@') << c.name << ": wrote past its cells";
    }
}

// Checks where writing stops, for rows cut by `w` and for rows cut by the buffer. With 250 letters
// the first TAB fills columns 250 to 255 and the two after it must add nothing, even though w is
// 1000.
TEST(BuildRow, NeverWritesPastWOrTheRowBuffer) {
    struct Case {
        const char* name;
        std::string text;
        int w;
        int filled;   // cells written
        uint8_t last; // the last of them
    } cases[] = {
        {"tabs up to the last stop", std::string(250, 'y') + "\t\t\t", 1000, 256, ' '},
        {"a long line at 256", std::string(300, 'y'), 256, 256, 'y'},
        {"a long line, w a multiple of 16", std::string(40, 'z'), 32, 32, 'z'},
        {"a long line, w just past 16", std::string(40, 'z'), 17, 17, 'z'},
        {"sixteen after the gap end at w", std::string(40, 'z'), 23, 23, 'z'},
        {"sixteen before the gap end at w", std::string(40, 'z'), 16, 16, 'z'},
    };
    for (const Case& c : cases) {
        PolicyEditor ed;
        setText(ed, c.text);
        ed.selectSpan(7, 7, false); // the gap inside the line, 7 bytes in
        // Eight spare cells, as many as one TAB at column 256 would fill, so an overrun of that
        // size lands in the array and is seen as a lost '@'.
        ui::Cell cells[TextEditor::rowCells + 8];
        for (auto& cell : cells)
            cell = ui::Cell{'@', 0};
        ed.buildRow(cells, 0, c.w, 0x0201);
        EXPECT_EQ(cells[c.filled - 1].ch, c.last) << c.name;
        for (int i = c.filled; i < TextEditor::rowCells + 8; ++i)
            ASSERT_EQ(cells[i].ch, '@') << c.name << ", cell " << i;
    }
}

// --- UTF-8 texts -------------------------------------------------------------

// Three lines in a 6-column view: one that fills it exactly with wide
// characters, one that starts with one, and one whose wide character
// reaches past the last column.
const std::string wideLines = "ab\xE4\xB8\xAD\xE6\x96\x87\r\n"                  // ab中文
                              "\xE4\xB8\xAD\xE6\x96\x87x\r\n"                   // 中文x
                              "abcde\xE4\xB8\xAD\r\n"                           // abcde中
                              "\xC3\xA9t\xC3\xA9 e\xCC\x81\tZ\xF0\x9F\x98\x80"; // été é TAB Z😀

TEST_F(Screen, WideCharactersAtTheRightEdgeAndScrolledSideways) {
    ScopedUtf8Locale locale;
    for (bool selected : {false, true}) {
        // Nothing selected the rows come from the kept ones; with a
        // selection they are formatted afresh, from the scroll column on.
        auto* ed = makeEditor(6, 4);
        setText(*ed, wideLines);
        // The pictures below count a character of several bytes as one glyph, which holds only for
        // a text of the Utf8 kind, so another kind ends the test here.
        ASSERT_EQ(ed->textKind(), engine::TextKind::Utf8);
        if (selected) ed->selectSpan(0, 2, false);
        EXPECT_EQ(picture(6, 4), (std::vector<std::string>{
                                     "ab中文",
                                     "中文x ",
                                     "abcde ",
                                     "été e\xCC\x81 ",
                                 }))
            << (selected ? "selected" : "kept rows");
        ed->scrollView(1, 0);
        ed->flushUpdates();
        // With one column gone, row 1 starts on the right half of its first wide character, which
        // shows as a blank. Row 2 gains the column its wide character lacked: it now takes cells 4
        // and 5 and appears.
        EXPECT_EQ(picture(6, 4), (std::vector<std::string>{
                                     "b中文 ",
                                     " 文x  ",
                                     "bcde中",
                                     "té e\xCC\x81  ",
                                 }))
            << (selected ? "selected" : "kept rows") << ", scrolled by one";
        ed->scrollView(4, 0);
        ed->flushUpdates();
        // In the last row the accented e is in column 4, the TAB covers 5 to 7 and Z is in column
        // 8, or cell 4. The wide character after it would need cells 5 and 6 and is left blank.
        EXPECT_EQ(picture(6, 4), (std::vector<std::string>{
                                     "文    ",
                                     "x     ",
                                     "e中   ",
                                     "e\xCC\x81   Z ",
                                 }))
            << (selected ? "selected" : "kept rows") << ", scrolled by four";
        // Back at column 0 the kept rows hold more columns than are shown:
        // the wide character at the last column still shows as a blank.
        ed->scrollView(0, 0);
        ed->flushUpdates();
        EXPECT_EQ(picture(6, 4)[2], "abcde ") << (selected ? "selected" : "kept rows");
        // Taken out of the program before it is deleted, so that the program keeps no pointer to
        // it when the second round inserts its own window.
        program.remove(window);
        delete window;
    }
}

TEST_F(Screen, WideCharactersAtTheColumnLimitAndInTheSelection) {
    ScopedUtf8Locale locale;
    auto* ed = makeEditor(10, 2);
    // A wide character at column 255 cannot show: its left half would be
    // the last column there is.
    setText(*ed, std::string(255, 'x') + "\xE4\xB8\xAD" + "\r\n" + std::string(254, 'y') +
                     "\xE4\xB8\xAD");
    ed->scrollView(246, 0);
    ed->flushUpdates();
    // In the first row the wide character would need columns 255 and 256, so nine letters and a
    // blank remain. In the second it starts one column earlier, takes 254 and 255, and shows in
    // full.
    EXPECT_EQ(picture(10, 2), (std::vector<std::string>{"xxxxxxxxx ", "yyyyyyyy中"}));
    // A selected wide character takes the selected colour in both cells.
    setText(*ed, "a\xE4\xB8\xAD"
                 "b");
    // The wide character is bytes 1 to 3 but columns 1 and 2, so the cursor at byte offset 4
    // belongs in column 3.
    ed->selectSpan(1, 4, false);
    EXPECT_EQ(picture(10, 1)[0], "a中b      ");
    EXPECT_EQ(colours(0, 10), ".##.......");
    EXPECT_EQ(ed->ui::View::cursor, ui::Point(3, 0)) << "the cursor after the wide character";
}

// Characters of several code points in the cells: a joiner sequence that
// no terminal was measured to join is drawn as its parts (6 columns), one
// measured to be 2 columns is one cluster glyph, and the kept rows follow
// the new width; a spacing mark makes its consonant 2 columns; what a
// terminal would act on shows as U+FFFD, one column each.
TEST_F(Screen, ClustersAndStandInsInTheCells) {
    ScopedUtf8Locale locale;
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const std::string ki = "\xE0\xA4\x95\xE0\xA4\xBF";
    auto* ed = makeEditor(12, 3);
    setText(*ed, "a" + family + "b\r\n" + ki + "|\r\nx\xE2\x80\xAEy\xC2\x85z\xEF\xBB\xBF");
    ASSERT_EQ(ed->textKind(), engine::TextKind::Utf8);
    EXPECT_EQ(picture(12, 3), (std::vector<std::string>{
                                  "a\xF0\x9F\x91\xA8\xF0\x9F\x91\xA9\xF0\x9F\x91\xA7"
                                  "b    ",
                                  ki + "|         ",
                                  "x\uFFFDy\uFFFDz\uFFFD      ",
                              }));
    // The parts: man, woman, girl, each two cells (the joiners, which
    // would make a terminal join the parts, stay out).
    EXPECT_TRUE(ui::isWideGlyph(screen.screen().at(1, 0).ch));
    EXPECT_EQ(screen.screen().at(7, 0).ch, static_cast<uint32_t>('b'));
    EXPECT_TRUE(ui::isWideGlyph(screen.screen().at(0, 1).ch)) << "ka with its vowel sign";
    // The stand-ins are kept in the text as they were.
    EXPECT_EQ(textOf(*ed).substr(textOf(*ed).size() - 11), "x\xE2\x80\xAEy\xC2\x85z\xEF\xBB\xBF");
    // Scrolled into the family, what is left of it is blank.
    ed->scrollView(2, 0);
    ed->flushUpdates();
    EXPECT_EQ(picture(12, 3)[0], " \xF0\x9F\x91\xA9\xF0\x9F\x91\xA7"
                                 "b      ");
    ed->selectSpan(0, 1, false);
    EXPECT_EQ(picture(12, 3)[0], " \xF0\x9F\x91\xA9\xF0\x9F\x91\xA7"
                                 "b      ")
        << "formatted afresh from the scroll column on";
    ed->selectSpan(0, 0, false);
    // At the right edge likewise: the man and the woman fit in 5 columns.
    ed->scrollView(0, 0);
    ed->setBounds(ui::Rect(0, 0, 6, 3));
    ed->drawView();
    EXPECT_EQ(picture(6, 1)[0], "a\xF0\x9F\x91\xA8\xF0\x9F\x91\xA9 ");
    ed->setBounds(ui::Rect(0, 0, 12, 3));
    ed->scrollView(0, 0);
    ed->flushUpdates();
    // The terminal joins the sequence into 2 columns: one glyph, and the
    // kept row is made again.
    host::setDisputedWidth(host::Disputed::ZwjSequence, 2);
    ed->drawView();
    EXPECT_EQ(picture(12, 3)[0], "a" + family + "b        ");
    EXPECT_EQ(screen.screen().at(3, 0).ch, static_cast<uint32_t>('b'));
    ed->moveCursor(19, 0);
    EXPECT_EQ(ed->cursorPos.x, 3);
    host::setDisputedWidth(host::Disputed::ZwjSequence, 0);
    // A joiner at a character's end (as while the family is typed) never
    // reaches the terminal, which would join the next character to it.
    setText(*ed, "x\xF0\x9F\x91\xA8\xE2\x80\x8D"
                 "b");
    show();
    char32_t single;
    EXPECT_EQ(ui::glyphCodePoints(screen.screen().at(1, 0).ch, single),
              std::u32string_view(U"\U0001F468"));
    EXPECT_EQ(screen.screen().at(3, 0).ch, static_cast<uint32_t>('b'));
}

} // namespace
