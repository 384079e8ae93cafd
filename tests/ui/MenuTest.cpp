// The menu bar and its boxes through the virtual screen, with the menus the
// editor builds: the picture of an open menu, F10, Alt+letter, the mouse,
// disabled items, and item key codes that win over the focused view.

#include "app/EditorMenus.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/Program.h"
#include "platform/ui/ScriptedBackend.h"
#include "platform/ui/StatusLine.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// Keeps the picture that was on the screen when the script ran out, so that
// a menu that is still open then can be looked at.
class SnapshotBackend : public ScriptedBackend {
public:
    using ScriptedBackend::ScriptedBackend;
    // The copy is made before the base class handles the empty queue, because by the time the run
    // returns an open menu has been closed and drawn over. `taken` limits this to the first empty
    // wait, so later waits in the same run can't overwrite the picture.
    bool waitEvent(Event& ev, int timeoutMs) override {
        if (queued() == 0 && !taken) {
            snapshot = screen();
            taken = true;
        }
        return ScriptedBackend::waitEvent(ev, timeoutMs);
    }
    // Reads columns x1 up to but not including x2, one byte per cell. Frame characters come out as
    // raw code page 437 bytes, so pass the result through `readable` before comparing it with
    // plain text.
    std::string snapRow(int y, int x1, int x2) const {
        std::string s;
        for (int x = x1; x < x2; ++x)
            s.push_back(static_cast<char>(snapshot.at(x, y).ch));
        return s;
    }
    ScreenBuffer snapshot;
    bool taken = false;
};

// Records the keys that reach it as the focused view.
class KeyView : public View {
public:
    // `keys` belongs to the caller and is only borrowed here. `ofSelectable` lets the view take
    // the focus, without which key presses would not be sent to it.
    KeyView(const Rect& r, std::vector<uint16_t>* keys) : View(r), keys(keys) {
        options |= ofSelectable;
    }
    // Clearing the event marks the key as used. The vector therefore holds the keys that the menu
    // did not take first, which is what the tests check.
    void handleEvent(Event& ev) override {
        View::handleEvent(ev);
        if (ev.what == evKeyDown) {
            keys->push_back(ev.keyDown.keyCode);
            clearEvent(ev);
        }
    }
    std::vector<uint16_t>* keys;
};

class MenuProgram : public Program {
public:
    // `initViews` runs here because the virtual create methods reach this class only once the base
    // constructor has finished. By then `menu_` is also initialised, and `createMenuBar` moves it
    // out, so the member must not be read afterwards.
    explicit MenuProgram(Backend& b, Menu menu = app::editorMenu())
        : Program(b), menu_(std::move(menu)) {
        initViews();
    }
    Group* createDesktop(const Rect& r) override { return new Desktop(r); }
    View* createMenuBar(const Rect& r) override { return new MenuBar(r, std::move(menu_)); }
    View* createStatusLine(const Rect& r) override {
        // The second range covers every help context, including those of the first, so the
        // narrower one has to come first. The F10 entry has no text: it shows nothing on the line
        // but still turns the key into cmdActivateMenu.
        return new StatusLine(r, {StatusDef(hcCut, hcClear).key("~F1~ Edit help", kbF1, cmdOk),
                                  StatusDef(0, 0xFFFF)
                                      .key("~Alt-X~ Exit", kbAltX, cmdQuit)
                                      .key("", kbF10, cmdActivateMenu)});
    }
    // Commands nobody else took, in order.
    void handleEvent(Event& ev) override {
        // The base class goes first, so a command still in the event afterwards is one it did not
        // use. cmdQuit is used there and ends the loop, so it does not show up in `commandsSeen`.
        Program::handleEvent(ev);
        if (ev.what == evCommand) {
            commandsSeen.push_back(ev.message.command);
            clearEvent(ev);
        }
    }
    std::vector<uint16_t> commandsSeen;

private:
    Menu menu_; // until the menu bar takes it
};

// `screen` must stay declared before `program`, which is constructed on a reference to it.
struct MenuTest : ::testing::Test {
    SnapshotBackend screen{80, 25};
    MenuProgram program{screen};
    std::vector<uint16_t> keys;

    // The window gives the menu something to cover and, through its KeyView, a focused view that
    // receives the keys the menu lets through.
    void SetUp() override {
        auto* w = new Window(Rect(0, 0, 60, 20), "Doc", 1);
        w->insert(new KeyView(Rect(1, 1, 59, 19), &keys));
        Desktop::of()->insertWindow(w);
    }
    // Plays the queued events and returns the commands left over. The command list and the
    // snapshot flag start afresh on each call, but `keys` does not: it collects over all runs of a
    // test.
    std::vector<uint16_t> run() {
        program.commandsSeen.clear();
        screen.taken = false;
        program.run();
        return program.commandsSeen;
    }
    // A release carries no button; presses and moves carry the left one, so a move counts as a
    // drag.
    Event mouse(uint16_t what, int x, int y) {
        return Event::mouseEvent(what, Point(x, y), what == evMouseUp ? 0 : mbLeftButton);
    }
};

// Turns the frame glyphs into ASCII so that expected pictures can be typed. Corners and separator
// tees all become '+', so this comparison can't tell them apart.
std::string readable(const std::string& s) {
    std::string out;
    // The loop variable must be unsigned: where plain char is signed, bytes such as 0xC4 would be
    // negative and match no case.
    for (unsigned char c : s) {
        switch (c) {
        case 0xDA:
        case 0xBF:
        case 0xC0:
        case 0xD9:
        case 0xC3:
        case 0xB4:
            out += '+';
            break;
        case 0xC4:
            out += '-';
            break;
        case 0xB3:
            out += '|';
            break;
        case 0x10:
            out += '>';
            break;
        default:
            out += static_cast<char>(c);
        }
    }
    return out;
}

TEST_F(MenuTest, AnOpenMenuShowsLabelsSeparatorsAndDisabledItems) {
    View::disableCommand(cmdSave);
    screen.pushKey(kbAltF);
    run();
    ASSERT_TRUE(screen.taken);
    const char* expect[] = {
        "+----------------+", "| Open        F3 |", "| New            |", "| Save        F2 |",
        "| Save As        |", "+----------------+", "| Change Dir     |", "| Print  Ctrl-F9 |",
        "| Dos Shell      |", "| Quit     Alt-X |", "+----------------+",
    };
    // The box is 18 columns wide, from screen column 1 to 18, and its top edge is on row 1 just
    // below the bar. Item i of the array is thus on row 1 + i: "Save" is entry 3 on row 4.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(readable(screen.snapRow(1 + i, 1, 19)), expect[i]) << "row " << i;
    EXPECT_EQ(screen.snapRow(0, 0, 13), "  File  Edit ");
    const ScreenBuffer& s = screen.snapshot;
    // In these attributes the high digit is the background, 2 for selected and 3 for normal. The
    // low digit is the text: 4 for a hot letter, 0 for plain, 8 for disabled.
    EXPECT_EQ(s.at(2, 0).attr, 0x24); // the open title, selected, its hot letter
    EXPECT_EQ(s.at(3, 0).attr, 0x20);
    EXPECT_EQ(s.at(8, 0).attr, 0x34); // "Edit": normal, hot letter
    EXPECT_EQ(s.at(9, 0).attr, 0x30);
    EXPECT_EQ(s.at(3, 2).attr, 0x24); // "Open" highlighted
    EXPECT_EQ(s.at(5, 2).attr, 0x20);
    EXPECT_EQ(s.at(3, 3).attr, 0x34); // "New": normal
    EXPECT_EQ(s.at(3, 4).attr, 0x38); // "Save": disabled, hot letter too
    // Column 14 is the blank before "F2": the disabled colour also covers the gap between label
    // and key name.
    EXPECT_EQ(s.at(14, 4).attr, 0x38);
    EXPECT_EQ(s.at(1, 5).attr, 0x30); // frame
    // Closed again afterwards: the window is back where the box was.
    EXPECT_NE(readable(screen.row(2).substr(1, 18)), expect[1]);
}

TEST(MenuBoxTest, ItemsWithoutTextOrCommandAreLeftOut) {
    SnapshotBackend screen{80, 25};
    Menu file;
    // Two of the four items must vanish, one for its empty text and one for its command 0. The box
    // then has two item rows and is only as wide as "Open" needs.
    file.item("~O~pen", cmdOpen).item("", cmdSave).item("~Z~ero", 0).item("~N~ew", cmdNew);
    Menu bar;
    bar.submenu("~F~ile", std::move(file));
    MenuProgram program(screen, std::move(bar));
    screen.pushKey(kbAltF);
    program.run();
    ASSERT_TRUE(screen.taken);
    EXPECT_EQ(readable(screen.snapRow(2, 1, 9)), "| Open |");
    EXPECT_EQ(readable(screen.snapRow(3, 1, 9)), "| New  |");
    EXPECT_EQ(readable(screen.snapRow(4, 1, 9)), "+------+");
    // Down goes from Open to New: nothing lies between them.
    screen.pushKey(kbAltF);
    // This run does not go through the fixture, so the snapshot is still the first run's; only
    // `commandsSeen` is looked at, and the first run added nothing to it.
    screen.pushKey(kbDown);
    screen.pushKey(kbEnter);
    program.run();
    EXPECT_EQ(program.commandsSeen, std::vector<uint16_t>{cmdNew});
}

TEST_F(MenuTest, KeyboardChoosesThroughF10AltLetterArrowsAndHotLetters) {
    struct Row {
        const char* name;
        std::vector<uint16_t> keys;
        std::vector<uint16_t> expect;
    } rows[] = {
        {"F10, Right, Down opens Edit, Down skips the separator",
         {kbF10, kbRight, kbDown, kbDown, kbEnter},
         {cmdCut}},
        {"F10 Enter opens File at its first item", {kbF10, kbEnter, kbEnter}, {cmdOpen}},
        {"Alt+F and a hot letter", {kbAltF, 'n'}, {cmdNew}},
        {"Alt+E, upper-case hot letter", {kbAltE, 'L'}, {cmdClear}},
        {"Right from an open box opens the next", {kbAltF, kbRight, kbEnter}, {cmdUndo}},
        {"Left wraps to the last", {kbAltF, kbLeft, kbUp, kbEnter}, {cmdShowClipboard}},
        {"Up wraps in the box", {kbAltF, kbUp, kbEnter}, {cmdQuit}},
        {"End and Home", {kbAltE, kbEnd, kbHome, kbEnter}, {cmdUndo}},
        {"Alt+letter switches boxes", {kbAltF, kbAltE, kbEnter}, {cmdUndo}},
        {"Esc twice leaves", {kbAltF, kbEsc, kbEsc}, {}},
        {"an item key inside an open menu", {kbAltE, kbF3}, {cmdOpen}},
    };
    // In the first row F10 highlights File, Right moves to Edit, Down opens its box on Undo, and
    // the next Down passes the separator to land on Cut.
    for (const Row& r : rows) {
        // Values below 0x100 are plain characters, such as 'n' (0x6E), and are converted to full
        // key codes. The kb constants used here are larger and go in unchanged.
        for (uint16_t k : r.keys)
            screen.pushKey(k < 0x100 ? keyCodeOfChar(static_cast<uint8_t>(k)) : k);
        std::vector<uint16_t> got = run();
        // Quit ends the program's loop instead of being recorded.
        if (r.expect == std::vector<uint16_t>{cmdQuit}) {
            EXPECT_TRUE(got.empty()) << r.name;
            continue;
        }
        EXPECT_EQ(got, r.expect) << r.name;
        // An open menu must swallow every key, including those that do nothing. Since `keys` is
        // not cleared between rows, one leaked key also fails the rows after it.
        EXPECT_TRUE(keys.empty()) << r.name;
    }
}

TEST_F(MenuTest, TheStatusLineFollowsTheHighlightedItemsHelpContext) {
    screen.pushKey(kbAltE);
    screen.pushKey(kbDown); // Cut
    run();
    // The snapshot has Cut still highlighted, so the narrower status definition applies. The next
    // check reads the live screen after the menu has closed, when the general definition is back.
    EXPECT_EQ(screen.snapRow(24, 0, 16), " F1 Edit help   ");
    EXPECT_EQ(screen.row(24).substr(0, 12), " Alt-X Exit ");
}

TEST_F(MenuTest, DisabledItemsAreNeverChosen) {
    View::disableCommand(cmdSave);
    View::disableCommand(cmdCut);
    screen.pushKey(kbAltF);
    screen.pushKey(keyCodeOfChar('s'));
    screen.pushKey(kbDown);
    screen.pushKey(kbEnter); // the hot letter only highlighted Save; Down went on
    EXPECT_EQ(run(), std::vector<uint16_t>{cmdSaveAs});
    // Each script highlights a disabled item and presses Enter, which must leave the box open. The
    // first Esc then closes the box and the second leaves the bar.
    for (auto script : {std::vector<uint16_t>{kbAltF, kbDown, kbDown, kbEnter, kbEsc, kbEsc},
                        std::vector<uint16_t>{kbAltE, kbDown, kbEnter, kbEsc, kbEsc}}) {
        for (uint16_t k : script)
            screen.pushKey(k);
        EXPECT_EQ(run(), std::vector<uint16_t>{});
    }
    // Release on a disabled item leaves the box open; the next click chooses.
    screen.push(mouse(evMouseDown, 3, 0));
    // With the box's top edge on row 1, Open is on row 2, New on row 3 and Save on row 4.
    screen.push(mouse(evMouseMove, 3, 4));
    screen.push(mouse(evMouseUp, 3, 4)); // Save
    screen.pushClick(Point(3, 3));       // New
    EXPECT_EQ(run(), std::vector<uint16_t>{cmdNew});
}

TEST_F(MenuTest, MouseOpensDragsThroughAndChooses) {
    struct Row {
        const char* name;
        std::vector<Event> events;
        std::vector<uint16_t> expect;
    } rows[] = {
        {"click the title, then click an item",
         {mouse(evMouseDown, 3, 0), mouse(evMouseUp, 3, 0), mouse(evMouseDown, 4, 3),
          mouse(evMouseUp, 4, 3)},
         {cmdNew}},
        {"press, drag down, release on an item",
         {mouse(evMouseDown, 9, 0), mouse(evMouseMove, 9, 2), mouse(evMouseMove, 9, 5),
          mouse(evMouseUp, 9, 5)},
         {cmdCopy}},
        {"drag along the bar into the other menu",
         {mouse(evMouseDown, 3, 0), mouse(evMouseMove, 5, 4), mouse(evMouseMove, 9, 0),
          mouse(evMouseMove, 9, 6), mouse(evMouseUp, 9, 6)},
         {cmdPaste}},
        {"a click outside closes",
         {mouse(evMouseDown, 3, 0), mouse(evMouseUp, 3, 0), mouse(evMouseDown, 50, 15),
          mouse(evMouseUp, 50, 15)},
         {}},
        {"release outside after a drag closes",
         {mouse(evMouseDown, 3, 0), mouse(evMouseMove, 40, 15), mouse(evMouseUp, 40, 15)},
         {}},
        {"release on the bar beside the titles closes",
         {mouse(evMouseDown, 30, 0), mouse(evMouseUp, 30, 0)},
         {}},
        {"a separator cannot be chosen",
         {mouse(evMouseDown, 3, 0), mouse(evMouseMove, 3, 6), mouse(evMouseUp, 3, 6),
          Event::key(kbEsc), Event::key(kbEsc)},
         {}},
    };
    // Item rows follow from the box starting on row 1: in Edit, Undo is row 2, the separator row
    // 3, Cut row 4, Copy row 5 and Paste row 6. In the last case the release on the separator
    // leaves the box open, hence its two Esc keys.
    for (const Row& r : rows) {
        for (const Event& e : r.events)
            screen.push(e);
        EXPECT_EQ(run(), r.expect) << r.name;
    }
}

TEST_F(MenuTest, ItemKeyCodesWinOverTheFocusedView) {
    View::disableCommand(cmdSave);
    screen.pushKey(kbF3);
    screen.pushKey(kbDel, kbLeftShift); // becomes Shift+Del: Cut
    screen.pushKey(kbF2);               // Save is disabled: the key goes on
    screen.pushKey(kbAltBack);          // Undo
    screen.pushKey(keyCodeOfChar('x'));
    EXPECT_EQ(run(), (std::vector<uint16_t>{cmdOpen, cmdCut, cmdUndo}));
    // F3, Shift+Del and Alt+Backspace were turned into commands before the focused view saw them.
    // Only F2, whose item is disabled, and 'x', which no item uses, get through.
    EXPECT_EQ(keys, (std::vector<uint16_t>{kbF2, keyCodeOfChar('x')}));
}

TEST_F(MenuTest, RedrawsWhenTheCommandSetChangesAndSurvivesTinyScreens) {
    screen.pushKey(kbAltF);
    // This first run draws the box with New enabled, so the second one fails if an earlier picture
    // or state is reused after the command set changes.
    run();
    View::disableCommand(cmdNew);
    screen.pushKey(kbAltF);
    run();
    EXPECT_EQ(screen.snapshot.at(3, 3).attr, 0x38);
    // The sizes include a screen without any cells and one too small for the box. 80 x 25 must
    // come last, because the final check expects the bar to have regained its full width.
    for (auto [w, h] : {std::pair{1, 1}, {0, 0}, {5, 2}, {80, 25}}) {
        screen.resize(w, h);
        screen.pushKey(kbAltF);
        screen.pushKey(kbDown);
        screen.push(mouse(evMouseDown, 0, 0));
        screen.push(mouse(evMouseUp, 0, 0));
        // The result is ignored on purpose: at these sizes the test only asks that opening, moving
        // and clicking get through without a crash.
        run();
    }
    EXPECT_EQ(program.menuBar()->getBounds(), Rect(0, 0, 80, 1));
}

} // namespace
