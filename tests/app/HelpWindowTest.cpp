// The Help window: F1 opens it in front of the desktop and changes nothing
// that the windows' numbering or Print count; and every key it lists does
// what its line says in the whole program, key by key, with the list taken
// from the same tables the window is made from.

#include "app/HelpWindow.h"
#include "app/EditorMenus.h"
#include "app/HelpText.h"
#include "engine/TextEditor.h"
#include "platform/ui/DrawBuffer.h"

#include "AppFixture.h"

#include <functional>
#include <map>

using namespace ui;

namespace {

class HelpWindowTest : public AppFixture {
protected:
    // Answers the first Help window on the desktop, or null. The desktop's views own nothing to
    // the caller here: the pointer is of no use once the window is closed.
    app::HelpWindow* helpWindow() {
        for (View* v : desktop()->children())
            if (auto* h = dynamic_cast<app::HelpWindow*>(v)) return h;
        return nullptr;
    }
    // Counts them all, so that a second F1 that made another window would show.
    int helpWindows() {
        int n = 0;
        for (View* v : desktop()->children())
            n += dynamic_cast<app::HelpWindow*>(v) != nullptr;
        return n;
    }
};

TEST_F(HelpWindowTest, F1OpensItInFrontAndItChangesNothingCounted) {
    dir.write("a.txt", "alpha");
    start();
    queueOpen("a.txt");
    run();
    // Taken after a.txt is open, so that each later comparison shows only what Help or a new
    // window adds.
    const int16_t count = app->windowCount;
    screen.pushKey(kbF1);
    run();
    app::HelpWindow* help = helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(desktop()->current(), help);
    // Number 0 keeps Help out of the numbers that editor windows use.
    EXPECT_EQ(help->number, 0);
    EXPECT_TRUE(contains(row(1), " Help ")) << row(1);
    EXPECT_TRUE(onScreen("Ctrl-K and Ctrl-Q are prefixes")) << screenText();
    EXPECT_EQ(app->windowCount, count) << "the window took no number";
    EXPECT_EQ(app->lastFileName, dir.path("a.txt")) << "Print still prints the file opened";
    EXPECT_EQ(windows().size(), 1u);

    // Nothing changes its text: typing, Enter, the delete keys, Paste.
    const uint16_t length = help->viewer->length;
    // The viewer gets the same keys as an editor would, and both its length and its modified flag
    // must be unaffected.
    screen.pushText("xyz");
    for (uint16_t k : {uint16_t(kbEnter), uint16_t(kbBack), uint16_t(kbDel), uint16_t(0x1519),
                       uint16_t(kbShiftIns), uint16_t(kbTab)})
        screen.pushKey(k);
    screen.pushCommand(cmdPaste); // as Edit | Paste sends it
    screen.pushKey(kbCtrlPgDn);   // it scrolls as an editor does
    run();
    EXPECT_EQ(help->viewer->length, length);
    EXPECT_FALSE(help->viewer->modified);
    EXPECT_GT(help->viewer->scrollPos.y, 0);
    // The command is disabled while Help is in front, so the Paste queued above finds nothing to
    // act on.
    EXPECT_FALSE(View::commandEnabled(cmdPaste));
    EXPECT_TRUE(onScreen("Show clipboard")) << "the menus are at its end";

    // A second F1 brings the same window to the front.
    screen.pushCommand(cmdNew);
    screen.pushKey(kbF1);
    run();
    EXPECT_EQ(helpWindows(), 1);
    // The same pointer as before shows that the window was brought forward and not built again.
    EXPECT_EQ(desktop()->current(), help);
    // The one added is the new editor window; Help took no number on either F1.
    EXPECT_EQ(app->windowCount, count + 1);

    // Esc closes it, and so does Alt-F3; window numbers stay as they were.
    screen.pushKey(kbEsc);
    run();
    EXPECT_EQ(helpWindows(), 0);
    // The editor windows are a.txt and the new one; windows() leaves Help out.
    EXPECT_EQ(windows().size(), 2u);
    // F1 opens a fresh window after the Esc, and Alt-F3 closes it within the same run.
    screen.pushKey(kbF1);
    screen.pushKey(kbAltF3);
    run();
    EXPECT_EQ(helpWindows(), 0);
    EXPECT_EQ(windows().size(), 2u);
    EXPECT_EQ(app->windowCount, count + 1);
}

TEST_F(HelpWindowTest, F1InADialogOpensNothing) {
    start();
    screen.pushKey(kbF3);
    screen.pushKey(kbF1);
    // The snapshot is queued before Esc, because the dialog is gone from the screen by the time
    // run() returns.
    screen.pushSnapshot();
    screen.pushKey(kbEsc);
    run();
    ASSERT_EQ(screen.snapshots.size(), 1u);
    EXPECT_TRUE(contains(screen.snapshots[0], "Open File"));
    EXPECT_EQ(helpWindows(), 0);
}

TEST_F(HelpWindowTest, TheTextNamesEveryKeyOfTheTablesAndFitsInSeventySixColumns) {
    const std::vector<std::string> lines = app::helpLines();
    std::string all;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 76u) << line;
        // Joining the lines with newlines lets a title be sought as a line of its own, with a
        // newline on both sides, so it cannot match inside other text.
        all += line + "\n";
    }
    for (const app::HelpSection& s : app::helpKeySections()) {
        EXPECT_FALSE(s.entries.empty()) << s.title;
        EXPECT_TRUE(contains(all, "\n" + s.title + "\n")) << s.title;
        for (const app::HelpEntry& e : s.entries) {
            // An empty description would be found in any text, so the search below would prove
            // nothing without this.
            EXPECT_FALSE(e.what.empty()) << e.command;
            EXPECT_TRUE(contains(all, e.what)) << e.what;
            for (const app::HelpKey& k : e.keys) {
                EXPECT_FALSE(k.name.empty()) << e.what;
                EXPECT_TRUE(contains(all, k.name)) << k.name;
            }
        }
    }
    // Every command of the editor's maps is listed with each of its keys.
    size_t keys = 0;
    for (const app::HelpSection& s : app::helpKeySections())
        for (const app::HelpEntry& e : s.entries)
            keys += e.keys.size();
    // Element 0 of each map is taken as its number of entries, and two of the base map's entries
    // are left out of the sum.
    const size_t mapped =
        engine::baseKeyMap[0] - 2 + engine::ctrlQKeyMap[0] + engine::ctrlKKeyMap[0];
    // At least, not exactly: the sum also takes in the keys for windows and files.
    EXPECT_GE(keys, mapped);
}

// The text every editor case starts from, with the cursor before "delta"
// (offset 18) and "beta" in the clipboard; `selected` selects "delta".
constexpr const char* startText = "alpha beta\r\ngamma delta\r\nthird";

// The state of the editor after the keys have run, copied out so that a check needs no live
// window. Offsets in the start text: "gamma" is at 12, "delta" at 18, its line end at 23, "third"
// at 25, and the text ends at 30.
struct Outcome {
    std::string text;
    uint16_t cursor;
    uint16_t selStart, selEnd;
    std::string clip;
    bool overwrite, autoIndent;
    std::string snapshot;
};

// One command's check. The parts are used in the order of selection, before, the listed key,
// after, holds. The two key functions may be left empty, but holds is called untested, so a case
// without it would throw.
struct KeyCase {
    bool selected = false;                        // "delta" selected at the start
    std::function<void(SnapshotBackend&)> before; // more keys before the listed one
    std::function<void(SnapshotBackend&)> after;  // keys after it (a snapshot, Esc)
    std::function<bool(const Outcome&)> holds;
};

// Only queues events; the text exists once run() has handled them.
void queueStartText(SnapshotBackend& s, bool selected) {
    s.pushCommand(cmdNew);
    s.pushText("alpha beta");
    s.pushKey(kbEnter);
    s.pushText("gamma delta");
    s.pushKey(kbEnter);
    s.pushText("third");
    s.pushKey(kbCtrlPgUp);
    // Six steps from the top reach "beta", and the four shifted ones select it for the copy.
    for (int i = 0; i < 6; ++i)
        s.pushKey(kbRight);
    for (int i = 0; i < 4; ++i)
        s.pushKey(kbRight, kbShift);
    s.pushKey(kbCtrlIns);
    s.pushKey(kbDown);
    // Down keeps the column where it can, which is 10 after selecting "beta". Home makes the start
    // certain, and six steps from offset 12 give 18.
    s.pushKey(kbHome);
    for (int i = 0; i < 6; ++i)
        s.pushKey(kbRight);
    // Selecting "delta" leaves the cursor at its end, offset 23, not at 18.
    if (selected)
        for (int i = 0; i < 5; ++i)
            s.pushKey(kbRight, kbShift);
}

// For commands that open something modal: the picture has to be taken before Esc removes it.
void snapAndEsc(SnapshotBackend& s) {
    s.pushSnapshot();
    s.pushKey(kbEsc);
}

bool textIs(const Outcome& o, const char* text) {
    return o.text == text;
}

// What each listed command must do, from startText.
std::map<uint16_t, KeyCase> editorCases() {
    using namespace engine;
    std::map<uint16_t, KeyCase> c;
    // Makes a check for a pure cursor move: the offset must be p and the text must be untouched.
    auto at = [](uint16_t p) {
        return [p](const Outcome& o) { return o.cursor == p && o.text == startText; };
    };
    c[cmdLeft].holds = at(17);
    c[cmdRight].holds = at(19);
    c[cmdWordBack].holds = at(12);
    c[cmdWordForward].holds = at(25); // "third", the next word
    // Column 6 is kept, so going from 18 in the second line leads to 6 in the first.
    c[cmdUp].holds = at(6);
    // "third" has only five characters, so column 6 is cut back to the end of the text, 30.
    c[cmdDown].holds = at(30);
    c[cmdHome].holds = at(12);
    c[cmdEnd].holds = at(23);
    // The page keys are checked by line alone: below 10 is within the first line, and from 25 on
    // is the last.
    c[cmdPageBack].holds = [](const Outcome& o) { return o.cursor < 10; };
    c[cmdPageForward].holds = [](const Outcome& o) { return o.cursor >= 25; };
    c[cmdTop].holds = at(0);
    c[cmdBottom].holds = at(30);
    c[cmdBreakLine].holds = [](const Outcome& o) {
        return textIs(o, "alpha beta\r\ngamma \r\ndelta\r\nthird");
    };
    c[cmdDeleteBack].holds = [](const Outcome& o) {
        return textIs(o, "alpha beta\r\ngammadelta\r\nthird");
    };
    c[cmdDeleteForward].holds = [](const Outcome& o) {
        return textIs(o, "alpha beta\r\ngamma elta\r\nthird");
    };
    // Deletes up to the start of the next word, so the line end after "delta" goes too and "third"
    // moves up.
    c[cmdDeleteWord].holds = [](const Outcome& o) {
        return textIs(o, "alpha beta\r\ngamma third");
    };
    c[cmdDeleteToLineStart].holds = [](const Outcome& o) {
        return textIs(o, "alpha beta\r\ndelta\r\nthird");
    };
    c[cmdDeleteToLineEnd].holds = [](const Outcome& o) {
        return textIs(o, "alpha beta\r\ngamma \r\nthird");
    };
    c[cmdDeleteLine].holds = [](const Outcome& o) { return textIs(o, "alpha beta\r\nthird"); };
    // The toggles are checked for being on, which relies on a new editor starting with both of
    // them off.
    c[cmdToggleOverwrite].holds = [](const Outcome& o) { return o.overwrite; };
    c[cmdToggleIndent].holds = [](const Outcome& o) { return o.autoIndent; };
    // One undo has to take back the whole typed run, not just the "Y".
    c[ui::cmdUndo].before = [](SnapshotBackend& s) { s.pushText("XY"); };
    c[ui::cmdUndo].holds = [](const Outcome& o) { return textIs(o, startText); };
    // The unshifted Right has to extend the block: it runs from 18 to 19 without Shift being held.
    c[cmdBeginBlock].after = [](SnapshotBackend& s) { s.pushKey(kbRight); };
    c[cmdBeginBlock].holds = [](const Outcome& o) { return o.selStart == 18 && o.selEnd == 19; };
    c[cmdHideBlock].selected = true;
    // Hiding drops the selection but must not move the cursor, which is at 23 after selecting
    // "delta".
    c[cmdHideBlock].holds = [](const Outcome& o) {
        return o.selStart == o.selEnd && o.cursor == 23;
    };
    c[ui::cmdCut].selected = true;
    c[ui::cmdCut].holds = [](const Outcome& o) {
        return o.clip == "delta" && textIs(o, "alpha beta\r\ngamma \r\nthird");
    };
    c[ui::cmdCopy].selected = true;
    c[ui::cmdCopy].holds = [](const Outcome& o) {
        return o.clip == "delta" && textIs(o, startText);
    };
    // The "beta" copied by the start text goes in at offset 18, right before "delta".
    c[ui::cmdPaste].holds = [](const Outcome& o) {
        return textIs(o, "alpha beta\r\ngamma betadelta\r\nthird");
    };
    c[ui::cmdClear].selected = true;
    c[ui::cmdClear].holds = [](const Outcome& o) {
        // Clear differs from Cut in what the clipboard holds afterwards: still "beta", not
        // "delta".
        return o.clip == "beta" && textIs(o, "alpha beta\r\ngamma \r\nthird");
    };
    c[ui::cmdFind].after = snapAndEsc;
    c[ui::cmdFind].holds = [](const Outcome& o) {
        return o.snapshot.find("Text to find") != std::string::npos;
    };
    c[ui::cmdReplace].after = snapAndEsc;
    c[ui::cmdReplace].holds = [](const Outcome& o) {
        return o.snapshot.find("Replace") != std::string::npos &&
               o.snapshot.find("New text") != std::string::npos;
    };
    // Find "third" once, go back to the top: Search Again finds it again.
    c[ui::cmdFindNext].before = [](SnapshotBackend& s) {
        s.pushCommand(ui::cmdFind);
        s.pushText("third");
        s.pushKey(kbEnter);
        s.pushKey(kbCtrlPgUp);
    };
    // The match is left selected, from the start of "third" to its end.
    c[ui::cmdFindNext].holds = [](const Outcome& o) { return o.selStart == 25 && o.selEnd == 30; };
    return c;
}

TEST_F(HelpWindowTest, EveryListedEditorKeyDoesWhatItsLineSays) {
    const std::map<uint16_t, KeyCase> cases = editorCases();
    for (const app::HelpSection& s : app::helpKeySections()) {
        // These keys act on windows and files and have a test of their own, with three windows
        // open.
        if (s.title == "Windows and files") continue;
        for (const app::HelpEntry& e : s.entries) {
            auto found = cases.find(e.command);
            if (found == cases.end()) {
                // A listed command without a case is a failure, but the loop goes on, so one run
                // names all that are lacking.
                ADD_FAILURE() << "no check for \"" << e.what << "\"";
                continue;
            }
            const KeyCase& k = found->second;
            for (const app::HelpKey& key : e.keys) {
                SCOPED_TRACE(key.name + ": " + e.what);
                // Each key gets a new application, so that toggles, clipboard and windows left by
                // the last key cannot decide the result. Old snapshots must go too, since the last
                // one in the list is used below.
                app.reset();
                screen.snapshots.clear();
                start();
                queueStartText(screen, k.selected);
                if (k.before) k.before(screen);
                // A key may consist of several codes, such as a prefix and the letter after it.
                for (uint16_t code : key.codes)
                    screen.pushKey(code);
                if (k.after) k.after(screen);
                run();
                filewin::EditorWindow* w = activeWindow();
                ASSERT_NE(w, nullptr);
                const engine::TextEditor& ed = *w->editor;
                std::string text;
                // Reads through byteAt, which takes text offsets, so the place of the gap in the
                // buffer does not matter here.
                for (uint16_t p = 0; p < ed.length; ++p)
                    text += static_cast<char>(ed.byteAt(p));
                const engine::TextEditor& clip = *app->clipboardWindow->editor;
                std::string clipText;
                // Only the selected part of the clipboard's text counts. After "beta" and then
                // "delta" were copied, the checks expect "delta" alone.
                for (uint16_t p = clip.selectionStart; p < clip.selectionEnd; ++p)
                    clipText += static_cast<char>(clip.byteAt(p));
                // The values are matched to the fields by position; two neighbours of the same
                // type, such as the selection's ends, could be swapped without an error. An empty
                // snapshot list gives an empty string, since back() needs an element.
                const Outcome o{text,
                                ed.cursor,
                                ed.selectionStart,
                                ed.selectionEnd,
                                clipText,
                                ed.overwrite,
                                ed.autoIndent,
                                screen.snapshots.empty() ? "" : screen.snapshots.back()};
                EXPECT_TRUE(k.holds(o))
                    << "text \"" << o.text << "\" cursor " << o.cursor << " selection "
                    << o.selStart << ".." << o.selEnd << " clip \"" << o.clip << "\"";
            }
        }
    }
}

TEST_F(HelpWindowTest, EveryListedWindowKeyDoesWhatItsLineSays) {
    dir.write("a.txt", "alpha printed\r\n");
    // Three windows, cascaded: two new ones (numbers 1 and 2), then
    // "a.txt" in front, which takes the number the count has reached (2).
    auto threeWindows = [&] {
        screen.pushCommand(cmdNew);
        screen.pushCommand(cmdNew);
        queueOpen("a.txt");
    };
    // Like KeyCase, but its checks read the live application through captured references, so they
    // are valid only in this test. The order of use is before, the key, after, holds; before
    // stands last so that most cases can leave it out.
    struct WindowCase {
        std::function<void()> after;
        std::function<bool()> holds;
        std::function<void()> before = nullptr;
    };
    std::map<uint16_t, WindowCase> cases;
    cases[app::helpShowHelp] = {nullptr, [&] { return desktop()->current() == helpWindow(); }};
    // The first snapshot is the one taken inside the dialog; the loop adds another at the end of
    // every case.
    cases[cmdOpen] = {[&] { snapAndEsc(screen); },
                      [&] { return contains(screen.snapshots.front(), "Open File"); }};
    // The X typed first makes the text differ from the file, so the file shows whether Save wrote
    // it.
    cases[cmdSave] = {nullptr, [&] { return dir.read("a.txt") == "Xalpha printed\r\n"; },
                      [&] { screen.pushText("X"); }};
    cases[cmdClose] = {nullptr, [&] { return windows().size() == 2; }};
    cases[cmdZoom] = {nullptr, [&] { return activeWindow()->isZoomed(); }};
    // Filled in for each key before it is pressed; the check for moving captures it by reference.
    ui::Rect before;
    // The listed key starts the move, Left shifts the window by one column, and Enter accepts the
    // new place.
    cases[cmdMoveResize] = {[&] {
                                screen.pushKey(kbLeft);
                                screen.pushKey(kbEnter);
                            },
                            [&] { return activeWindow()->getBounds().a.x == before.a.x - 1; }};
    // Of the windows numbered 1, 2 and 2, the one in front has 2, so only a real change of window
    // gives 1.
    cases[app::helpSelectWindow] = {nullptr, [&] { return activeWindow()->number == 1; }};
    // Enter opens the first menu from the bar. The first Esc closes that menu and the second
    // leaves the bar.
    cases[cmdActivateMenu] = {[&] {
                                  screen.pushKey(kbEnter);
                                  snapAndEsc(screen);
                                  screen.pushKey(kbEsc);
                              },
                              [&] { return contains(screen.snapshots.front(), "Change Dir"); }};
    cases[cmdPrint] = {nullptr, [&] { return contains(dir.read("printer.prn"), "alpha printed"); }};
    // Nothing after the quit is carried out.
    cases[cmdQuit] = {[&] { screen.pushCommand(cmdNew); }, [&] { return windows().size() == 3; }};

    for (const app::HelpSection& s : app::helpKeySections()) {
        if (s.title != "Windows and files") continue;
        for (const app::HelpEntry& e : s.entries) {
            auto found = cases.find(e.command);
            if (found == cases.end()) {
                ADD_FAILURE() << "no check for \"" << e.what << "\"";
                continue;
            }
            for (const app::HelpKey& key : e.keys) {
                SCOPED_TRACE(key.name + ": " + e.what);
                app.reset();
                screen.snapshots.clear();
                ::unlink(dir.path("printer.prn").c_str());
                // The old output is deleted before the port opens it again, so "alpha printed" can
                // only come from the key under test.
                printer.open(dir.path("printer.prn"));
                start();
                threeWindows();
                // The windows must exist before the key is queued, because the move check needs
                // the front window's bounds from before it.
                run();
                before = activeWindow()->getBounds();
                // If the window were zoomed already, the Zoom case would prove nothing.
                ASSERT_FALSE(activeWindow()->isZoomed());
                if (found->second.before) found->second.before();
                for (uint16_t code : key.codes)
                    screen.pushKey(code);
                if (found->second.after) found->second.after();
                screen.pushSnapshot(); // so that a case's snapshot is never missing
                run();
                // Collected only for the failure message, to show which windows were left and in
                // what order.
                std::string numbers;
                for (filewin::EditorWindow* w : windows())
                    numbers += std::to_string(w->number) + " ";
                EXPECT_TRUE(found->second.holds()) << "windows, front first: " << numbers << "\n"
                                                   << screenText();
            }
        }
    }
}

TEST_F(HelpWindowTest, TheMenusLinesOpenTheirMenus) {
    const std::vector<std::string> lines = app::helpLines();
    const Menu bar = app::editorMenu();
    for (const MenuItem& menu : bar.items()) {
        // The letter marked in the menu's text gives the key code, and the code gives the name
        // that Help should print, so a renamed menu is followed without a change here.
        const std::string key = app::keyName(altLetterCode(hotKey(menu.text)));
        // The tildes only mark the hot letter and are not part of the text shown.
        std::string name;
        for (char c : menu.text)
            if (c != '~') name += c;
        SCOPED_TRACE(key + " " + name);
        bool listed = false;
        // The line must begin with two spaces, the key, the name and a colon; rfind from position
        // 0 tests just the beginning.
        for (const std::string& line : lines)
            listed = listed || line.rfind("  " + key + " " + name + ":", 0) == 0;
        EXPECT_TRUE(listed);
        app.reset();
        screen.snapshots.clear();
        start();
        screen.pushKey(altLetterCode(hotKey(menu.text)));
        snapAndEsc(screen);
        run();
        ASSERT_EQ(screen.snapshots.size(), 1u);
        // The first item's text is on the screen only if the menu really dropped down.
        std::string first;
        for (char c : menu.items.front().text)
            if (c != '~') first += c;
        EXPECT_TRUE(contains(screen.snapshots[0], first)) << screen.snapshots[0];
    }
}

// The Dialogs lines, in the Open dialog: Tab and Shift-Tab move between the
// controls, Alt and a bright letter goes to its control, Enter takes the
// default button (Open), Esc cancels.
TEST_F(HelpWindowTest, TheDialogsLinesHoldInTheOpenDialog) {
    const std::vector<std::string> lines = app::helpLines();
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    // Two spaces before and one after tie each key to its place at the start of a line, since
    // words like "Enter" may occur elsewhere in the text.
    for (const char* key : {"Tab, Shift-Tab", "Alt and a bright letter", "Enter", "Esc"})
        EXPECT_TRUE(contains(all, std::string("  ") + key + " ")) << key;

    dir.write("a.txt", "alpha");
    start();
    screen.pushKey(kbF3);
    screen.pushKey(kbEsc);
    run();
    // This also leaves the desktop empty, so the counts that follow start from zero.
    EXPECT_TRUE(windows().empty()) << "Esc cancelled";

    // Tab leaves the name line and Shift-Tab comes back to it; Enter opens.
    screen.pushKey(kbF3);
    screen.pushKey(kbTab);
    screen.pushKey(kbShiftTab);
    screen.pushText("a.txt");
    screen.pushKey(kbEnter);
    run();
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows()[0]->editor->fileName, dir.path("a.txt"));

    // After Tab the typing goes to the file list, not into the name; Alt-N
    // brings it back to the Name line.
    dir.write("b.txt", "beta");
    screen.pushKey(kbF3);
    screen.pushKey(kbTab);
    screen.pushText("zz");
    // The move by Alt and a letter is shown by the result: the name typed next must be the one
    // that Enter opens.
    screen.pushKey(altLetterCode('n'));
    screen.pushText("b.txt");
    screen.pushKey(kbEnter);
    run();
    ASSERT_EQ(windows().size(), 2u);
    EXPECT_EQ(activeWindow()->editor->fileName, dir.path("b.txt"));
}

// The mouse lines, in the Help window itself: the wheel scrolls it, a click
// puts the cursor there, and the box at the left of its top line closes it.
TEST_F(HelpWindowTest, TheMouseLinesHoldInTheHelpWindow) {
    start();
    screen.pushKey(kbF1);
    // Run once first, since the bounds for the mouse positions come from the open window.
    run();
    app::HelpWindow* help = helpWindow();
    ASSERT_NE(help, nullptr);
    // The desktop begins on the screen's row 1.
    const Point top(help->getBounds().a.x, help->getBounds().a.y + 1);
    Event wheel = Event::mouseEvent(evMouseWheel, Point(top.x + 10, top.y + 5), 0);
    wheel.mouse.wheel = 1;
    screen.push(wheel);
    run();
    // One step of the wheel scrolls by three lines.
    EXPECT_EQ(help->viewer->scrollPos.y, 3);
    screen.pushClick(Point(top.x + 5, top.y + 1 + 2)); // the viewer's third row
    run();
    EXPECT_EQ(help->viewer->cursorPos.y, 5);
    EXPECT_EQ(help->viewer->cursorPos.x, 4);
    screen.pushClick(Point(top.x + 3, top.y)); // the close box
    run();
    // The window is closed now, so help must not be used after this point.
    EXPECT_EQ(helpWindows(), 0);
}

} // namespace
