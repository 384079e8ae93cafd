// The window layer of the real tolmek in a real terminal (tmux): the menu
// bar opened with F10, with Alt+F and with a click, its drop-downs read back
// from the screen with their hot letters; a window made with File > New,
// resized and moved with the mouse, moved and resized with Ctrl+F5 and the
// arrow keys, zoomed with F5 and back, and closed with Alt-F3, with the
// desktop background and the status line's enabled keys following.

#include "Harness.h"
#include "StyledScreen.h"
#include "TmuxSession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace {

using namespace e2e;

using namespace std::chrono_literals;

using Rect = StyledScreen::Rect;

// One entry of a drop-down as the screen shows it: the item's text, its
// key label and its hot letter; a separator line has an empty text.
struct MenuEntry {
    std::string text;
    std::string keyLabel;
    char hotLetter = 0;
    bool operator==(const MenuEntry& o) const { return text == o.text && keyLabel == o.keyLabel; }
};

// The entries one per line, for failure messages.
std::string describe(const std::vector<MenuEntry>& entries) {
    std::string text;
    for (const MenuEntry& e : entries)
        text += (e.text.empty() ? "----" : e.text) + (e.keyLabel.empty() ? "" : " | ") +
                e.keyLabel + "\n";
    return text;
}

const std::vector<MenuEntry> fileMenu = {
    {"Open", "F3", 'O'},
    {"New", "", 'N'},
    {"Save", "F2", 'S'},
    {"Save As", "", 'A'},
    {"", "", 0},
    {"Change Dir", "", 'C'},
    {"Print", "Ctrl-F9", 'P'},
    {"Dos Shell", "", 'D'},
    {"Quit", "Alt-X", 'Q'},
};

const std::vector<MenuEntry> editMenu = {
    {"Undo", "", 'U'},
    {"", "", 0},
    {"Cut", "Shift+Del", 't'},
    {"Copy", "Ctrl+Ins", 'C'},
    {"Paste", "Shift+Ins", 'P'},
    {"Clear", "Ctrl+Del", 'l'},
    {"", "", 0},
    {"Show clipboard", "", 'S'},
};

// The drop-down whose top frame line is on row 1, read back item by item:
// the text left, the key label right, separated by a run of blanks. An
// empty list when no drop-down is open.
std::vector<MenuEntry> dropDown(const StyledScreen& screen) {
    std::vector<MenuEntry> entries;
    int left = screen.find(1, "┌");
    int right = left < 0 ? -1 : screen.find(1, "┐", left);
    if (right < 0) return entries;
    for (int row = 2; row < screen.height() && screen.glyph(left, row) != "└"; ++row) {
        if (screen.glyph(left, row) == "├") {
            entries.push_back({});
            continue;
        }
        std::string inside = screen.text(row, left + 1, right - left - 1);
        std::smatch m;
        static const std::regex item("^ (\\S+(?: \\S+)*)(?:  +(\\S+))? *$");
        if (!std::regex_match(inside, m, item)) return {};
        entries.push_back({m[1], m[2], 0});
    }
    return entries;
}

// The items of `expected` whose hot letter is drawn like its neighbour in
// the drop-down on the screen (it should stand out).
std::vector<std::string> plainHotLetters(const StyledScreen& screen,
                                         const std::vector<MenuEntry>& expected) {
    std::vector<std::string> plain;
    int left = screen.find(1, "┌");
    for (size_t i = 0; i < expected.size(); ++i) {
        const MenuEntry& e = expected[i];
        if (e.text.empty()) continue;
        int row = 2 + static_cast<int>(i);
        int column = left + 2 + static_cast<int>(e.text.find(e.hotLetter));
        int neighbour = screen.glyph(column + 1, row) != " " ? column + 1 : column - 1;
        if (screen.glyph(column, row) != std::string(1, e.hotLetter) ||
            screen.sameStyle(column, row, neighbour, row))
            plain.push_back(e.text);
    }
    return plain;
}

class WindowSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        struct stat st;
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        if (::stat(tolmekPath().c_str(), &st) != 0) GTEST_SKIP() << tolmekPath() << " is not built";
        dir_ = std::filesystem::temp_directory_path() /
               ("tolmek-window-e2e-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The session's server and socket file go with the session itself.
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    StyledScreen screen() { return StyledScreen::parse(tmux.tmux({"capture-pane", "-p", "-e"})); }

    // Polls the styled screen until `test` holds; false after `timeout`.
    template <typename F> bool waitForScreen(F test, std::chrono::milliseconds timeout = 10s) {
        return tmux.waitFor([&](const std::string&) { return test(screen()); }, timeout);
    }

    // Sends a mouse report for the 0-based cell (column, row) as the
    // terminal does in SGR mode: `code` 0 for the left button, 32 added
    // while it moves with the button held; `press` false for the release.
    void mouse(int code, int column, int row, bool press = true) {
        tmux.type("\x1b[<" + std::to_string(code) + ";" + std::to_string(column + 1) + ";" +
                  std::to_string(row + 1) + (press ? "M" : "m"));
    }
    void click(int column, int row) {
        mouse(0, column, row);
        mouse(0, column, row, false);
    }
    // Presses the left button at `from`, moves it to `to` by way of a point
    // in between, and releases it there.
    void drag(int fromColumn, int fromRow, int toColumn, int toRow) {
        mouse(0, fromColumn, fromRow);
        mouse(32, (fromColumn + toColumn) / 2, (fromRow + toRow) / 2);
        mouse(32, toColumn, toRow);
        mouse(0, toColumn, toRow, false);
    }

    // Waits for the drop-down `expected` to open with its left frame at
    // column `left`, and checks that each hot letter stands out.
    void expectDropDown(const std::vector<MenuEntry>& expected, int left, const char* step) {
        ASSERT_TRUE(waitForScreen([&](const StyledScreen& s) { return dropDown(s) == expected; }))
            << step << ": read\n"
            << describe(dropDown(screen())) << tmux.screenText();
        StyledScreen s = screen();
        EXPECT_EQ(s.find(1, "┌"), left) << step;
        EXPECT_EQ(plainHotLetters(s, expected), std::vector<std::string>{}) << step;
    }

    // Waits for the active window titled "Untitled" to have `expected` as
    // its frame.
    void expectFrame(const Rect& expected, const char* step) {
        EXPECT_TRUE(waitForScreen([&](const StyledScreen& s) {
            return s.frame("Untitled") == expected;
        })) << step
            << ": frame " << screen().frame("Untitled") << ", expected " << expected << "\n"
            << tmux.screenText();
    }

    // True when every desktop row shows the background pattern from
    // column `from` to `to` (0-based, included).
    static bool backgroundShows(const StyledScreen& s, int from, int to) {
        static const std::string pattern =
            " Tessavorlin!   Tessavorlin!   Tessavorlin!   Tessavorlin!   Tessavorlin!   Tess";
        for (int row = 1; row <= 23; ++row)
            if (s.text(row, from, to - from + 1) !=
                pattern.substr(static_cast<size_t>(from), static_cast<size_t>(to - from + 1)))
                return false;
        return true;
    }

    // True when the status line draws "F5 Zoom" like "F3 Open", that is,
    // enabled.
    static bool zoomKeyEnabled(const StyledScreen& s) {
        int open = s.find(24, "Open");
        int zoom = s.find(24, "Zoom");
        return open >= 0 && zoom >= 0 && s.sameStyle(open, 24, zoom, 24);
    }

    std::filesystem::path dir_;
    TmuxSession tmux;
};

TEST_F(WindowSessionTest, MenusAndOneWindowThroughItsLife) {
    ASSERT_TRUE(tmux.start("exec " + tolmekPath(), dir_.string(),
                           {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}}));
    // A sanitizer build starts slowly.
    ASSERT_TRUE(tmux.waitForText("Made by Tessavorlin", 30s)) << tmux.screenText();
    tmux.keys({"Enter"});
    ASSERT_TRUE(waitForScreen([](const StyledScreen& s) { return backgroundShows(s, 0, 79); }))
        << tmux.screenText();
    // The terminal was asked for button-event tracking with SGR reports.
    EXPECT_EQ(tmux.tmux({"display-message", "-p", "#{mouse_button_flag} #{mouse_sgr_flag}"}),
              "1 1\n");
    // "File" (column 3) and "Edit" (column 9) are drawn alike until the bar
    // is active; no window is active, so "F5 Zoom" is drawn disabled.
    StyledScreen s = screen();
    EXPECT_EQ(s.text(0), "  File  Edit");
    EXPECT_TRUE(s.sameStyle(3, 0, 9, 0));
    EXPECT_FALSE(s.sameStyle(2, 0, 3, 0)) << "the hot letter F is not highlighted";
    EXPECT_FALSE(zoomKeyEnabled(s));

    // F10 activates the bar on "File"; Enter opens its drop-down; Right
    // goes on to "Edit"; Esc closes the drop-down, a second Esc the bar.
    tmux.keys({"F10"});
    ASSERT_TRUE(waitForScreen([](const StyledScreen& s) { return !s.sameStyle(3, 0, 9, 0); }))
        << tmux.screenText();
    EXPECT_TRUE(dropDown(screen()).empty());
    tmux.keys({"Enter"});
    ASSERT_NO_FATAL_FAILURE(expectDropDown(fileMenu, 1, "F10, Enter"));
    tmux.keys({"Right"});
    ASSERT_NO_FATAL_FAILURE(expectDropDown(editMenu, 7, "Right"));
    tmux.keys({"Escape"});
    ASSERT_TRUE(waitForScreen([](const StyledScreen& s) { return backgroundShows(s, 0, 79); }))
        << tmux.screenText();
    EXPECT_FALSE(screen().sameStyle(3, 0, 9, 0)) << "the bar is still active";
    tmux.keys({"Escape"});
    ASSERT_TRUE(waitForScreen([](const StyledScreen& s) { return s.sameStyle(3, 0, 9, 0); }))
        << tmux.screenText();

    // Alt+F opens the File drop-down at once.
    tmux.keys({"M-f"});
    ASSERT_NO_FATAL_FAILURE(expectDropDown(fileMenu, 1, "Alt+F"));
    tmux.keys({"Escape"});
    ASSERT_TRUE(waitForScreen([](const StyledScreen& s) { return backgroundShows(s, 0, 79); }))
        << tmux.screenText();
    tmux.keys({"Escape"});
    ASSERT_TRUE(waitForScreen([](const StyledScreen& s) { return s.sameStyle(3, 0, 9, 0); }))
        << tmux.screenText();

    // A click on "Edit" opens its drop-down, a click on "File" switches to
    // the File drop-down, and a click on "New" chooses it.
    click(9, 0);
    ASSERT_NO_FATAL_FAILURE(expectDropDown(editMenu, 7, "click on Edit"));
    click(3, 0);
    ASSERT_NO_FATAL_FAILURE(expectDropDown(fileMenu, 1, "click on File"));
    click(4, 3);
    ASSERT_TRUE(tmux.waitForText(" Untitled ")) << tmux.screenText();
    // The cascade gives the only window the whole desktop; Zoom is enabled.
    expectFrame({0, 1, 79, 23}, "after New");
    EXPECT_TRUE(waitForScreen(zoomKeyEnabled)) << tmux.screenText();

    // The bottom-right corner dragged up and left makes the window smaller;
    // the background shows again where the window was.
    drag(79, 23, 49, 14);
    expectFrame({0, 1, 49, 14}, "after the resize drag");
    EXPECT_TRUE(waitForScreen([](const StyledScreen& s) { return backgroundShows(s, 50, 79); }))
        << tmux.screenText();

    // The top line dragged by (10, 6) moves the frame by as much.
    drag(24, 1, 34, 7);
    expectFrame({10, 7, 59, 20}, "after the move drag");
    EXPECT_TRUE(waitForScreen([](const StyledScreen& s) {
        return backgroundShows(s, 0, 9) && s.text(1) == s.text(6) && s.text(21) == s.text(23);
    })) << tmux.screenText();

    // Ctrl+F5, three times Left (move) and twice Shift+Up (shrink), Enter.
    tmux.keys({"C-F5"});
    ASSERT_TRUE(waitForScreen([](const StyledScreen& s) {
        return s.frame("Untitled") == Rect{} && s.find(7, "Untitled") > 0;
    })) << "no move mode\n"
        << tmux.screenText();
    tmux.keys({"Left", "Left", "Left", "S-Up", "S-Up", "Enter"});
    expectFrame({7, 7, 56, 18}, "after Ctrl+F5");

    // F5 zooms to the whole desktop and back to where the window was.
    tmux.keys({"F5"});
    expectFrame({0, 1, 79, 23}, "zoomed");
    EXPECT_NE(screen().find(1, "[↕]"), -1) << tmux.screenText();
    tmux.keys({"F5"});
    expectFrame({7, 7, 56, 18}, "unzoomed");
    EXPECT_NE(screen().find(7, "[↑]"), -1) << tmux.screenText();

    // Alt-F3 closes it: the background is whole again and Zoom disabled.
    tmux.keys({"M-F3"});
    EXPECT_TRUE(waitForScreen([](const StyledScreen& s) {
        return backgroundShows(s, 0, 79) && !zoomKeyEnabled(s);
    })) << tmux.screenText();

    tmux.keys({"M-x"});
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status)) << tmux.screenText();
    EXPECT_EQ(status, 0);
}

} // namespace
