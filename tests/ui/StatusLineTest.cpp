// The status line and the system-error prompt through the virtual screen:
// the picture with disabled keys, keys and clicks issuing commands,
// invisible keys, definitions chosen by help context, and the prompt's
// answers.

#include "platform/ui/StatusLine.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Program.h"
#include "platform/ui/ScriptedBackend.h"
#include "platform/ui/SystemError.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// Program with a real desktop and status line whose handleEvent records the commands nobody else
// took. The tests script key presses, clicks and commands into the backend, let the program run
// until the script is used up, and compare that record with the commands they expect.
class StatusProgram : public Program {
public:
    // initViews has to be called from this constructor: while the Program constructor runs,
    // virtual calls would not yet reach the createDesktop and createStatusLine overrides below.
    explicit StatusProgram(Backend& b) : Program(b) { initViews(); }
    Group* createDesktop(const Rect& r) override { return new Desktop(r); }
    // Help contexts 0 to 99 select the first definition and 100 to 0xFFFF the second, so F1 means
    // something only in the second range. The F10 and Ctrl-F5 entries take no room on the line but
    // still issue their commands.
    View* createStatusLine(const Rect& r) override {
        return new StatusLine(r, {StatusDef(0, 99)
                                      .key("~Alt-X~ Exit", kbAltX, cmdQuit)
                                      .key("~F3~ Open", kbF3, cmdOpen)
                                      .key("~Alt-F3~ Close", kbAltF3, cmdClose)
                                      .key("~F5~ Zoom", kbF5, cmdZoom)
                                      .key("", kbF10, cmdActivateMenu)
                                      .key("", kbCtrlF5, cmdMoveResize),
                                  StatusDef(100, 0xFFFF).key("~F1~ Help", kbF1, cmdOk)});
    }
    // The base class goes first, so a command that a window or the desktop handles never gets into
    // seen; only what is left over is recorded and then cleared.
    void handleEvent(Event& ev) override {
        Program::handleEvent(ev);
        if (ev.what == evCommand) {
            seen.push_back(ev.message.command);
            clearEvent(ev);
        }
    }
    std::vector<uint16_t> seen;
};

// A focused view that takes the keys the status line leaves.
class Sink : public View {
public:
    explicit Sink(const Rect& r) : View(r) { options |= ofSelectable; }
    void handleEvent(Event& ev) override {
        View::handleEvent(ev);
        if (ev.what == evKeyDown) {
            keys.push_back(ev.keyDown.keyCode);
            clearEvent(ev);
        }
    }
    std::vector<uint16_t> keys;
};

// The members depend on their order: program draws on screen, and status is read from the program
// after its constructor has built the line.
struct StatusLineTest : ::testing::Test {
    ScriptedBackend screen{80, 25};
    StatusProgram program{screen};
    StatusLine* status = static_cast<StatusLine*>(program.statusLine());

    // Clears the record first, so the result holds only the commands of this run. With nothing
    // scripted it still passes through idle and a redraw, which the drawing tests rely on.
    std::vector<uint16_t> run() {
        program.seen.clear();
        program.run();
        return program.seen;
    }
    // The help context is set before the window goes in, so it is already in place when the sink
    // gets the focus.
    Window* openWindow(uint16_t ctx = 0) {
        auto* w = new Window(Rect(0, 0, 40, 10), "W", 1);
        auto* sink = new Sink(Rect(1, 1, 39, 9));
        sink->helpCtx = ctx;
        w->insert(sink);
        return Desktop::of()->insertWindow(w);
    }
};

TEST_F(StatusLineTest, DrawsVisibleKeysWithDisabledOnesGreyed) {
    run();
    EXPECT_EQ(screen.row(24).substr(0, 46), " Alt-X Exit  F3 Open  Alt-F3 Close  F5 Zoom   ");
    EXPECT_EQ(screen.attrAt(1, 24), 0x34);  // hot part
    EXPECT_EQ(screen.attrAt(7, 24), 0x30);  // plain text
    // Column 23 lies in the hot part "Alt-F3" (columns 22 to 27), so a disabled key loses its hot
    // colour as well.
    EXPECT_EQ(screen.attrAt(23, 24), 0x38); // Close: no window, disabled
    EXPECT_EQ(screen.attrAt(37, 24), 0x38); // Zoom
    EXPECT_EQ(screen.attrAt(60, 24), 0x30);
    // A window enables them; the line follows at the next idle.
    openWindow();
    run();
    EXPECT_EQ(screen.attrAt(23, 24), 0x34);
    EXPECT_EQ(screen.attrAt(30, 24), 0x30);
    // Too narrow for a key: it is left out whole.
    screen.resize(30, 25);
    run();
    // "Alt-F3 Close" would run from column 22 to 33, past the 30 columns. "F5 Zoom" would fit into
    // the gap but does not move up, so the last ten cells stay blank.
    EXPECT_EQ(screen.row(24), " Alt-X Exit  F3 Open" + std::string(10, ' '));
}

TEST_F(StatusLineTest, KeysAndClicksIssueTheirCommandsOnlyWhenEnabled) {
    struct Row {
        const char* name;
        std::vector<Event> events;
        std::vector<uint16_t> expect;
    } rows[] = {
        {"key code", {Event::key(kbF3)}, {cmdOpen}},
        {"disabled key does nothing", {Event::key(kbAltF3), Event::key(kbF5)}, {}},
        {"invisible key, disabled", {Event::key(kbCtrlF5)}, {}},
        {"click on a key",
         {Event::mouseEvent(evMouseDown, Point(15, 24)),
          Event::mouseEvent(evMouseUp, Point(15, 24), 0)},
         {cmdOpen}},
        {"click on a disabled key",
         {Event::mouseEvent(evMouseDown, Point(25, 24)),
          Event::mouseEvent(evMouseUp, Point(25, 24), 0)},
         {}},
        {"press, slide off, release elsewhere",
         {Event::mouseEvent(evMouseDown, Point(15, 24)),
          Event::mouseEvent(evMouseMove, Point(60, 24)),
          Event::mouseEvent(evMouseUp, Point(60, 24), 0)},
         {}},
    };
    // The rows run before a window is opened, which is what keeps Close, Zoom and Move/Resize
    // disabled. Column 15 falls on "F3 Open" and column 60 beyond the last key; the sliding row
    // shows that the release decides, not the press.
    for (const Row& r : rows) {
        for (const Event& e : r.events)
            screen.push(e);
        EXPECT_EQ(run(), r.expect) << r.name;
    }
    Window* w = openWindow();
    ASSERT_NE(w, nullptr);
    Sink* sink = static_cast<Sink*>(w->current());
    screen.pushKey(kbF10); // invisible, enabled: no menu bar here, so it arrives as a command
    screen.pushKey(kbF1);  // not in this definition: the focused view gets it
    EXPECT_EQ(run(), std::vector<uint16_t>{cmdActivateMenu});
    // F10 is absent here although the sink has the focus: the status line turned it into a command
    // before the focused view could see it.
    EXPECT_EQ(sink->keys, std::vector<uint16_t>{kbF1});
}

TEST_F(StatusLineTest, TheFocusedViewsHelpContextChoosesTheDefinition) {
    EXPECT_EQ(status->currentDef()->min, 0);
    openWindow(150);
    // The definition follows the focus during the run, not at the moment the window is inserted;
    // context 150 falls in the range from 100.
    run();
    ASSERT_NE(status->currentDef(), nullptr);
    EXPECT_EQ(status->currentDef()->min, 100);
    EXPECT_EQ(screen.row(24).substr(0, 9), " F1 Help ");
    screen.pushKey(kbF1);
    EXPECT_EQ(run(), std::vector<uint16_t>{cmdOk});
}

TEST_F(StatusLineTest, SystemErrorPromptAnswersRetryOrCancel) {
    struct Row {
        const char* name;
        std::vector<uint16_t> keys;
        SystemErrorAnswer expect;
    } rows[] = {
        {"Enter retries", {kbEnter}, SystemErrorAnswer::Retry},
        {"Esc cancels", {kbEsc}, SystemErrorAnswer::Cancel},
        {"other keys wait", {'a', kbF3, kbEnter}, SystemErrorAnswer::Retry},
        {"end of input cancels", {}, SystemErrorAnswer::Cancel},
    };
    for (const Row& r : rows) {
        // Values below 0x100 stand for typed characters and get their full key code first, so 'a'
        // is pushed as 0x1E61; the kb codes go in unchanged.
        for (uint16_t k : r.keys)
            screen.pushKey(k < 0x100 ? keyCodeOfChar(k) : k);
        EXPECT_EQ(SystemError::ask("Printer not ready"), r.expect) << r.name;
    }
    // While the prompt waits, it is what the bottom row shows; a command
    // that arrives meanwhile is delivered afterwards.
    screen.pushCommand(cmdOpen);
    screen.pushKey(kbEsc);
    SystemError::ask("Printer not ready");
    // The backend keeps the last picture it was given, so the prompt can still be read after ask
    // has returned. The run below then brings the status line back.
    EXPECT_EQ(screen.row(24).substr(0, 48), " Printer not ready  Enter Retry  Esc Cancel     ");
    EXPECT_EQ(screen.attrAt(21, 24), 0x34);
    EXPECT_EQ(run(), std::vector<uint16_t>{cmdOpen});
    EXPECT_EQ(screen.row(24).substr(0, 11), " Alt-X Exit");
}

} // namespace
