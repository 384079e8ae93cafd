// Edit windows and the position indicator through the virtual screen: the
// layout of the bars and the indicator and how they follow a resize, the
// size limits, the titles, closing, and the indicator's pictures.

#include "FilewinTestSupport.h"

#include "filewin/EditorWindow.h"
#include "filewin/FileEditor.h"
#include "filewin/PositionIndicator.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Program.h"
#include "platform/ui/ScriptedBackend.h"
#include "platform/ui/ScrollBar.h"

#include <gtest/gtest.h>

using namespace filewin;
using namespace filewintest;

namespace {

// Runs edit windows on a desktop drawn to a scripted 80 by 25 screen and checks bounds,
// visibility, titles and the cells that appear. Tests either call a window directly or queue keys
// and commands and then let the program run. The program is built on the screen and the desktop
// pointer is fetched after it, so the fixture's members depend on their order. Questions from the
// editors go to the log, whose answer function chooses the button and can supply a file name. The
// clipboard is a global pointer to one of the editors, which is cleared after each test.
class TestProgram : public ui::Program {
public:
    // The base constructor has finished by now, so virtual calls made from initViews reach the
    // override below. During the base's own construction they would not.
    explicit TestProgram(ui::Backend& b) : ui::Program(b) { initViews(); }
    ui::Group* createDesktop(const ui::Rect& r) override { return new ui::Desktop(r); }
};

// Box characters as letters: '=' double line, '-' single line, '*' the
// sun symbol; blanks as '.'.
std::string readable(const std::string& s) {
    std::string out;
    // Unsigned, because with a signed char the codes 205 and 196 would be negative and match no
    // case.
    for (unsigned char c : s) {
        switch (c) {
        case 205:
            out += '=';
            break;
        case 196:
            out += '-';
            break;
        case 15:
            out += '*';
            break;
        case ' ':
            out += '.';
            break;
        default:
            // Real dots and dashes pass through unchanged, so a path without blanks can be looked
            // for in the result as it stands.
            out += static_cast<char>(c);
        }
    }
    return out;
}

struct EditorWindowTest : ::testing::Test {
    ui::ScriptedBackend screen{80, 25};
    TestProgram program{screen};
    ui::Desktop* desk = ui::Desktop::of();
    TempDir dir;
    HookLog log;

    // Runs before the members are destroyed, so the global never points to an editor that went
    // away with its window.
    void TearDown() override { engine::clipboardEditor = nullptr; }

    // Gives null when the desktop refuses the window, as it does for a file that cannot be read;
    // the cast keeps a null pointer null.
    EditorWindow* add(ui::Rect r, const std::string& name = "", int16_t number = 1) {
        return static_cast<EditorWindow*>(desk->insertWindow(new EditorWindow(r, name, number)));
    }
    // Screen row y, columns [x, x + n), as readable letters.
    std::string at(int x, int y, int n) {
        // The views' current state must be flushed to the backend before a row is read, or the row
        // would show an earlier picture.
        program.updateCursor();
        screen.flush(program.frame());
        return readable(screen.row(y).substr(x, n));
    }
    size_t windowCount() const {
        size_t n = 0;
        // The cast picks out the edit windows among whatever else the desktop holds. A hidden
        // window still counts as long as it is a child.
        for (ui::View* v : desk->children())
            n += dynamic_cast<EditorWindow*>(v) != nullptr;
        return n;
    }
    static PositionIndicator* indicatorOf(EditorWindow* w) {
        return static_cast<PositionIndicator*>(w->editor->positionIndicator);
    }
};

TEST_F(EditorWindowTest, BarsAndIndicatorSitInTheFrameAndFollowResizes) {
    EditorWindow* w = add(ui::Rect(0, 0, 40, 12));
    ASSERT_NE(w, nullptr);
    FileEditor* ed = w->editor;
    struct Case {
        const char* name;
        ui::Rect request;
        ui::Rect bounds;
    };
    // The smallest window is 23 x 6: its horizontal bar is 3 cells wide.
    const std::vector<Case> cases = {
        {"as built", ui::Rect(0, 0, 40, 12), ui::Rect(0, 0, 40, 12)},
        {"grown", ui::Rect(0, 0, 60, 20), ui::Rect(0, 0, 60, 20)},
        {"below the limits", ui::Rect(0, 0, 5, 2), ui::Rect(0, 0, 23, 6)},
        {"grown again", ui::Rect(0, 0, 50, 15), ui::Rect(0, 0, 50, 15)},
    };
    // One window goes through all the cases, so each resize starts from the one before. The last
    // case shows that the parts recover after being squeezed to the smallest size.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->locate(c.request);
        // The expected places below are worked out from these bounds, so a wrong size ends the
        // test here.
        ASSERT_EQ(w->getBounds(), c.bounds);
        const int W = c.bounds.width(), H = c.bounds.height();
        // The left edge stays at 18, clear of the indicator's columns 2 to 15, and only the right
        // edge follows the window. At 40 columns the bar covers 18 to 37, at 23 only 18 to 20.
        EXPECT_EQ(ed->horizontalBar->getBounds(), ui::Rect(18, H - 1, W - 2, H));
        EXPECT_EQ(ed->verticalBar->getBounds(), ui::Rect(W - 1, 1, W, H - 1));
        EXPECT_EQ(ed->positionIndicator->getBounds(), ui::Rect(2, H - 1, 16, H));
        EXPECT_EQ(ed->getBounds(), ui::Rect(1, 1, W - 1, H - 1));
    }
    w->locate(ui::Rect(0, 0, 5, 2));
    EXPECT_EQ(ed->horizontalBar->width(), 3);
    // The editor is the focused view and the window takes part in tiling.
    EXPECT_EQ(w->current(), ed);
    EXPECT_TRUE(w->options & ui::ofTileable);
}

TEST_F(EditorWindowTest, OnlyTheActiveWindowShowsBarsAndIndicator) {
    auto shown = [](EditorWindow* w) {
        return w->editor->horizontalBar->isVisible() && w->editor->verticalBar->isVisible() &&
               w->editor->positionIndicator->isVisible();
    };
    // Not simply the opposite of shown: each asks all three views to agree, so a window with only
    // some of them visible fails both.
    auto hidden = [](EditorWindow* w) {
        return !w->editor->horizontalBar->isVisible() && !w->editor->verticalBar->isVisible() &&
               !w->editor->positionIndicator->isVisible();
    };
    // Built hidden, before any window is active.
    EditorWindow loose(ui::Rect(0, 0, 30, 8), "", 0);
    EXPECT_TRUE(hidden(&loose));
    EditorWindow* a = add(ui::Rect(0, 0, 30, 8), "", 1);
    EXPECT_TRUE(shown(a));
    // Inserting a window makes it the active one, which takes the bars and the indicator away from
    // the first.
    EditorWindow* b = add(ui::Rect(40, 0, 70, 8), "", 2);
    EXPECT_TRUE(hidden(a));
    EXPECT_TRUE(shown(b));
    // The inactive window's bottom line is its plain single frame line.
    EXPECT_EQ(at(1, 8, 28), std::string(28, '-'));
    a->select();
    EXPECT_TRUE(shown(a));
    EXPECT_TRUE(hidden(b));
}

TEST_F(EditorWindowTest, TitlesAndTheirChangeOnSaveAs) {
    dir.write("shown.txt", "x");
    EditorWindow* named = add(ui::Rect(0, 0, 60, 8), dir.path("shown.txt"), 1);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->title(80), dir.path("shown.txt"));
    EXPECT_NE(at(0, 1, 60).find(dir.path("shown.txt")), std::string::npos);

    EditorWindow* untitled = add(ui::Rect(0, 10, 80, 18), "", 2);
    EXPECT_NE(at(0, 11, 80).find(".Untitled."), std::string::npos);
    // The new name shows before the file is written, even when writing fails.
    const std::string target = dir.path("no-such-dir/new.txt");
    // Filled from inside the hook, while saveAs() is still running, since a look afterwards could
    // not tell when the title changed.
    std::string titleWhileWriting;
    log.answer = [&](uint16_t code, void* param) -> uint16_t {
        if (code == engine::dcAskFileName) {
            *static_cast<std::string*>(param) = target;
            return ui::cmdOk;
        }
        // Reached with the failure message, after the name was given. Drawing the screen at this
        // moment shows that the frame already carries the new name.
        titleWhileWriting = at(0, 11, 80);
        return ui::cmdOk;
    };
    untitled->editor->insertBytes(reinterpret_cast<const uint8_t*>("a"), 1, false);
    EXPECT_FALSE(untitled->editor->saveAs());
    EXPECT_EQ(log.codes(), (std::vector<uint16_t>{engine::dcAskFileName, engine::dcCreateFailed}));
    EXPECT_NE(titleWhileWriting.find(target), std::string::npos) << titleWhileWriting;
    EXPECT_EQ(untitled->title(80), target);

    // The clipboard is titled so whatever its name; a Save As from it keeps
    // the title.
    engine::clipboardEditor = untitled->editor;
    log.answer = [&](uint16_t code, void* param) -> uint16_t {
        if (code == engine::dcAskFileName) *static_cast<std::string*>(param) = dir.path("clip.txt");
        return ui::cmdOk;
    };
    EXPECT_TRUE(untitled->editor->saveAs());
    EXPECT_EQ(dir.read("clip.txt"), "a");
    EXPECT_EQ(untitled->title(80), "Clipboard");
    EXPECT_NE(at(0, 11, 80).find(".Clipboard."), std::string::npos);
}

TEST_F(EditorWindowTest, ClosingAsksTheEditorAndTheClipboardOnlyHides) {
    dir.write("c.txt", "text");
    EditorWindow* w = add(ui::Rect(0, 0, 40, 10), dir.path("c.txt"), 1);
    w->editor->insertBytes(reinterpret_cast<const uint8_t*>("!"), 1, false);
    // Captured by reference, so the reply can change between the two close commands without a new
    // answer function.
    uint16_t answer = ui::cmdCancel;
    log.answer = [&](uint16_t, void*) { return answer; };
    screen.pushCommand(ui::cmdClose);
    program.run();
    EXPECT_EQ(windowCount(), 1u);
    EXPECT_EQ(log.codes(), std::vector<uint16_t>{engine::dcAskSaveNamed});
    // No closes the window and drops the inserted text, so the file on disk keeps its old content.
    answer = ui::cmdNo;
    screen.pushCommand(ui::cmdClose);
    program.run();
    EXPECT_EQ(windowCount(), 0u);
    EXPECT_EQ(dir.read("c.txt"), "text");

    // An untitled window whose name dialog is cancelled stays open.
    EditorWindow* u = add(ui::Rect(0, 0, 40, 10), "", 1);
    u->editor->insertBytes(reinterpret_cast<const uint8_t*>("?"), 1, false);
    log.calls.clear();
    // Yes to saving leads on to the question for a name, and cancelling that one must stop the
    // close as well, or the text would be lost.
    log.answer = [](uint16_t code, void*) {
        return code == engine::dcAskSaveUnnamed ? uint16_t(ui::cmdYes) : uint16_t(ui::cmdCancel);
    };
    u->close();
    EXPECT_EQ(windowCount(), 1u);
    EXPECT_TRUE(u->editor->modified);
    EXPECT_EQ(log.codes(),
              (std::vector<uint16_t>{engine::dcAskSaveUnnamed, engine::dcAskFileName}));

    // The clipboard's window hides without a question and keeps its text.
    engine::clipboardEditor = u->editor;
    u->editor->modified = false;
    log.calls.clear();
    u->close();
    // The window is still a child of the desktop and is only invisible, so its editor and text
    // remain usable as the clipboard.
    EXPECT_EQ(windowCount(), 1u);
    EXPECT_FALSE(u->isVisible());
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(textOf(*u->editor), "?");
}

TEST_F(EditorWindowTest, WindowWithAnUnreadableFileIsNotInserted) {
    // The failed read is reported once, and the caller gets null instead of a window without its
    // text.
    EXPECT_EQ(add(ui::Rect(0, 0, 40, 10), dir.path("missing.txt")), nullptr);
    EXPECT_EQ(windowCount(), 0u);
    EXPECT_EQ(log.codes(), std::vector<uint16_t>{engine::dcReadFailed});
}

// --- the indicator ----------------------------------------------------------------

TEST_F(EditorWindowTest, IndicatorPictures) {
    EditorWindow* w = add(ui::Rect(0, 0, 40, 10));
    PositionIndicator* ind = indicatorOf(w);
    const int y = 10; // the window's bottom line on the screen
    struct Case {
        const char* name;
        engine::TextPoint pos; // column, line (from 0)
        bool modified;
        const char* picture; // 14 cells
    };
    const std::vector<Case> cases = {
        {"one digit", {0, 0}, false, "=====.1:1.===="},
        {"two digits", {9, 11}, false, "====.12:10.==="},
        {"three digits", {0, 122}, false, "===.123:1.===="},
        {"four digits", {254, 1233}, false, "==.1234:255.=="},
        {"five digits", {79, 12344}, false, "=.12345:80.==="},
        {"modified", {0, 0}, true, "*====.1:1.===="},
        {"modified, five digits", {0, 32766}, true, "*.32767:1.===="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ind->showPosition(c.pos, c.modified);
        EXPECT_EQ(at(2, y, 14), c.picture);
        EXPECT_EQ(at(2 + PositionIndicator::colonCell, y, 1), ":");
    }
    // The active frame's colour, then the icon colour on single lines while
    // the window is dragged.
    ind->showPosition({0, 0}, false);
    EXPECT_EQ(screen.attrAt(2, y), screen.attrAt(1, y));
    w->setState(ui::sfDragging, true);
    EXPECT_EQ(at(2, y, 14), "-----.1:1.----");
    EXPECT_EQ(screen.attrAt(2, y), screen.attrAt(1, y));
    EXPECT_NE(screen.attrAt(2, y), screen.attrAt(0, y + 1));
    w->setState(ui::sfDragging, false);
    EXPECT_EQ(at(2, y, 14), "=====.1:1.====");
}

TEST_F(EditorWindowTest, IndicatorFollowsTheEditor) {
    dir.write("m.txt", "line one\r\nline two");
    EditorWindow* w = add(ui::Rect(0, 0, 40, 10), dir.path("m.txt"));
    PositionIndicator* ind = indicatorOf(w);
    screen.pushKey(ui::kbDown);
    screen.pushKey(ui::kbEnd);
    program.run();
    EXPECT_EQ(at(2, 10, 14), "=====.2:9.====");
    // The mark shows from the first change on and goes with a save.
    screen.pushText("!");
    program.run();
    EXPECT_EQ(at(2, 10, 14), "*====.2:10.===");
    EXPECT_TRUE(ind->modified);
    // Saving takes only the mark away; the position stays at 2:10 because the cursor does not
    // move.
    screen.pushCommand(ui::cmdSave);
    program.run();
    EXPECT_EQ(at(2, 10, 14), "=====.2:10.===");
    EXPECT_EQ(dir.read("m.txt"), "line one\r\nline two!");
}

TEST_F(EditorWindowTest, MoreLinesThanASigned16BitNumberHoldsShowMoveAndScroll) {
    // 40,000 lines of lone CRs; lines 32,760 to 32,779 (from 0) hold their
    // own number, the last line "end".
    std::string text;
    for (int i = 0; i < 39999; ++i)
        text += (i >= 32760 && i < 32780 ? std::to_string(i) : std::string()) + '\r';
    text += "end";
    dir.write("long.txt", text);
    EditorWindow* w = add(ui::Rect(0, 0, 40, 10), dir.path("long.txt"));
    FileEditor* ed = w->editor;
    ASSERT_TRUE(ed->valid);
    ASSERT_EQ(ed->extent.y, 40000);
    auto* vb = ed->verticalBar;
    const int h = ed->height(); // 8 rows, a page of 7 lines
    // The screen rows: the window's top frame line on row 1, the text rows
    // and the vertical bar (arrows at both ends) from row 2 on.
    auto topRow = [&] { return at(1, 2, 6); };
    auto thumbRow = [&] {
        for (int y = 3; y < 2 + h - 1; ++y)
            if (static_cast<uint8_t>(screen.row(y)[39]) == 0xFE) return y;
        return -1;
    };

    // Ctrl-Q C: the bottom, by its true line number; the bar at its end.
    screen.pushKey(0x1011);
    screen.pushKey(ui::keyCodeOfChar('c'));
    program.run();
    EXPECT_EQ(at(2, 10, 14), "=.40000:4.====");
    EXPECT_EQ(ed->scrollPos.y, 40000 - h);
    EXPECT_EQ(vb->maxValue(), 40000 - h);
    EXPECT_EQ(vb->value(), 40000 - h);
    EXPECT_EQ(thumbRow(), 2 + h - 2) << "the thumb at the bottom";
    EXPECT_EQ(at(1, 2 + h - 1, 3), "end");

    // PgDn and PgUp across line 32,767.
    ed->moveCursor(ed->moveByLines(0, 32763), 0);
    EXPECT_EQ(ed->cursorPos.y, 32763);
    screen.pushKey(ui::kbPgDn);
    program.run();
    EXPECT_EQ(ed->cursorPos.y, 32770);
    EXPECT_EQ(at(2, 10, 14), "=.32771:1.====");
    EXPECT_EQ(at(1, 2 + ed->cursorPos.y - ed->scrollPos.y, 5), "32770");
    screen.pushKey(ui::kbPgUp);
    screen.pushKey(ui::kbPgUp);
    program.run();
    EXPECT_EQ(ed->cursorPos.y, 32756);
    EXPECT_EQ(at(2, 10, 14), "=.32757:1.====");

    // The bar moves the text there and back; its thumb stands between.
    vb->setValue(32768);
    program.run();
    EXPECT_EQ(ed->scrollPos.y, 32768);
    EXPECT_EQ(topRow(), "32768.");
    EXPECT_GT(thumbRow(), 3);
    EXPECT_LT(thumbRow(), 2 + h - 2);
    vb->setValue(32766);
    program.run();
    EXPECT_EQ(topRow(), "32766.");
}

TEST_F(EditorWindowTest, ALineWiderThanASigned16BitNumberShowsItsTrueColumn) {
    dir.write("wide.txt", std::string(5000, '\t') + "x");
    add(ui::Rect(0, 0, 40, 10), dir.path("wide.txt"));
    screen.pushKey(ui::kbEnd);
    program.run();
    EXPECT_EQ(at(2, 10, 14), "=====.1:40002.");
    screen.pushKey(ui::kbLeft);
    program.run();
    EXPECT_EQ(at(2, 10, 14), "=====.1:40001.");
}

} // namespace
