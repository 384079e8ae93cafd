// The controls through a Find-like dialog on the scripted screen: input
// line editing and scrolling, buttons, labels, check boxes, static text
// layout, lists, and history lists shared by number.

#include "FindDialogFixture.h"

#include "platform/ui/HistoryWindow.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/StaticText.h"

#include <vector>

using namespace ui;
using namespace uitest;

namespace {

// One scripted key press. With mods defaulting to 0, a case table can write a plain key as
// {kbHome} and needs a second value only for a held Shift.
struct Key {
    uint16_t code;
    uint8_t mods = 0;
};

// The fixture brings the scripted screen and the program, and its SetUp clears the history lists,
// so entries confirmed in one test do not reach the next.
struct Controls : DialogFixture {
    // Runs the Find dialog on `rec` and answers its command.
    uint16_t run(FindRecord& rec) { return executeDialog(makeFindDialog().dialog, &rec); }
    // Only queues the keys; nothing happens until a modal run consumes them. Call it before run(),
    // because a run that finds the script empty ends at once with cmdCancel.
    void keys(const std::vector<Key>& ks) {
        for (const Key& k : ks)
            key(k.code, k.mods);
    }
};

// Drives the Find dialog's input line with keys and reads the result from the record. The line
// starts with its text selected, which is why typing replaces it and why most cases press Home,
// End or Left first. For example, Left puts the cursor before the "d" of "abcd", and Backspace
// then deletes the "c", giving "abd".
TEST_F(Controls, InputLineEditing) {
    struct Case {
        const char* name;
        const char* initial;
        int maxLen; // 0: the dialog's 80
        std::vector<Key> keys;
        const char* expected;
    };
    const uint16_t x = keyCodeOfChar('x'), y = keyCodeOfChar('y'), j = keyCodeOfChar('J');
    const std::vector<Case> cases = {
        {"typing replaces the text selected on focus", "old", 0, {{x}, {y}}, "xy"},
        {"Home then typing inserts in front", "abc", 0, {{kbHome}, {x}}, "xabc"},
        {"Left ends the selection, Backspace deletes before the cursor",
         "abcd",
         0,
         {{kbLeft}, {kbBack}},
         "abd"},
        {"Del deletes under the cursor", "abcd", 0, {{kbHome}, {kbRight}, {kbDel}}, "acd"},
        {"Backspace on the selection clears the line", "abcd", 0, {{kbBack}}, ""},
        {"Backspace at the start does nothing", "ab", 0, {{kbHome}, {kbBack}}, "ab"},
        {"End then typing appends", "ab", 0, {{kbHome}, {kbEnd}, {x}}, "abx"},
        {"Ins switches to overwriting", "abc", 0, {{kbHome}, {kbIns}, {x}, {y}}, "xyc"},
        {"Shift with arrows selects, typing replaces",
         "hello",
         0,
         {{kbHome}, {kbRight, kbLeftShift}, {kbRight, kbLeftShift}, {j}},
         "Jllo"},
        {"bytes above 127 are text", "", 0, {{0x00E9}}, "\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FindRecord rec = findRecord(c.initial, 0);
        keys(c.keys);
        // Enter presses the default button. Only a confirmed dialog writes its record back, so
        // without this key the run would answer cmdCancel and the edited text would be lost.
        key(kbEnter);
        ASSERT_EQ(run(rec), cmdOk);
        EXPECT_EQ(recordText(rec), c.expected);
    }
}

TEST_F(Controls, InputLineEditsUtf8ByCharacter) {
    ScopedUtf8Locale utf8;
    // A script step: a key, or UTF-8 text typed on a UTF-8 terminal.
    struct Step {
        uint16_t code = 0;
        uint8_t mods = 0;
        // When set, this text is typed and code and mods are ignored; null makes the step a key
        // press.
        const char* typed = nullptr;
    };
    struct Case {
        const char* name;
        const char* initial;
        std::vector<Step> steps;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"typed characters go in as UTF-8", "old", {{.typed = "Grüße 中😀"}}, "Grüße 中😀"},
        {"Backspace deletes a whole character", "a中", {{kbEnd}, {kbBack}}, "a"},
        {"Left steps over a wide character, Del deletes it",
         "a中b",
         {{kbEnd}, {kbLeft}, {kbLeft}, {kbDel}},
         "ab"},
        {"a mark and its base are one character", "e\u0301x", {{kbEnd}, {kbLeft}, {kbBack}}, "x"},
        {"Shift with arrows selects characters",
         "中文字",
         {{kbHome}, {kbRight, kbLeftShift}, {.typed = "x"}},
         "x文字"},
        {"overwriting replaces a character", "中b", {{kbHome}, {kbIns}, {.typed = "a"}}, "ab"},
        {"a key without its character types its glyph", "", {{0x0081}}, "ü"},
        {"an invalid byte is one character", "a\xff", {{kbEnd}, {kbBack}}, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FindRecord rec = findRecord(c.initial, 0);
        for (const Step& st : c.steps) {
            if (st.typed)
                screen.pushUtf8Text(st.typed);
            else
                key(st.code, st.mods);
        }
        key(kbEnter);
        ASSERT_EQ(run(rec), cmdOk);
        EXPECT_EQ(recordText(rec), c.expected);
    }
}

// A paste arrives as one event and not as keys, so its line break ends the inserted text instead
// of pressing the default button. The dialog is built by hand because the cases need their own
// maximum lengths.
TEST_F(Controls, InputLineTakesAPasteUpToItsFirstLineBreak) {
    struct Case {
        const char* name;
        bool utf8;
        const char* initial;
        // Counted in bytes, not characters.
        int maxLen;
        std::vector<Key> keys; // before the paste
        std::string pasted;
        const char* expected;
    };
    // In the case with maximum 5, "ab" leaves three bytes: "c" takes one, the three-byte character
    // no longer fits in the other two, and the paste stops there, so "z" is left out although it
    // would fit. Outside UTF-8 the u with diaeresis becomes 0x81, while the euro sign has no code
    // in page 437 and is dropped. The literal after \x7f is split so that the "c" is not read as a
    // further hex digit.
    const std::vector<Case> cases = {
        {"the first line replaces the selection", true, "old", 40, {}, "new\nsecond\nthird", "new"},
        {"controls dropped, TAB among them",
         true,
         "",
         40,
         {},
         "a\tb\x7f"
         "c",
         "abc"},
        {"inserted at the cursor", true, "ad", 40, {{kbHome}, {kbRight}}, "bc\n", "abcd"},
        {"overwrite mode inserts too", true, "ad", 40, {{kbHome}, {kbIns}}, "x", "xad"},
        {"UTF-8 characters and invalid bytes",
         true,
         "",
         40,
         {},
         "\xc3\xa9\xe4\xb8\xad\xff",
         "\xc3\xa9\xe4\xb8\xad\xff"},
        {"a line break first: nothing", true, "old", 40, {}, "\nnew", "old"},
        {"as much as fits, whole characters", true, "ab", 5, {{kbEnd}}, "c\xe4\xb8\xadz", "abc"},
        {"code page 437 bytes outside UTF-8", false, "", 40, {}, "\xc3\xbc\xe2\x82\xac!", "\x81!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so each case sets its own locale and the previous one is
        // back before the next case.
        ScopedUtf8Locale locale(c.utf8);
        auto* d = new Dialog(Rect(0, 0, 30, 8), "T");
        d->insert(new InputLine(Rect(2, 2, 20, 3), c.maxLen));
        d->insert(new Button(Rect(2, 4, 12, 6), "O~K~", cmdOk, bfDefault));
        // The record of a lone input line is a length byte followed by room for maxLen bytes of
        // text, hence the extra one.
        std::vector<uint8_t> rec(static_cast<size_t>(c.maxLen) + 1);
        rec[0] = static_cast<uint8_t>(std::string_view(c.initial).size());
        std::string_view(c.initial).copy(reinterpret_cast<char*>(rec.data() + 1), rec[0]);
        keys(c.keys);
        screen.push(Event::paste(c.pasted));
        key(kbEnter);
        ASSERT_EQ(executeDialog(d, rec.data()), cmdOk);
        // The length byte decides how much is text; bytes after it are not compared.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(rec.data() + 1), rec[0]), c.expected);
    }
}

// The line is 10 cells wide: one at each end for an arrow and 8 for text. Six wide characters take
// 12 cells, and the cursor after them needs a cell of its own, so at least 5 must be scrolled
// away. Cell 5 is the middle of the third character, so the view starts at cell 6: three
// characters show in columns 3 to 8 and the cursor stands in column 9.
TEST_F(Controls, InputLineScrollsByCellsInUtf8) {
    ScopedUtf8Locale utf8;
    struct Case {
        const char* name;
        const char* text;
        bool home;
        const char* shown; // screen columns 2-11, as the terminal shows them
        int cursorX;
    };
    const std::vector<Case> cases = {
        {"the end in view", "中中中中中中", false, "\u25C4中中中   ", 9},
        {"the start in view", "中中中中中中", true, " 中中中中\u25BA", 3},
        {"a wide character that does not fit is a blank", "a中中中中中", true, " a中中中 \u25BA",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* d = new Dialog(Rect(0, 0, 30, 8), "T");
        d->insert(new InputLine(Rect(2, 2, 12, 3), 40)); // 8 text cells, at screen (2, 3)
        uint8_t rec[41] = {};
        rec[0] = static_cast<uint8_t>(std::string_view(c.text).size());
        std::string_view(c.text).copy(reinterpret_cast<char*>(rec + 1), rec[0]);
        key(c.home ? kbHome : kbEnd);
        // The one queued key is followed by the end of the script, which cancels the dialog. The
        // answer does not matter here, since the checks read the last picture and the cursor.
        executeDialog(d, rec);
        EXPECT_EQ(screen.utf8Text(Rect(2, 3, 12, 4)).at(0), c.shown);
        EXPECT_EQ(screen.screen().cursor, Point(c.cursorX, 3));
    }
}

TEST_F(Controls, InputLineStopsAtItsMaximumAndStillTakesTheLetters) {
    auto* d = new Dialog(Rect(0, 0, 30, 8), "T");
    auto* line = new InputLine(Rect(2, 2, 20, 3), 5);
    d->insert(line);
    d->insert(new Button(Rect(2, 4, 12, 6), "O~K~", cmdOk, bfDefault));
    // A length of 0 makes the line start empty whatever the bytes after it hold; the z's must be
    // gone once the dialog is confirmed.
    uint8_t rec[6] = {0, 'z', 'z', 'z', 'z', 'z'};
    // "k" is also the button's hot letter: the full line must keep it.
    type("abcdefgk");
    key(kbEnter);
    ASSERT_EQ(executeDialog(d, rec), cmdOk);
    EXPECT_EQ(rec[0], 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec + 1), 5), "abcde");
}

// The byte version of the scrolling rule. With 20 letters and the cursor after them, 7 letters and
// the cursor fill the 8 text cells, so the view starts at index 13, the "n", and the cursor is in
// column 3 + 7 = 10.
TEST_F(Controls, InputLineScrollsAndShowsArrows) {
    auto* d = new Dialog(Rect(0, 0, 30, 8), "T");
    d->insert(new InputLine(Rect(2, 2, 12, 3), 40)); // 8 text cells
    // Screen: dialog at (0, 1), line at (2, 3).
    type("abcdefghijklmnopqrst");
    uint8_t rec[41] = {};
    executeDialog(d, rec);
    // Cursor after the last byte: the line shows the tail and a left arrow.
    EXPECT_EQ(at(2, 3, 10), "\x11nopqrst  ");
    EXPECT_EQ(screen.screen().cursor, Point(10, 3));

    d = new Dialog(Rect(0, 0, 30, 8), "T");
    d->insert(new InputLine(Rect(2, 2, 12, 3), 40));
    // The run above was cancelled and left the record at zero, so the text is filled in here.
    rec[0] = 20;
    std::string("abcdefghijklmnopqrst").copy(reinterpret_cast<char*>(rec + 1), 20);
    key(kbHome);
    executeDialog(d, rec);
    // Home scrolls back to the start: nothing is hidden on the left, so that end is blank, and the
    // right arrow marks the twelve letters not shown.
    EXPECT_EQ(at(2, 3, 10), " abcdefgh\x10");
    EXPECT_EQ(screen.screen().cursor, Point(3, 3));
}

// The text starts in column 25, so the press at 27 puts the cursor before index 2 and the drag to
// 29 extends the selection to index 4. That selects "cd", which the typed "X" replaces.
TEST_F(Controls, InputLineMouseClickPlacesTheCursorAndDragSelects) {
    // Line at screen (24, 9): text starts one cell further right.
    FindRecord rec = findRecord("abcdef", 0);
    screen.push(Event::mouseEvent(evMouseDown, Point(27, 9)));
    screen.push(Event::mouseEvent(evMouseMove, Point(29, 9)));
    screen.push(Event::mouseEvent(evMouseUp, Point(29, 9), 0));
    type("X");
    key(kbEnter);
    ASSERT_EQ(run(rec), cmdOk);
    EXPECT_EQ(recordText(rec), "abXef");
}

// Tab goes from the line to the check boxes, then OK, then Cancel, so two Tabs reach OK and three
// reach Cancel. A hot letter works without Alt only away from the input line, which would take it
// as text.
TEST_F(Controls, ButtonsPressByClickSpaceEnterAndHotKey) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        Point click; // (0, 0): none
        uint16_t expected;
    };
    const Point ok = findOrigin + Point(16, 9), cancel = findOrigin + Point(28, 9);
    const std::vector<Case> cases = {
        {"click on Cancel", {}, cancel, cmdCancel},
        {"click on OK", {}, ok, cmdOk},
        {"Space on the focused button", {{kbTab}, {kbTab}, {keyCodeOfChar(' ')}}, {}, cmdOk},
        {"Enter on a focused button that is not the default",
         {{kbTab}, {kbTab}, {kbTab}, {kbEnter}},
         {},
         cmdCancel},
        {"Enter in the input line presses the default", {{kbEnter}}, {}, cmdOk},
        {"Alt and the hot letter", {{altLetterCode('K')}}, {}, cmdOk},
        {"the hot letter alone when the focus is on check boxes",
         {{kbTab}, {keyCodeOfChar('k')}},
         {},
         cmdOk},
        {"Esc cancels", {{kbEsc}}, {}, cmdCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FindRecord rec = findRecord("", 0);
        keys(c.keys);
        if (c.click != Point()) click(c.click);
        // An exhausted script also answers cmdCancel, so without the sentinel the Cancel and Esc
        // cases would pass even if their input did nothing.
        pushSentinel();
        EXPECT_EQ(run(rec), c.expected);
        EXPECT_TRUE(onlySentinelLeft());
    }
}

// The face is 9 cells wide. The shadow adds a half block to its right and a row below, shifted one
// cell to the right. The three colours share the background nibble 2 and differ in the foreground.
TEST_F(Controls, ButtonDrawsItsFaceShadowAndColours) {
    FindRecord rec = findRecord("", 0);
    run(rec); // the script is empty: the dialog shows once and is cancelled
    Point o = findOrigin + Point(14, 9);
    EXPECT_EQ(at(o.x, o.y, 10), "   OK    \xDC");
    EXPECT_EQ(at(o.x, o.y + 1, 10), " \xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF");
    EXPECT_EQ(screen.attrAt(o.x, o.y), 0x2B);      // the default button
    EXPECT_EQ(screen.attrAt(o.x + 4, o.y), 0x2E);  // its hot letter
    EXPECT_EQ(screen.attrAt(o.x + 12, o.y), 0x20); // a normal button
}

// The same dialog is run three times through execView, which leaves it alive, so the focus carries
// over from one run to the next and the order of the runs matters. The leading Tab moves the focus
// off the line each time, so that the label has something to bring back.
TEST_F(Controls, LabelFocusesItsControlAndLightsUpWithIt) {
    FindDialog f = makeFindDialog();
    Point labelText = findOrigin + Point(4, 2); // the "e" after the hot letter
    key(kbTab);
    key(altLetterCode('T'));
    program.desktop()->execView(f.dialog);
    EXPECT_EQ(f.dialog->current(), f.line);
    // The last picture: the line has the focus, so the label is light.
    EXPECT_EQ(screen.attrAt(labelText.x, labelText.y), 0x7F);

    key(kbTab);
    click(labelText);
    program.desktop()->execView(f.dialog);
    EXPECT_EQ(f.dialog->current(), f.line);

    key(kbTab);
    program.desktop()->execView(f.dialog);
    EXPECT_EQ(f.dialog->current(), f.boxes);
    EXPECT_EQ(screen.attrAt(labelText.x, labelText.y), 0x70);
    // Dialogs run with execView are destroyed by the test; those given to executeDialog are not.
    View::destroy(f.dialog);
}

// The two boxes stand for bits 0 and 1, and the other bits must come back as they went in. For
// example, 0x0100 with "w" and then "c" gains 2 and 1 and becomes 0x0103, and 0xFFFF with Alt-W
// loses only bit 1 and becomes 0xFFFD.
TEST_F(Controls, CheckBoxesToggleOnlyTheirBits) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        Point click;
        uint16_t in, out;
    };
    const uint16_t space = keyCodeOfChar(' ');
    const std::vector<Case> cases = {
        {"Space toggles the current item", {{kbTab}, {space}}, {}, 0x8104, 0x8105},
        {"Down then Space toggles the second", {{kbTab}, {kbDown}, {space}}, {}, 0x0003, 0x0001},
        {"Up wraps to the last item", {{kbTab}, {kbUp}, {space}}, {}, 0x0000, 0x0002},
        {"Alt and a hot letter from the input line", {{altLetterCode('W')}}, {}, 0xFFFF, 0xFFFD},
        {"a hot letter alone while the boxes have the focus",
         {{kbTab}, {keyCodeOfChar('w')}, {keyCodeOfChar('c')}},
         {},
         0x0100,
         0x0103},
        {"a click on an item's text", {}, findOrigin + Point(12, 6), 0x0004, 0x0006},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FindRecord rec = findRecord("", c.in);
        keys(c.keys);
        if (c.click != Point()) click(c.click);
        key(kbEnter);
        ASSERT_EQ(run(rec), cmdOk);
        EXPECT_EQ(rec.options, c.out);
    }
}

TEST_F(Controls, CheckBoxesShowTheirMarks) {
    FindRecord rec = findRecord("", 0x0002);
    // With nothing queued the run is cancelled at once, but the screen keeps the picture of the
    // dialog, which is all this test reads.
    run(rec);
    Point o = findOrigin + Point(3, 5);
    EXPECT_EQ(at(o.x, o.y, 20), " [ ] Case sensitive ");
    EXPECT_EQ(at(o.x, o.y + 1, 22), " [X] Whole words only ");
}

// Centring puts half of the spare width, rounded down, in front of a row: "hello" in 7 cells gets
// (7 - 5) / 2 = 1 space. The space or line break at which a row ends is not part of either row.
TEST(StaticTextLayout, LinesCentringAndWrapping) {
    struct Case {
        const char* name;
        std::string text;
        int width;
        std::vector<std::string> rows;
    };
    // The literal after \x03 is split before "ab" because both letters are hex digits and would be
    // read as part of the escape; "hello" needs no split.
    const std::vector<Case> cases = {
        {"CR starts a line", "ab\rcd", 10, {"ab", "cd"}},
        {"CR LF is one break", "ab\r\ncd", 10, {"ab", "cd"}},
        {"empty lines stay", "a\r\rb", 10, {"a", "", "b"}},
        {"0x03 centres its line only",
         "\x03"
         "ab\rcd",
         6,
         {"  ab", "cd"}},
        {"wraps at the last space that fits", "hello big world", 9, {"hello big", "world"}},
        {"a word wider than the view is cut", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"centring holds for wrapped rows", "\x03hello world", 7, {" hello", " world"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StaticText::layout(c.text, c.width), c.rows);
    }
    // Host text in a UTF-8 locale is measured in cells and cut between
    // characters.
    ScopedUtf8Locale utf8;
    // A width of 1 cannot hold a two-cell character, yet each row still takes one, so the layout
    // always moves forward.
    const std::vector<Case> hostCases = {
        {"wide characters take two cells", "中文 ab", 5, {"中文", "ab"}},
        {"a cut never splits a character", "Grüßeü", 4, {"Grüß", "eü"}},
        {"a wide character wider than the view has a row", "中文", 1, {"中", "文"}},
        {"centring counts cells", "\x03中", 6, {"  中"}},
    };
    for (const Case& c : hostCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StaticText::layout(c.text, c.width, StaticText::Kind::Host), c.rows);
    }
}

// The steps build on each other: each starts from the focus and scroll position the one before
// left, so they cannot be reordered. Of 10 items 4 are visible. PgDn and PgUp move by 3, one less
// than the height, while Home and End stay within the visible rows; at top 6, Home goes to item 6.
// Ctrl-PgDn goes to item 9 and scrolls to 10 - 4 = 6.
TEST(ListViewerKeys, MoveTheFocusBarAndScroll) {
    ListBox list(Rect(0, 0, 10, 4), nullptr);
    std::vector<std::string> items;
    for (int i = 0; i < 10; ++i)
        items.push_back("item" + std::to_string(i));
    list.setItems(items);
    struct Step {
        const char* name;
        uint16_t key;
        int focused, top;
    };
    const Step steps[] = {
        {"Down", kbDown, 1, 0},
        {"PgDn", kbPgDn, 4, 1},
        {"End", kbEnd, 4, 1},
        {"Ctrl-PgDn", kbCtrlPgDn, 9, 6},
        {"Up", kbUp, 8, 6},
        {"Home", kbHome, 6, 6},
        {"PgUp", kbPgUp, 3, 3},
        {"Ctrl-PgUp", kbCtrlPgUp, 0, 0},
        {"Up at the top", kbUp, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The list has no owner or modal loop here, so a fresh event is handed to it directly for
        // each step.
        Event ev = Event::key(s.key);
        list.handleEvent(ev);
        EXPECT_EQ(list.focused(), s.focused);
        EXPECT_EQ(list.topItem(), s.top);
    }
}

TEST(HistoryStorage, NewestFirstWithoutDuplicatesPerNumber) {
    // The lists are shared by the whole process and this test has no fixture to clear them, so it
    // must do so itself.
    HistoryList::clearAll();
    HistoryList::add(1, "a");
    HistoryList::add(1, "b");
    // Adding an entry again moves it to the front instead of storing it twice: "b", "a" becomes
    // "a", "b". The empty string added next is not stored.
    HistoryList::add(1, "a");
    HistoryList::add(1, "");
    HistoryList::add(2, "c");
    EXPECT_EQ(HistoryList::entries(1), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(HistoryList::entries(2), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(HistoryList::entries(3).empty());
}

TEST_F(Controls, HistoryIsRecordedOnlyWhenTheDialogIsConfirmed) {
    FindRecord rec = findRecord("", 0);
    type("alpha");
    key(kbEnter);
    ASSERT_EQ(run(rec), cmdOk);
    // The record now holds "alpha", which the line shows selected, so "beta" replaces it.
    type("beta");
    key(kbEsc);
    ASSERT_EQ(run(rec), cmdCancel);
    EXPECT_EQ(HistoryList::entries(10), (std::vector<std::string>{"alpha"}));
}

// A history list belongs to its number, not to a dialog or a line, so entries added under 10
// appear in both dialogs and the one under 11 in neither.
TEST_F(Controls, HistoryIsSharedByEveryLineWithTheSameNumber) {
    HistoryList::add(10, "older");
    HistoryList::add(10, "alpha");
    HistoryList::add(11, "other list");

    // A second dialog with another line of number 10: Down opens the list,
    // which shows the entries newest first.
    auto* d = new Dialog(Rect(0, 0, 40, 16), "Replace");
    auto* line = new InputLine(Rect(3, 6, 34, 7), 80);
    d->insert(line);
    d->insert(new History(Rect(34, 6, 37, 7), line, 10));
    d->insert(new Button(Rect(17, 13, 27, 15), "O~K~", cmdOk, bfDefault));
    // Dialog at screen (0, 1): the list opens at (2, 6) .. (35, 15).
    key(kbDown);
    executeDialog(d, nullptr);
    // The list has closed by the time the run returns, so the check goes through the recorded
    // pictures and not the current screen.
    EXPECT_TRUE(screen.everShowed(3, 7, " alpha "));
    EXPECT_TRUE(screen.everShowed(3, 8, " older "));

    // Down in the list and Enter copy "older" into the line.
    d = new Dialog(Rect(0, 0, 40, 16), "Replace");
    line = new InputLine(Rect(3, 6, 34, 7), 80);
    d->insert(line);
    d->insert(new History(Rect(34, 6, 37, 7), line, 10));
    d->insert(new Button(Rect(17, 13, 27, 15), "O~K~", cmdOk, bfDefault));
    key(kbDown);
    key(kbDown);
    // The first Enter goes to the open list and copies the entry; the second reaches the dialog
    // and confirms it.
    key(kbEnter);
    key(kbEnter);
    FindRecord rec = findRecord("x", 0);
    ASSERT_EQ(executeDialog(d, &rec), cmdOk);
    EXPECT_EQ(recordText(rec), "older");
    // Confirming records the line's text again, which moves "older" in front of "alpha".
    EXPECT_EQ(HistoryList::entries(10), (std::vector<std::string>{"older", "alpha"}));

    // The Find dialog's history button (a click) offers the same list; Esc
    // closes the list and leaves the line as it was.
    click(findOrigin + Point(33, 3));
    // Esc must close only the list. If it reached the dialog, the run would answer cmdCancel and
    // the following Enter would never be used.
    key(kbEsc);
    key(kbEnter);
    rec = findRecord("mine", 0);
    ASSERT_EQ(run(rec), cmdOk);
    EXPECT_EQ(recordText(rec), "mine");
}

} // namespace
