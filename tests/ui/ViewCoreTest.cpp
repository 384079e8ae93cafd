// The view core through the virtual screen: drawing and clipping, overlap,
// palettes, event routing, the command set, modal runs and resizing.

#include "platform/ui/Commands.h"
#include "platform/ui/Group.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Program.h"
#include "platform/ui/ScriptedBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// Fills itself with one character in colour 1 and records what it sees.
class FillView : public View {
public:
    // Broadcasts are added to the event mask so that the broadcast branch of handleEvent is
    // reached.
    FillView(const Rect& r, char c) : View(r), ch(c) { eventMask |= evBroadcast; }
    // Uses both ways of writing: writeChar takes colour index 1 and maps it itself, while
    // writeLine copies a buffer whose attributes are already mapped. The second write covers the
    // first and repeats the one buffer row over the full height.
    void draw() override {
        writeChar(0, 0, ch, 1, width()), writeLine(0, 0, width(), height(), line());
    }
    DrawBuffer line() {
        DrawBuffer b;
        b.moveChar(0, ch, mapColor(1), width());
        return b;
    }
    // The base class runs first and may consume a click that selects the view, in which case no
    // mouse entry is logged. Keys are logged even when consumeKeys is false and the event travels
    // on; presses are cleared at once, broadcasts never.
    void handleEvent(Event& ev) override {
        View::handleEvent(ev);
        if (ev.what == evKeyDown) {
            log->push_back(std::string(1, ch) + ":key");
            if (consumeKeys) clearEvent(ev);
        } else if (ev.what == evMouseDown) {
            log->push_back(std::string(1, ch) + ":mouse");
            clearEvent(ev);
        } else if (ev.what == evBroadcast) {
            log->push_back(std::string(1, ch) + ":bc" + std::to_string(ev.message.command));
        } else if (ev.what == evCommand && ev.message.command == cmdOk && endOnOk) {
            endModal(cmdOk);
            clearEvent(ev);
        }
    }
    char ch;
    bool consumeKeys = true;
    bool endOnOk = false;
    // Must be set before the view receives an event that it logs. Tests that only draw leave it
    // null.
    std::vector<std::string>* log = nullptr;
};

// Each character of pal maps a colour index, counted from 1, to an index in the owner's palette.
// getPalette returns a view into pal, so the string has to stay in place while colours are being
// resolved.
class PaletteGroup : public Group {
public:
    using Group::Group;
    std::string_view getPalette() const override { return pal; }
    std::string pal;
};

struct Fixture : ::testing::Test {
    ScriptedBackend screen{20, 6};
    Program program{screen};
    std::vector<std::string> log;

    // The log is connected before the insertion, so the view is ready for events as soon as it has
    // an owner. A later view lies in front of the earlier ones.
    FillView* add(Group& g, Rect r, char c) {
        auto* v = new FillView(r, c);
        v->log = &log;
        g.insert(v);
        return v;
    }
    // Shows the current frame (the program flushes before each wait).
    void show() {
        // The cursor is worked out before the flush so that the frame handed to the backend
        // already carries it. No event is read and idle is not called.
        program.updateCursor();
        screen.flush(program.frame());
    }
};

TEST_F(Fixture, FrontViewsClipTheOnesBehindAndHidingUncovers) {
    add(program, Rect(0, 0, 10, 3), 'a');
    FillView* b = add(program, Rect(3, 1, 8, 5), 'b');
    show();
    EXPECT_EQ(screen.row(0).substr(0, 10), "aaaaaaaaaa");
    EXPECT_EQ(screen.row(1).substr(0, 10), "aaabbbbbaa");
    // Row 4 lies below 'a', which covers rows 0 to 2, so only columns 3 to 7 of 'b' are filled.
    EXPECT_EQ(screen.row(4).substr(0, 10), "   bbbbb  ");

    // The back view redraws itself: the front one stays on top.
    program.children().back()->drawView();
    show();
    EXPECT_EQ(screen.row(2).substr(0, 10), "aaabbbbbaa");

    b->hide();
    show();
    EXPECT_EQ(screen.row(1).substr(0, 10), "aaaaaaaaaa");
    EXPECT_EQ(screen.row(4).substr(0, 10), "          ");

    b->show();
    b->putInFrontOf(nullptr); // to the back
    show();
    EXPECT_EQ(screen.row(1).substr(0, 10), "aaaaaaaaaa");
    // Behind 'a' now, 'b' still shows on rows 3 and 4, where 'a' does not reach.
    EXPECT_EQ(screen.row(3).substr(0, 10), "   bbbbb  ");
}

TEST_F(Fixture, NestedGroupsClipToTheirBoundsAndWritesOutsideAreDropped) {
    auto* g = new Group(Rect(2, 1, 8, 4));
    program.insert(g);
    auto* inner = new FillView(Rect(-3, -1, 30, 30), 'x'); // larger than its owner
    g->insert(inner);
    // The view's origin is at screen (-1, 0), as 2 - 3 and 1 - 1 show, so its row 0 lies above the
    // group, which starts at screen row 1. The whole write must vanish and leave row 0 blank.
    inner->writeChar(-5, 0, 'y', 1, 100); // far outside on both sides
    show();
    EXPECT_EQ(screen.row(0), std::string(20, ' '));
    EXPECT_EQ(screen.row(1), "  xxxxxx            ");
    EXPECT_EQ(screen.row(3), "  xxxxxx            ");
    EXPECT_EQ(screen.row(4), std::string(20, ' '));
}

// A view that nothing covers writes straight into the frame; each of these
// changes made after such a write must take effect on the next one.
TEST_F(Fixture, UncoveredWritesFollowMovesReorderingAndHiding) {
    auto* g = new Group(Rect(0, 0, 10, 3));
    program.insert(g);
    add(*g, Rect(0, 0, 10, 3), '.');
    FillView* inner = add(*g, Rect(1, 1, 9, 2), 'x');
    FillView* front = add(program, Rect(12, 0, 16, 3), 'f');
    // Only the inner view is redrawn here; the other cells of the row must already be right from
    // the move, reordering or hiding itself.
    auto redraw = [&](char c) {
        inner->ch = c;
        inner->drawView();
        show();
        return screen.row(1).substr(0, 16);
    };
    EXPECT_EQ(redraw('x'), ".xxxxxxxx.  ffff");

    front->locate(Rect(4, 0, 8, 3)); // a sibling of the owner moves over it
    EXPECT_EQ(redraw('y'), ".yyyffffy.      ");
    front->putInFrontOf(nullptr); // and goes behind the owner
    EXPECT_EQ(redraw('z'), ".zzzzzzzz.      ");
    g->locate(Rect(6, 0, 16, 3)); // the owner moves
    EXPECT_EQ(redraw('w'), "    ff.wwwwwwww.");
    g->hide();
    EXPECT_EQ(redraw('v'), "    ffff        ");
    g->show();
    EXPECT_EQ(redraw('u'), "    ff.uuuuuuuu.");
    inner->locate(Rect(-1, 1, 4, 2)); // partly outside its owner
    // The inner view now spans screen columns 5 to 9, but its owner starts at 6, so four cells of
    // 't' appear and column 5 keeps the 'f' of the view behind.
    EXPECT_EQ(redraw('t'), "    fftttt......");
}

TEST_F(Fixture, PalettesResolveThroughTheOwnerChain) {
    auto* g = new PaletteGroup(Rect(0, 0, 10, 3));
    g->pal = std::string("\x03\x01", 2); // group colour 1 -> app 3, 2 -> app 1
    program.insert(g);
    auto* v = new FillView(Rect(0, 0, 5, 1), 'p');
    g->insert(v);
    std::string_view app = program.getPalette();
    EXPECT_EQ(v->mapColor(1), static_cast<uint8_t>(app[2]));
    // Each byte of the pair is mapped separately: low byte 1 goes through group entry 3 to app[2],
    // high byte 2 through group entry 1 to app[0].
    EXPECT_EQ(v->getColor(0x0201), static_cast<uint16_t>(static_cast<uint8_t>(app[2]) |
                                                         static_cast<uint8_t>(app[0]) << 8));
    EXPECT_EQ(v->mapColor(9), 0xCF); // beyond the group's palette: the error colour
    show();
    EXPECT_EQ(screen.attrAt(0, 0), static_cast<uint8_t>(app[2]));
}

TEST_F(Fixture, FocusedEventsPassPreProcessFocusedAndPostProcessViews) {
    FillView* post = add(program, Rect(0, 0, 1, 1), 'o');
    post->options |= ofPostProcess;
    post->consumeKeys = false;
    FillView* focused = add(program, Rect(1, 0, 2, 1), 'f');
    focused->options |= ofSelectable;
    focused->consumeKeys = false;
    FillView* pre = add(program, Rect(2, 0, 3, 1), 'p');
    pre->options |= ofPreProcess;
    pre->consumeKeys = false;
    focused->select();
    // Without the focus on this view the expected order below would mean nothing, so the test
    // stops here if the selection failed.
    ASSERT_EQ(program.current(), focused);

    Event ev = Event::key('x');
    program.handleEvent(ev);
    // None of the three views clears the key, so it passes through every phase and each view logs
    // it once.
    EXPECT_EQ(log, (std::vector<std::string>{"p:key", "f:key", "o:key"}));

    log.clear();
    pre->consumeKeys = true; // a view that takes the key stops it
    ev = Event::key('x');
    program.handleEvent(ev);
    EXPECT_EQ(log, (std::vector<std::string>{"p:key"}));
    EXPECT_EQ(ev.what, evNothing);
}

TEST_F(Fixture, MouseGoesToTheFrontmostViewUnderThePointerBroadcastsToAll) {
    add(program, Rect(0, 0, 10, 3), 'a');
    add(program, Rect(3, 1, 8, 5), 'b');
    Event ev = Event::mouseEvent(evMouseDown, Point(4, 2));
    program.handleEvent(ev);
    ev = Event::mouseEvent(evMouseDown, Point(1, 1));
    program.handleEvent(ev);
    ev = Event::mouseEvent(evMouseDown, Point(15, 5)); // nobody there
    program.handleEvent(ev);
    ev = Event::broadcast(77);
    program.handleEvent(ev);
    // Point (4, 2) lies in both views and goes to 'b' in front; (1, 1) lies only in 'a'. The press
    // at (15, 5) leaves no entry, and the broadcast visits the views from front to back.
    EXPECT_EQ(log, (std::vector<std::string>{"b:mouse", "a:mouse", "b:bc77", "a:bc77"}));
}

TEST_F(Fixture, ClickSelectsASelectableViewAndTabOrderFollowsInsertion) {
    FillView* one = add(program, Rect(0, 0, 2, 1), '1');
    FillView* two = add(program, Rect(2, 0, 4, 1), '2');
    FillView* three = add(program, Rect(4, 0, 6, 1), '3');
    // The views become selectable only after their insertion, so the test picks the first one
    // explicitly with focusFirst.
    for (FillView* v : {one, two, three})
        v->options |= ofSelectable;
    program.focusFirst();
    EXPECT_EQ(program.current(), one);
    EXPECT_TRUE(one->getState(sfSelected | sfFocused));
    program.selectNext(false);
    EXPECT_EQ(program.current(), two);
    program.selectNext(false);
    program.selectNext(false);
    EXPECT_EQ(program.current(), one); // wraps around
    program.selectNext(true);
    EXPECT_EQ(program.current(), three);

    Event ev = Event::mouseEvent(evMouseDown, Point(2, 0));
    program.handleEvent(ev);
    EXPECT_EQ(program.current(), two);
    EXPECT_FALSE(three->getState(sfFocused));
    EXPECT_EQ(ev.what, evNothing); // the selecting click is consumed
    EXPECT_TRUE(log.empty());
}

TEST_F(Fixture, CommandSetDisablesOnlyLowCodesAndAnnouncesChanges) {
    add(program, Rect(0, 0, 1, 1), 'a');
    EXPECT_TRUE(View::commandEnabled(cmdClose));
    View::disableCommand(cmdClose);
    View::disableCommand(cmdPrint); // above 255: always enabled
    EXPECT_FALSE(View::commandEnabled(cmdClose));
    EXPECT_TRUE(View::commandEnabled(cmdPrint));
    program.idle();
    // Changes are collected and announced at idle: two disable calls lead to a single broadcast.
    EXPECT_EQ(log, (std::vector<std::string>{"a:bc" + std::to_string(cmdCommandSetChanged)}));
    log.clear();
    program.idle(); // nothing changed since
    EXPECT_TRUE(log.empty());
}

TEST_F(Fixture, ModalViewRunsUntilItEndsAndAnExhaustedScriptCancels) {
    auto* dlg = new Group(Rect(1, 1, 10, 4));
    auto* inner = new FillView(Rect(0, 0, 9, 3), 'd');
    inner->options |= ofSelectable;
    inner->endOnOk = true;
    inner->log = &log;
    dlg->insert(inner);
    screen.pushKey('q');
    screen.pushCommand(cmdOk);
    // The view logs and consumes the 'q', then answers cmdOk with endModal, and that command
    // becomes the result of execView. The log holds just the key because the command branch
    // records nothing.
    EXPECT_EQ(program.execView(dlg), cmdOk);
    EXPECT_EQ(log, (std::vector<std::string>{"d:key"}));
    EXPECT_EQ(dlg->owner(), nullptr);            // taken out again afterwards
    EXPECT_EQ(program.execView(dlg), cmdCancel); // no input left
    // execView takes the dialog out without destroying it, so it could be run twice and the test
    // has to delete it.
    delete dlg;
}

TEST_F(Fixture, ScreenResizeMakesTopViewsFollowTheirGrowModes) {
    FillView* bar = add(program, Rect(0, 0, 20, 1), 'm');
    bar->growMode = gfGrowHiX;
    FillView* status = add(program, Rect(0, 5, 20, 6), 's');
    status->growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    FillView* desk = add(program, Rect(0, 1, 20, 5), 'd');
    desk->growMode = gfGrowHiX | gfGrowHiY;
    // The screen grows by 10 columns and 4 rows. An edge moves by that amount only if its grow
    // flag is set: the bottom line, with both its top and bottom flagged, goes from rows 5..6 to
    // 9..10 and keeps its height.
    program.setScreenSize(30, 10);
    EXPECT_EQ(bar->getBounds(), Rect(0, 0, 30, 1));
    EXPECT_EQ(status->getBounds(), Rect(0, 9, 30, 10));
    EXPECT_EQ(desk->getBounds(), Rect(0, 1, 30, 9));
    show();
    EXPECT_EQ(screen.row(9), std::string(30, 's'));

    program.setScreenSize(1, 1); // tiny screens shrink views to nothing, never below
    EXPECT_GE(desk->width(), 0);
    // The screen loses 9 rows, which would put the bottom of desk at 0 while its top stays at 1, a
    // height of -1; the size has to stop at zero.
    EXPECT_GE(desk->height(), 0);
    show();
    EXPECT_EQ(screen.screen().width(), 1);
}

TEST_F(Fixture, CursorShowsOnlyForTheFocusedViewWhereNothingCoversIt) {
    FillView* v = add(program, Rect(0, 0, 10, 3), 'a');
    v->options |= ofSelectable;
    v->select();
    v->setCursor(4, 1);
    v->showCursor();
    show();
    EXPECT_TRUE(screen.screen().cursorVisible);
    // The cursor is set in the view's own coordinates; they equal the screen's here because the
    // view starts at (0, 0).
    EXPECT_EQ(screen.screen().cursor, Point(4, 1));
    EXPECT_EQ(screen.screen().cursorShape, CursorShape::Underline);
    v->blockCursor();
    show();
    EXPECT_EQ(screen.screen().cursorShape, CursorShape::Block);

    FillView* cover = add(program, Rect(3, 0, 6, 2), 'c'); // not selectable
    (void)cover;
    show();
    // The cover spans columns 3 to 5 and rows 0 to 1 and so hides (4, 1). It cannot take the
    // focus, so the cursor disappears because of the covering alone.
    EXPECT_FALSE(screen.screen().cursorVisible);
}

// Cells are set only as moves reach them; the ones in between and beyond
// must still read as light grey blanks, and attribute 0 keeps what is there.
TEST(DrawBufferCells, UnreachedCellsReadAsGreyBlanks) {
    const Cell blank{' ', 0x07};
    DrawBuffer b;
    b.moveStr(3, "ab", 0x1E);
    b.moveChar(6, 'x', 0, 2); // over unset cells: their grey stays
    b.putAttribute(9, 0x40);
    const Cell* c = b.cells(12);
    // Cell 9 received only an attribute and shows a blank on 0x40; cells 5 and 8 are gaps between
    // writes, and 10 and 11 lie beyond the last one.
    const Cell expect[12] = {blank,       blank,       blank, {'a', 0x1E}, {'b', 0x1E}, blank,
                             {'x', 0x07}, {'x', 0x07}, blank, {' ', 0x40}, blank,       blank};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(c[i], expect[i]) << "cell " << i;

    DrawBuffer t;
    // Only 'a' and 'b' fit into the last two cells; 'c' is counted as the misfit and 'd' is not
    // looked at, which gives 3.
    EXPECT_EQ(t.moveStr(DrawBuffer::maxWidth - 2, "abcd", 0x1E), 3) << "counts the first misfit";
    // The tildes switch between the two attributes and take no cell, so the count is 4. The part
    // between them uses the high byte 0x34, the rest the low byte 0x12.
    EXPECT_EQ(t.moveCStr(1, "~F~ile", 0x3412), 4);
    const Cell* d = t.cells(DrawBuffer::maxWidth);
    EXPECT_EQ(d[0], blank);
    EXPECT_EQ(d[1], (Cell{'F', 0x34}));
    EXPECT_EQ(d[2], (Cell{'i', 0x12}));
    EXPECT_EQ(d[5], blank);
    EXPECT_EQ(d[DrawBuffer::maxWidth - 1], (Cell{'b', 0x1E}));
}

// A typed character's code has the scan code in the high byte and the character in the low byte:
// 'a' and 'A' share 0x1E and differ in 0x61 and 0x41. Letters of either case are accepted for an
// Alt code, and the way back gives a capital.
TEST(Keys, AltLetterCodesRoundTrip) {
    EXPECT_EQ(altLetterCode('x'), kbAltX);
    EXPECT_EQ(altLetterCode('F'), kbAltF);
    EXPECT_EQ(altCodeLetter(kbAltE), 'E');
    EXPECT_EQ(altCodeLetter(0x2D78), 0); // a typed x is not Alt-X
    EXPECT_EQ(keyCodeOfChar('a'), 0x1E61);
    EXPECT_EQ(keyCodeOfChar('A'), 0x1E41);
    EXPECT_EQ(keyCodeOfChar(' '), 0x3920);
}

} // namespace
