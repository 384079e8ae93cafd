/*
 * Drives the whole editor application through scripted keys and commands and checks the screen,
 * the windows, the files on disk and the bytes sent to the printer. A test queues events on the
 * backend, builds the application, whose constructor already reads events for the About box, and
 * then lets run() use up the queue. What is drawn after that is read with row() or onScreen(),
 * while dialogs and messages have to be caught by a snapshot queued at the point where they are
 * open. Two printer ports defined here play devices that stall or run on, with states the tests
 * set by hand.
 */
#include "app/EditorDesktop.h"
#include "app/EditorMenus.h"
#include "app/PatternBackground.h"
#include "engine/TextEditor.h"

#include "AppFixture.h"

#include "platform/host/Unicode.h"
#include "platform/ui/DrawBuffer.h"

#include <algorithm>

#include <sys/stat.h>

using namespace ui;

namespace {

// Five repeats of the 15-character pattern make 75 characters, and the five of " Tess" fill the
// row to exactly 80, the width of the fixture's screen.
const std::string patternLine = std::string(" Tessavorlin!  ") + " Tessavorlin!  " +
                                " Tessavorlin!  " + " Tessavorlin!  " + " Tessavorlin!  " + " Tess";

class EditorApplicationTest : public AppFixture {};

TEST_F(EditorApplicationTest, StartUpShowsTheAboutBoxThenTheEmptyDesktop) {
    construct(); // no key yet: the About box shows, then its loop ends
    // Taken with shownText(), which reads the backend as it was last drawn; onScreen() would first
    // redraw the application's frame, from which the box is already gone.
    std::string about = shownText();
    EXPECT_NE(about.find("About"), std::string::npos);
    EXPECT_NE(about.find("Tolmek"), std::string::npos);
    EXPECT_NE(about.find("Tessavorlin"), std::string::npos);
    EXPECT_NE(about.find("OK"), std::string::npos);
    // The box is 40 x 11, centred on the 80 x 23 desktop: columns 20..59,
    // screen rows 7..17; "Tolmek" centred on its second text row.
    EXPECT_EQ(screen.row(9).substr(20, 40).find("Tolmek"), 17u);
    EXPECT_EQ(screen.row(7).substr(20, 40).find("About"), 17u);

    // The old application has to go first: start() assigns a new one to the pointer, and the
    // assignment would destroy the old one only after the new one had been built.
    app.reset();
    start();
    run();
    EXPECT_EQ(row(0).substr(0, 13), "  File  Edit ");
    for (int y = 1; y <= 23; ++y)
        EXPECT_EQ(row(y), patternLine) << "row " << y;
    EXPECT_NE(row(24).find("Alt-X Exit  F3 Open  Alt-F3 Close  F5 Zoom"), std::string::npos);
    EXPECT_TRUE(windows().empty());
    ASSERT_NE(app->clipboardWindow, nullptr);
    EXPECT_FALSE(app->clipboardWindow->isVisible());
    EXPECT_EQ(engine::clipboardEditor, app->clipboardWindow->editor);
    EXPECT_FALSE(app->clipboardWindow->editor->undoEnabled);
    EXPECT_EQ(app->clipboardWindow->number, 0);
}

TEST_F(EditorApplicationTest, StartUpCommandSetAndTheDisabledStatusKeys) {
    start();
    run();
    for (uint16_t c = 0; c < 256; ++c) {
        bool off = c == cmdClose || c == cmdZoom || c == cmdMoveResize || c == 7 || c == 8;
        EXPECT_EQ(View::commandEnabled(c), !off) << "command " << c;
    }
    EXPECT_TRUE(View::commandEnabled(cmdShowClipboard));
    EXPECT_TRUE(View::commandEnabled(cmdPrint));
    // "Alt-F3 Close" and "F5 Zoom" are drawn disabled, "Alt-X Exit" is not.
    std::string status = row(24);
    size_t exitX = status.find("Exit"), closeX = status.find("Close"), zoomX = status.find("Zoom");
    EXPECT_NE(screen.attrAt(static_cast<int>(exitX), 24),
              screen.attrAt(static_cast<int>(closeX), 24));
    EXPECT_EQ(screen.attrAt(static_cast<int>(closeX), 24),
              screen.attrAt(static_cast<int>(zoomX), 24));

    // Alt-F3, F5 and Ctrl-F5 do nothing while no window is active.
    screen.pushKey(kbAltF3);
    screen.pushKey(kbF5);
    screen.pushKey(kbCtrlF5);
    run();
    for (int y = 1; y <= 23; ++y)
        EXPECT_EQ(row(y), patternLine) << "row " << y;
}

TEST_F(EditorApplicationTest, MenuDefinitions) {
    struct Row {
        const char* text;
        const char* label;
        uint16_t key;
        uint16_t command;
        uint16_t help;
    };
    // A row with null text stands for a separator; check() then looks at the item's kind alone.
    // Label and key code are compared apart, as one does not follow from the other: Undo has an
    // empty label and yet the key 0x0800.
    const Row file[] = {
        {"~O~pen", "F3", 0x3D00, cmdOpen, 0},
        {"~N~ew", "", 0, cmdNew, 0},
        {"~S~ave", "F2", 0x3C00, cmdSave, 0},
        {"Save ~A~s", "", 0, cmdSaveAs, 0},
        {nullptr, nullptr, 0, 0, 0},
        {"~C~hange Dir", "", 0, cmdChangeDir, 0},
        {"~P~rint", "Ctrl-F9", 0x6600, cmdPrint, 0},
        {"~D~os Shell", "", 0, cmdDosShell, 0},
        {"~Q~uit", "Alt-X", 0x2D00, cmdQuit, 0},
    };
    const Row edit[] = {
        {"~U~ndo", "", 0x0800, cmdUndo, 0xFF10},
        {nullptr, nullptr, 0, 0, 0},
        {"Cu~t~", "Shift+Del", 0x0700, cmdCut, 0xFF11},
        {"~C~opy", "Ctrl+Ins", 0x0400, cmdCopy, 0xFF12},
        {"~P~aste", "Shift+Ins", 0x0500, cmdPaste, 0xFF13},
        {"C~l~ear", "Ctrl+Del", 0x0600, cmdClear, 0xFF14},
        {nullptr, nullptr, 0, 0, 0},
        {"~S~how clipboard", "", 0, cmdShowClipboard, 0},
    };
    Menu bar = app::editorMenu();
    ASSERT_EQ(bar.items().size(), 2u);
    // The rows come as pointer and length because the two tables differ in size. The ASSERT on the
    // item count leaves the lambda before items[i] could be read past its end, but it does not end
    // the test: the other menu is still checked.
    auto check = [](const MenuItem& submenu, const char* title, const Row* rows, size_t n) {
        EXPECT_EQ(submenu.kind, MenuItemKind::Submenu);
        EXPECT_EQ(submenu.text, title);
        EXPECT_EQ(submenu.helpCtx, 0);
        ASSERT_EQ(submenu.items.size(), n) << title;
        for (size_t i = 0; i < n; ++i) {
            const MenuItem& it = submenu.items[i];
            if (!rows[i].text) {
                EXPECT_EQ(it.kind, MenuItemKind::Separator) << title << " " << i;
                continue;
            }
            EXPECT_EQ(it.text, rows[i].text);
            EXPECT_EQ(it.keyLabel, rows[i].label) << rows[i].text;
            EXPECT_EQ(it.keyCode, rows[i].key) << rows[i].text;
            EXPECT_EQ(it.command, rows[i].command) << rows[i].text;
            EXPECT_EQ(it.helpCtx, rows[i].help) << rows[i].text;
        }
    };
    check(bar.items()[0], "~F~ile", file, std::size(file));
    check(bar.items()[1], "~E~dit", edit, std::size(edit));

    std::vector<StatusDef> defs = app::editorStatusDefs();
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0].min, 0);
    EXPECT_EQ(defs[0].max, 0xFFFF);
    const StatusItem keys[] = {
        {"~Alt-X~ Exit", 0x2D00, cmdQuit},    {"~F3~ Open", 0x3D00, cmdOpen},
        {"~Alt-F3~ Close", 0x6A00, cmdClose}, {"~F5~ Zoom", 0x3F00, cmdZoom},
        {"", 0x4400, cmdActivateMenu},        {"", 0x6200, cmdMoveResize},
    };
    ASSERT_EQ(defs[0].items.size(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(defs[0].items[i].text, keys[i].text) << i;
        EXPECT_EQ(defs[0].items[i].keyCode, keys[i].keyCode) << i;
        EXPECT_EQ(defs[0].items[i].command, keys[i].command) << i;
    }
}

TEST_F(EditorApplicationTest, DrawnMenus) {
    start();
    screen.pushKey(kbAltF);
    std::string menu = runAndSnap();
    for (const char* text : {"Open", "F3", "New", "Save", "F2", "Save As", "Change Dir", "Print",
                             "Ctrl-F9", "Dos Shell", "Quit", "Alt-X"})
        EXPECT_NE(menu.find(text), std::string::npos) << text;
    screen.pushKey(kbEsc);
    screen.pushKey(kbAltE);
    menu = runAndSnap();
    for (const char* text : {"Undo", "Cut", "Shift+Del", "Copy", "Ctrl+Ins", "Paste", "Shift+Ins",
                             "Clear", "Ctrl+Del", "Show clipboard"})
        EXPECT_NE(menu.find(text), std::string::npos) << text;
}

TEST_F(EditorApplicationTest, PatternBackgroundLine) {
    // The view is 100 wide and those below 10, yet the stored text is 80 characters each time: the
    // pattern is repeated or cut to that length, whatever the bounds. "ab" is taken 40 times, and
    // 90 letters x lose their last 10.
    app::PatternBackground bg(Rect(0, 0, 100, 3), app::backgroundPattern);
    EXPECT_EQ(bg.patternText, patternLine);
    std::string ab;
    for (int i = 0; i < 40; ++i)
        ab += "ab";
    EXPECT_EQ(app::PatternBackground(Rect(0, 0, 10, 1), "ab").patternText, ab);
    EXPECT_EQ(app::PatternBackground(Rect(0, 0, 10, 1), std::string(90, 'x')).patternText,
              std::string(80, 'x'));
}

TEST_F(EditorApplicationTest, BackgroundOnAWideScreenGoesOnWithTheSameRhythm) {
    ui::ScriptedBackend wide(100, 10);
    screen.pushKey(kbEnter);
    app = std::make_unique<app::EditorApplication>(wide, *port);
    app->updateCursor();
    wide.flush(app->frame());
    std::string expected;
    // Seven repeats give 105 characters, cut to the 100 columns. Column 80 is the sixth character
    // of a repeat, an "a", since 80 = 5 * 15 + 5; a pattern that started again after 80 characters
    // would show a blank there.
    for (int i = 0; i < 7; ++i)
        expected += " Tessavorlin!  ";
    EXPECT_EQ(wide.row(1), expected.substr(0, 100));
    EXPECT_EQ(wide.row(8), expected.substr(0, 100));
}

TEST_F(EditorApplicationTest, NumbersAndCascadeAfterOpenNewOpen) {
    dir.write("a.txt", "alpha\r\n");
    dir.write("b.txt", "beta\r\n");
    start();
    queueOpen("a.txt");
    screen.pushCommand(cmdNew);
    queueOpen("b.txt");
    run();
    // Open gives its window the count as it stands and then raises it, New raises it first. From
    // 0: a.txt gets 0 and leaves 1, the new window makes it 2 and gets 2, b.txt gets 2 as well and
    // leaves 3. So two windows may carry the same number.
    std::vector<filewin::EditorWindow*> w = windows();
    ASSERT_EQ(w.size(), 3u);
    // Front to back: b.txt (2), the new window (2), a.txt (0).
    EXPECT_EQ(w[0]->editor->fileName, dir.path("b.txt"));
    EXPECT_EQ(w[0]->number, 2);
    EXPECT_EQ(w[1]->editor->fileName, "");
    EXPECT_EQ(w[1]->number, 2);
    EXPECT_EQ(w[2]->editor->fileName, dir.path("a.txt"));
    EXPECT_EQ(w[2]->number, 0);
    EXPECT_EQ(app->windowCount, 3);
    EXPECT_EQ(app->lastFileName, dir.path("b.txt"));
    // The cascade over the 80 x 23 desktop: the frontmost furthest down.
    EXPECT_EQ(w[0]->getBounds(), Rect(2, 2, 80, 23));
    EXPECT_EQ(w[1]->getBounds(), Rect(1, 1, 80, 23));
    EXPECT_EQ(w[2]->getBounds(), Rect(0, 0, 80, 23));
    EXPECT_EQ(activeWindow(), w[0]);
    // The window's top is at desktop row 2 and the desktop begins at screen row 1, so the title is
    // in screen row 3.
    EXPECT_NE(row(3).find(dir.path("b.txt")), std::string::npos);
}

TEST_F(EditorApplicationTest, FirstNewGetsNumberOneAndAltOneSelectsIt) {
    dir.write("a.txt", "alpha\r\n");
    start();
    screen.pushCommand(cmdNew);
    screen.pushCommand(cmdNew);
    run();
    std::vector<filewin::EditorWindow*> w = windows();
    ASSERT_EQ(w.size(), 2u);
    filewin::EditorWindow* first = w[1];
    EXPECT_EQ(first->number, 1);
    EXPECT_EQ(w[0]->number, 2);
    EXPECT_EQ(activeWindow(), w[0]);
    // The frame of the first window shows its number (its top line is
    // screen row 1, the digit 7 columns from its right edge).
    EXPECT_EQ(row(1)[static_cast<size_t>(first->getBounds().b.x - 7)], '1') << row(1);
    screen.pushKey(kbAlt1);
    run();
    EXPECT_EQ(activeWindow(), first);
    EXPECT_EQ(desktop()->first(), first);
    // Open takes the count as it stands: the file's window is number 2.
    queueOpen("a.txt");
    run();
    EXPECT_EQ(activeWindow()->number, 2);
    EXPECT_EQ(app->windowCount, 3);
}

TEST_F(EditorApplicationTest, NewWindowIsEightyByTwentyThreeBeforeTheCascade) {
    start();
    screen.pushCommand(cmdNew);
    run();
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows()[0]->getBounds(), Rect(0, 0, 80, 23));
    EXPECT_EQ(windows()[0]->number, 1);
    EXPECT_NE(row(1).find("Untitled"), std::string::npos);
    EXPECT_TRUE(View::commandEnabled(cmdClose));
    EXPECT_TRUE(View::commandEnabled(cmdZoom));
}

TEST_F(EditorApplicationTest, OpenCancelledOpensNothingButCascades) {
    start();
    screen.pushCommand(cmdNew);
    screen.pushCommand(cmdNew);
    run();
    std::vector<filewin::EditorWindow*> w = windows();
    ASSERT_EQ(w.size(), 2u);
    // Moves the front window out of its place, so that the cascade can be seen: without it the
    // bounds at the end would still be these.
    w[0]->locate(Rect(10, 5, 50, 15));
    EXPECT_EQ(app->windowCount, 2);
    screen.pushKey(kbF3);
    screen.pushKey(kbEsc);
    run();
    EXPECT_EQ(windows().size(), 2u);
    EXPECT_EQ(app->windowCount, 2);
    EXPECT_EQ(app->lastFileName, "");
    EXPECT_EQ(w[0]->getBounds(), Rect(1, 1, 80, 23));
}

TEST_F(EditorApplicationTest, OpenOfAFileThatCannotBeReadThenPrint) {
    start();
    queueOpen("missing.txt");
    screen.pushKey(kbEnter); // the error message
    run();
    EXPECT_TRUE(windows().empty());
    // The Open counts and its name is kept although no window came of it; Print goes by that name,
    // so the next step tries the missing file.
    EXPECT_EQ(app->windowCount, 1);
    EXPECT_EQ(app->lastFileName, dir.path("missing.txt"));

    screen.pushKey(kbCtrlF9);
    std::string shown = runAndSnap();
    EXPECT_TRUE(contains(shown, "Cannot print")) << shown;
    // The start byte has gone out although the file could not be read, and nothing follows it.
    EXPECT_EQ(dir.read("printer.prn"), "\x02");
}

// The cells of the first row of the last snapshot that shows `words`, from
// the words on to the row's end ("" when no row shows them).
std::vector<uint32_t> cellsFrom(const SnapshotBackend& screen, const std::string& words) {
    // Guards the two back() calls below. The backend adds to frames and snapshots together, so
    // their last elements show the same moment: the text serves to find the words, the cells to
    // compare them.
    if (screen.frames.empty()) return {};
    const ui::ScreenBuffer& f = screen.frames.back();
    const std::string& text = screen.snapshots.back();
    size_t rowStart = 0;
    for (int y = 0; y < f.height(); ++y) {
        // Rows are cut at their newline and not at a fixed length, since only the part up to the
        // words is known to hold one byte a cell.
        const size_t rowEnd = text.find('\n', rowStart);
        const std::string r = text.substr(rowStart, rowEnd - rowStart);
        rowStart = rowEnd + 1;
        const size_t at = r.find(words);
        if (at == std::string::npos) continue;
        // Up to the words the row holds code page 437 glyphs only: a byte a cell.
        std::vector<uint32_t> cells;
        for (int x = static_cast<int>(at); x < f.width(); ++x)
            cells.push_back(f.at(x, y).ch);
        return cells;
    }
    return {};
}

// The cells DrawBuffer gives a host name, as titles and lists show it.
std::vector<uint32_t> hostCells(const std::string& name) {
    // The result depends on the locale set at the time of the call, so it has to be made under the
    // one the picture was drawn in. Only the characters are kept; the attribute 0x07 has no effect
    // on the comparison.
    ui::DrawBuffer b;
    const int n = b.moveHostStr(0, name, 0x07);
    std::vector<uint32_t> cells;
    for (int i = 0; i < n; ++i)
        cells.push_back(b.data()[i].ch);
    return cells;
}

// Whether `cells` begin with the program text `words` and then the cells
// of the host name `name`.
bool showsName(const std::vector<uint32_t>& cells, const std::string& words,
               const std::string& name) {
    std::vector<uint32_t> expected(words.begin(), words.end());
    for (uint32_t c : hostCells(name))
        expected.push_back(c);
    // The size check must come first: std::equal with three iterators would read past the end of a
    // shorter cell list.
    return cells.size() >= expected.size() &&
           std::equal(expected.begin(), expected.end(), cells.begin());
}

// The printer's message about a file it cannot read names the file as the
// window titles do, in a UTF-8 locale and outside one.
TEST_F(EditorApplicationTest, CannotPrintShowsTheFileNameAsAHostName) {
    const bool oldLocale = host::utf8Locale();
    for (bool utf8 : {true, false}) {
        // The first name holds an o with diaeresis as its two UTF-8 bytes; the second has the
        // single byte 0xF6 in that place, which is not valid UTF-8. Each is tried in both locales,
        // four rounds in all.
        for (const std::string name : {"n\xc3\xb6ne", "n\xf6ne"}) {
            SCOPED_TRACE(name + (utf8 ? " in UTF-8" : " under LANG=C"));
            host::setUtf8Locale(utf8);
            start();
            app->lastFileName = "/tmp/" + name;
            screen.pushKey(kbCtrlF9);
            runAndSnap();
            std::vector<uint32_t> cells = cellsFrom(screen, "Cannot print ");
            EXPECT_TRUE(showsName(cells, "Cannot print ", "/tmp/" + name + ":"));
            // Outside a UTF-8 locale every byte is its code page 437 glyph.
            if (!utf8) {
                // Cell 19 is the name's second byte: "Cannot print " takes cells 0 to 12, "/tmp/"
                // 13 to 17, and the n is at 18. The cast keeps a byte such as 0xC3 from turning
                // negative where char is signed.
                ASSERT_GT(cells.size(), 19u);
                EXPECT_EQ(cells[19], static_cast<uint8_t>(name[1]));
            }
            app.reset();
        }
    }
    host::setUtf8Locale(oldLocale);
}

TEST_F(EditorApplicationTest, PrintSendsTheSavedFileOfTheLastOpen) {
    dir.write("a.txt", "alpha\r\n.F\r\n");
    dir.write("b.txt", "beta\r\n.F\r\n");
    start();
    queueOpen("a.txt");
    queueOpen("b.txt");
    screen.pushText("changed "); // not saved: not printed
    screen.pushKey(kbCtrlF9);
    run();
    // The line ".F" comes out as the form feed 0x0C, without its own line end. The literal is
    // split after the 02 because the b and e of "beta" are hexadecimal digits and would be taken
    // into the escape.
    EXPECT_EQ(dir.read("printer.prn"), "\x02"
                                       "beta\r\n\x0C");
    // Closing b (dropping the change) and activating a still prints b.
    screen.pushKey(kbAltF3);
    screen.pushKey(keyCodeOfChar('n'));
    run();
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(activeWindow()->editor->fileName, dir.path("a.txt"));
    // The active window is a.txt now, but Print follows lastFileName, which still names b.txt. The
    // second job is added to the same printer file behind the first.
    screen.pushKey(kbCtrlF9);
    run();
    EXPECT_EQ(dir.read("printer.prn"), "\x02"
                                       "beta\r\n\x0C"
                                       "\x02"
                                       "beta\r\n\x0C");
    EXPECT_EQ(dir.read("b.txt"), "beta\r\n.F\r\n");
}

TEST_F(EditorApplicationTest, PrintBeforeAnyOpenAndOnAMissingPrinter) {
    start();
    screen.pushCommand(cmdPrint);
    std::string shown = runAndSnap();
    EXPECT_TRUE(contains(shown, "Nothing to print")) << shown;
    EXPECT_EQ(dir.read("printer.prn"), "\x02");

    screen.pushKey(kbEnter);
    run();
    printer.open(dir.path("no-such-dir/lp0"));
    dir.write("a.txt", "alpha\r\n");
    queueOpen("a.txt");
    screen.pushKey(kbCtrlF9);
    std::string s = runAndSnap();
    for (const char* line :
         {"ERROR", "While printing an error ocurred.", "Please check whether your printer",
          "is ON and ONLINE. The try again!"})
        EXPECT_NE(s.find(line), std::string::npos) << line;
    // The error box: 40 x 11 centred, its title row at screen row 7.
    EXPECT_EQ(s.substr(7 * 81 + 20, 40).find("ERROR"), 17u) << s;
}

TEST_F(EditorApplicationTest, ShowClipboardAndClosingItKeepsItsText) {
    start();
    screen.pushCommand(cmdNew);
    screen.pushText("clip me");
    screen.pushKey(kbHome, kbShift);
    screen.pushKey(kbCtrlIns);
    screen.pushCommand(cmdShowClipboard);
    run();
    filewin::EditorWindow* clip = app->clipboardWindow;
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->isVisible());
    EXPECT_EQ(desktop()->current(), clip);
    EXPECT_EQ(desktop()->first(), clip);
    EXPECT_TRUE(onScreen("Clipboard"));
    EXPECT_TRUE(onScreen("clip me"));

    screen.pushKey(kbAltF3); // only hides it
    run();
    EXPECT_FALSE(clip->isVisible());
    // Closing must not destroy this window: the pointer taken above is used again afterwards, and
    // the text has to be there when the window is shown once more.
    EXPECT_EQ(app->clipboardWindow, clip);
    EXPECT_EQ(clip->editor->length, 7);
    EXPECT_FALSE(onScreen("Clipboard"));
    screen.pushCommand(cmdShowClipboard);
    run();
    EXPECT_TRUE(clip->isVisible());
    EXPECT_TRUE(onScreen("clip me"));
}

TEST_F(EditorApplicationTest, CopyAndCutOfferTheTextToTheSystemsClipboard) {
    start();
    screen.pushCommand(cmdNew);
    screen.pushText("one two");
    screen.pushKey(kbHome, kbShift);
    screen.pushKey(kbCtrlIns); // Copy
    screen.pushKey(kbEnd);
    screen.pushKey(kbCtrlIns);  // nothing selected: nothing offered
    screen.pushKey(kbShiftIns); // Paste takes the program's own clipboard
    screen.pushKey(kbHome);
    screen.pushKey(0x0B); // Ctrl-K B, then a move with the block on
    screen.pushKey(keyCodeOfChar('b'));
    screen.pushKey(kbCtrlRight);
    screen.pushKey(0x0B); // Ctrl-K Y: Cut
    screen.pushKey(keyCodeOfChar('y'));
    run();
    EXPECT_EQ(screen.clipboardTexts, (std::vector<std::string>{"one two", "one "}));
    // The 7 characters less the 4 of "one " make 3, so the Paste before must have left the length
    // unchanged.
    EXPECT_EQ(activeWindow()->editor->length, 3) << "\"two\" is left";

    // Inside the clipboard's window, Copy copies nowhere.
    screen.pushCommand(cmdShowClipboard);
    screen.pushKey(kbHome, kbShift);
    screen.pushKey(kbCtrlIns);
    run();
    EXPECT_EQ(screen.clipboardTexts.size(), 2u);
}

// One answer to the question asked when quitting with unsaved text. `ends` says whether the
// program stops, which decides what the test expects of the event queue and the windows;
// `fileAfter` is the file's content on disk afterwards.
struct QuitCase {
    const char* name;
    uint16_t answerKey;
    bool ends;
    const char* fileAfter;
};

class QuitTest : public AppFixture, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitTest, QuitWithAModifiedWindowAsksFirst) {
    const QuitCase& c = GetParam();
    dir.write("a.txt", "alpha");
    start();
    queueOpen("a.txt");
    screen.pushText("X");
    screen.pushKey(kbAltX);
    screen.pushSnapshot();
    screen.pushKey(c.answerKey);
    // Processed only when the program goes on.
    screen.pushCommand(cmdNew);
    run();
    ASSERT_EQ(screen.snapshots.size(), 1u);
    EXPECT_TRUE(contains(screen.snapshots[0], "been modified. Save?")) << screen.snapshots[0];
    EXPECT_EQ(dir.read("a.txt"), c.fileAfter) << c.name;
    // run() returns in each case, so the queue tells how: when the program ended, cmdNew is still
    // waiting and one window exists; after a cancel it was used up and opened a second window.
    EXPECT_EQ(screen.queued() == 1, c.ends) << c.name;
    EXPECT_EQ(windows().size(), c.ends ? 1u : 2u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QuitTest,
    ::testing::Values(QuitCase{"yes saves and ends", keyCodeOfChar('y'), true, "Xalpha"},
                      QuitCase{"no drops and ends", keyCodeOfChar('n'), true, "alpha"},
                      QuitCase{"cancel goes on", kbEsc, false, "alpha"}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "cancel goes
        // on" becomes "cancel_goes_on".
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST_F(EditorApplicationTest, ShellThatCannotStartIsReported) {
    const char* old = std::getenv("COMSPEC");
    // Copied, because a later setenv may overwrite the text getenv pointed to.
    std::string saved = old ? old : "";
    ::setenv("COMSPEC", dir.path("no-such-shell").c_str(), 1);
    start();
    screen.pushCommand(cmdDosShell);
    std::string shown = runAndSnap();
    // Put back before the checks. A variable that was not set is removed again and not left empty.
    if (old)
        ::setenv("COMSPEC", saved.c_str(), 1);
    else
        ::unsetenv("COMSPEC");
    EXPECT_TRUE(contains(shown, "Cannot run the command")) << shown;
    EXPECT_EQ(screen.suspends(), 1);
    EXPECT_EQ(screen.resumes(), 1);
}

// A printer that is not ready for the first `stalls` writes, then takes
// everything.
class StallingPort : public app::PrinterPort {
public:
    int stalls = 1;
    std::string received;
    bool beginJob() override { return true; }
    host::WriteResult write(const void* data, size_t count) override {
        // A refused write takes nothing: it reports 0 bytes with EAGAIN, so the caller has to
        // offer the same data again. With stalls at 1 the first write is refused and the second
        // accepted.
        if (stalls > 0) {
            --stalls;
            return {host::WriteStatus::retryable, 0, EAGAIN};
        }
        received.append(static_cast<const char*>(data), count);
        return {host::WriteStatus::ok, count, 0};
    }
    host::JobEnd endJob() override { return host::JobEnd::succeeded; }
};

TEST_F(EditorApplicationTest, PrinterNotReadyAsksOnTheStatusLine) {
    dir.write("a.txt", "alpha\r\nbeta\r\n");
    StallingPort stalling;
    // start() would use the fixture's port, so the application is built by hand; Enter is queued
    // first since the constructor already waits in the About box.
    screen.pushKey(kbEnter);
    app = std::make_unique<app::EditorApplication>(screen, stalling);
    queueOpen("a.txt");
    screen.pushKey(kbCtrlF9);
    screen.pushSnapshot();
    screen.pushKey(kbEnter); // Retry: the start byte goes, then the rest
    run();
    ASSERT_EQ(screen.snapshots.size(), 1u);
    // Each snapshot row is 80 characters and a newline, so 24 * 81 = 1944 is where the last row,
    // the status line, begins.
    std::string prompt = screen.snapshots[0].substr(24 * 81);
    EXPECT_NE(prompt.find("Printer not ready"), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("Enter Retry  Esc Cancel"), std::string::npos) << prompt;
    EXPECT_EQ(stalling.received, "\x02"
                                 "alpha\r\nbeta\r\n");

    // Esc gives the start byte up: the error box, and nothing more is sent.
    stalling.received.clear();
    // One refusal only: after it the port would take everything, so an empty `received` at the end
    // shows that Esc made the program give up and not that the port refused the rest.
    stalling.stalls = 1;
    screen.snapshots.clear();
    screen.pushKey(kbCtrlF9);
    screen.pushKey(kbEsc);
    screen.pushSnapshot();
    screen.pushKey(kbEnter); // closes the error box
    run();
    ASSERT_EQ(screen.snapshots.size(), 1u);
    EXPECT_TRUE(contains(screen.snapshots[0], "While printing an error ocurred."));
    EXPECT_EQ(stalling.received, "");
}

// A printer command that takes every job and runs on, as the test says.
class RunningOnPort : public app::PrinterPort {
public:
    int running = 0;     // commands still running
    int failing = 0;     // commands that ended badly, reported by the next look
    int runOnMs = 0;     // how long the oldest has run on
    int endRequests = 0; // Esc on the notice
    bool beginJob() override { return true; }
    host::WriteResult write(const void*, size_t count) override {
        return {host::WriteStatus::ok, count, 0};
    }
    host::JobEnd endJob() override {
        ++running;
        return host::JobEnd::runningOn;
    }
    // Stays true while a failure is waiting to be reported, even with no command running;
    // otherwise a caller that asks this first might not poll for it.
    bool hasRunningJobs() const override { return running > 0 || failing > 0; }
    host::RunningJobs pollRunningJobs() override {
        // Copied before the reset, so that a failure is reported by one look only.
        host::RunningJobs jobs{running, failing};
        failing = 0;
        return jobs;
    }
    int runningOnMs() const override { return running > 0 ? runOnMs : 0; }
    void endRunningJobs() override { ++endRequests; }
};

TEST_F(EditorApplicationTest, PrinterCommandThatRunsOnIsShownAfterAWhileAndEscEndsIt) {
    dir.write("a.txt", "alpha\r\n");
    // This local hides the fixture's member of the same name, so `port` below is the one that runs
    // on.
    RunningOnPort port;
    screen.pushKey(kbEnter);
    app = std::make_unique<app::EditorApplication>(screen, port);
    queueOpen("a.txt");
    screen.pushKey(kbCtrlF9);
    screen.pushText("b"); // the editor goes on taking keys
    run();
    EXPECT_EQ(port.running, 1);
    EXPECT_FALSE(onScreen("printer command")) << "not before a few seconds";
    EXPECT_TRUE(onScreen("balpha"));

    // Exactly the delay, so the notice is due at the limit itself and not only beyond it. Until
    // now runOnMs was 0 and the notice had to stay away.
    port.runOnMs = app::EditorApplication::printNoticeDelayMs;
    screen.pushText("c");
    run();
    EXPECT_TRUE(contains(row(24), " The printer command is still running  Esc End it")) << row(24);
    EXPECT_TRUE(onScreen("bcalpha")) << "keys still reach the editor";

    screen.pushKey(kbEsc);
    run();
    EXPECT_EQ(port.endRequests, 1);
    EXPECT_TRUE(onScreen("Ending the printer command"));
    // The port only counts the request to end, so the test plays the command's end itself; the
    // next run() must then take the notice off.
    port.running = 0;
    screen.pushText("d");
    run();
    EXPECT_TRUE(onScreen("Alt-X Exit")) << "the status line is back";
    EXPECT_FALSE(onScreen("printer command"));

    // A command that ran on and ended badly lost the job: the error box.
    screen.pushKey(kbCtrlF9);
    run();
    // The second print made `running` 1 again; moving that one to `failing` lets the next look
    // report a command that ended badly.
    port.running = 0;
    port.failing = 1;
    screen.pushText("e");
    std::string shown = runAndSnap();
    EXPECT_TRUE(contains(shown, "While printing an error ocurred.")) << shown;
}

} // namespace
