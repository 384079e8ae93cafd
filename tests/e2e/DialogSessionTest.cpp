// The dialog layer of the real tolmek in a real terminal (tmux): a file
// opened through the Open dialog; the Find dialog (Ctrl-Q F) and the window
// behind it through a terminal shrunk to almost nothing and grown back; the
// Find dialog filled in with the keyboard, its check boxes set with Tab and
// Space and with a hot key, the match selected on the screen and the cursor
// behind it; Cancel taking nothing; Search Again (Ctrl-L) up to "not
// found"; the Replace dialog (Ctrl-Q A) with "Replace all" on and "Prompt
// on replace" off; and the bytes that Save (F2) puts on the disk, backup
// included.

#include "Harness.h"
#include "StyledScreen.h"
#include "TmuxSession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

using namespace e2e;

using namespace std::chrono_literals;
using Rect = StyledScreen::Rect;

const std::string original = "Alpha beta\r\n"
                             "alphabet Beta alpha\r\n"
                             "the alpha end\r\n";

class DialogSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        struct stat st;
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        if (::stat(tolmekPath().c_str(), &st) != 0) GTEST_SKIP() << tolmekPath() << " is not built";
        dir_ = std::filesystem::canonical(std::filesystem::temp_directory_path()) /
               ("tolmek-dialog-e2e-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "f.txt", std::ios::binary) << original;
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

    // The "line:col" of the position indicator in the bottom frame line of
    // the file's window, which fills the desktop; empty when none shows.
    static std::string position(const StyledScreen& s) {
        std::string bottom = s.text(23);
        std::smatch m;
        static const std::regex indicator("^╚[═☼]*═ (\\d+:\\d+) ═");
        return std::regex_search(bottom, m, indicator) ? std::string(m[1]) : std::string();
    }

    // The terminal's cursor, "column row", 0-based.
    std::string cursor() {
        std::string out = tmux.tmux({"display-message", "-p", "#{cursor_x} #{cursor_y}"});
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // True when exactly the columns `first` to `last` of text line `line`
    // (1-based, as the indicator counts) are drawn in another style than
    // the rest of the text: the selection. The window fills the desktop,
    // so text line n is screen row n + 1 and text column c screen column c.
    static bool selects(const StyledScreen& s, int line, int first, int last) {
        const StyledScreen::Cell* plain = s.cell(first == 1 ? last + 1 : first - 1, line + 1);
        if (!plain) return false;
        for (int row = 2; row <= 22; ++row) {
            for (int x = 1; x <= 78; ++x) {
                const StyledScreen::Cell* c = s.cell(x, row);
                if (!c) return false;
                bool inside = row == line + 1 && x >= first && x <= last;
                if ((c->style == plain->style) == inside) return false;
            }
        }
        return true;
    }

    // Waits for the dialog titled `title` to be open (or, with `open`
    // false, to be gone).
    bool waitForDialog(const std::string& title, bool open = true) {
        return waitForScreen(
            [&](const StyledScreen& s) { return (s.frame(title) != Rect{}) == open; });
    }

    // The text inside the dialog titled `title`, one line per row.
    std::string dialogText(const std::string& title) {
        StyledScreen s = screen();
        Rect r = s.frame(title);
        std::string text;
        for (int row = r.top + 1; row < r.bottom && r.left >= 0; ++row)
            text += s.text(row, r.left + 1, r.right - r.left - 1) + "\n";
        return text;
    }
    // Waits for the dialog titled `title` to show `wanted` inside.
    bool dialogShows(const std::string& title, const std::string& wanted) {
        return tmux.waitFor([&](const std::string&) {
            return dialogText(title).find(wanted) != std::string::npos;
        });
    }

    // Gives the terminal a new size, as a user dragging its corner does.
    void resize(int width, int height) {
        tmux.tmux({"resize-window", "-x", std::to_string(width), "-y", std::to_string(height)});
    }

    void waitForPosition(const std::string& expected, const char* step) {
        EXPECT_TRUE(waitForScreen([&](const StyledScreen& s) { return position(s) == expected; }))
            << step << ": at " << position(screen()) << ", expected " << expected << "\n"
            << tmux.screenText();
    }

    std::filesystem::path dir_;
    TmuxSession tmux;
};

TEST_F(DialogSessionTest, FindAndReplaceThroughTheirDialogs) {
    ASSERT_TRUE(tmux.start("exec " + tolmekPath(), dir_.string(),
                           {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}}));
    // A sanitizer build starts slowly.
    ASSERT_TRUE(tmux.waitForText("Made by Tessavorlin", 30s)) << tmux.screenText();
    tmux.keys({"Enter"});
    ASSERT_TRUE(waitForDialog("About", false)) << tmux.screenText();

    // F3, the name, Enter: the file fills the desktop.
    tmux.keys({"F3"});
    ASSERT_TRUE(waitForDialog("Open File")) << tmux.screenText();
    tmux.type("f.txt");
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitForText((dir_ / "f.txt").string())) << tmux.screenText();
    ASSERT_TRUE(tmux.waitForText("alphabet Beta alpha")) << tmux.screenText();
    EXPECT_EQ(screen().frame((dir_ / "f.txt").string()), (Rect{0, 1, 79, 23}));
    waitForPosition("1:1", "opened");

    // The Find dialog: 38 x 12, centred on the desktop, nothing checked.
    tmux.keys({"C-q", "f"});
    ASSERT_TRUE(waitForDialog("Find")) << tmux.screenText();
    EXPECT_EQ(screen().frame("Find"), (Rect{21, 6, 58, 17}));
    std::string text = dialogText("Find");
    for (const char* wanted :
         {"  Text to find", "   [ ] Case sensitive", "   [ ] Whole words only", "OK", "Cancel"})
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;

    // The terminal shrinks below the dialog's and the window's size, down
    // to a desktop without rows, and grows back: both have their old place
    // and their views theirs (nothing drawn over a frame).
    for (auto [width, height] : {std::pair{20, 5}, {12, 2}}) {
        resize(width, height);
        ASSERT_TRUE(tmux.waitFor([&](const std::string&) {
            std::vector<std::string> rows = tmux.screen();
            return static_cast<int>(rows.size()) == height &&
                   rows.back().rfind(" Alt-X Exit", 0) == 0;
        })) << width
            << " x " << height << "\n"
            << tmux.screenText();
    }
    resize(80, 25);
    ASSERT_TRUE(waitForScreen([&](const StyledScreen& s) {
        return s.height() == 25 && s.frame("Find") == Rect{21, 6, 58, 17} &&
               s.frame((dir_ / "f.txt").string()) == Rect{0, 1, 79, 23} && position(s) == "1:1";
    })) << tmux.screenText();
    EXPECT_EQ(dialogText("Find"), text);
    EXPECT_EQ(screen().glyph(79, 12), "▒") << "the scroll bar\n" << tmux.screenText();

    // Typed into the input line; Tab to the check boxes; Space checks the
    // first; Enter presses the default button.
    tmux.type("alpha");
    ASSERT_TRUE(dialogShows("Find", "   alpha ")) << tmux.screenText();
    tmux.keys({"Tab", "Space"});
    ASSERT_TRUE(dialogShows("Find", "[X] Case sensitive")) << tmux.screenText();
    EXPECT_NE(dialogText("Find").find("[ ] Whole words only"), std::string::npos);
    tmux.keys({"Enter"});
    ASSERT_TRUE(waitForDialog("Find", false)) << tmux.screenText();
    // Case counts: not "Alpha" on line 1 but the start of "alphabet".
    waitForPosition("2:6", "Find");
    EXPECT_TRUE(waitForScreen([](const StyledScreen& s) { return selects(s, 2, 1, 5); }))
        << tmux.screenText();
    EXPECT_EQ(cursor(), "6 3");

    // Ctrl-L finds the next one, behind the previous match.
    tmux.keys({"C-l"});
    waitForPosition("2:20", "Search Again");
    EXPECT_TRUE(waitForScreen([](const StyledScreen& s) { return selects(s, 2, 15, 19); }))
        << tmux.screenText();
    EXPECT_EQ(cursor(), "20 3");

    // From the top again with "Whole words only" set by its hot key: the
    // dialog keeps the text and the case setting, and "alphabet" is passed.
    tmux.keys({"C-q", "r"});
    waitForPosition("1:1", "Ctrl-Q R");
    tmux.keys({"C-q", "f"});
    ASSERT_TRUE(dialogShows("Find", "   alpha ")) << tmux.screenText();
    EXPECT_NE(dialogText("Find").find("[X] Case sensitive"), std::string::npos);
    tmux.keys({"M-w"});
    ASSERT_TRUE(dialogShows("Find", "[X] Whole words only")) << tmux.screenText();
    tmux.keys({"Enter"});
    ASSERT_TRUE(waitForDialog("Find", false)) << tmux.screenText();
    waitForPosition("2:20", "whole words");

    // Esc cancels: the new text is not taken, the cursor stays, and Search
    // Again still looks for "alpha".
    tmux.keys({"C-q", "f"});
    ASSERT_TRUE(waitForDialog("Find")) << tmux.screenText();
    tmux.type("beta");
    ASSERT_TRUE(dialogShows("Find", "   beta ")) << tmux.screenText();
    tmux.keys({"Escape"});
    ASSERT_TRUE(waitForDialog("Find", false)) << tmux.screenText();
    EXPECT_EQ(position(screen()), "2:20");
    tmux.keys({"C-l"});
    waitForPosition("3:10", "Search Again after Cancel");
    EXPECT_TRUE(waitForScreen([](const StyledScreen& s) { return selects(s, 3, 5, 9); }))
        << tmux.screenText();
    // There is no further one; the message leaves the cursor alone.
    tmux.keys({"C-l"});
    ASSERT_TRUE(tmux.waitForText("Search string not found.")) << tmux.screenText();
    tmux.keys({"Enter"});
    ASSERT_TRUE(waitForDialog("Error", false)) << tmux.screenText();
    EXPECT_EQ(position(screen()), "3:10");

    // The Replace dialog, 40 x 16 and centred, starts from what Find left.
    tmux.keys({"C-q", "r"});
    waitForPosition("1:1", "Ctrl-Q R");
    tmux.keys({"C-q", "a"});
    ASSERT_TRUE(waitForDialog("Replace")) << tmux.screenText();
    EXPECT_EQ(screen().frame("Replace"), (Rect{20, 4, 59, 19}));
    ASSERT_TRUE(dialogShows("Replace", "   alpha ")) << tmux.screenText();
    text = dialogText("Replace");
    for (const char* wanted : {"  New text", "[X] Case sensitive", "[X] Whole words only",
                               "[X] Prompt on replace", "[ ] Replace all"})
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
    // Tab to the new text, Tab to the check boxes, whose hot letters work
    // there without Alt.
    tmux.keys({"Tab"});
    tmux.type("omega");
    ASSERT_TRUE(dialogShows("Replace", "   omega ")) << tmux.screenText();
    tmux.keys({"Tab", "p", "r"});
    ASSERT_TRUE(dialogShows("Replace", "[ ] Prompt on replace")) << tmux.screenText();
    ASSERT_TRUE(dialogShows("Replace", "[X] Replace all")) << tmux.screenText();
    tmux.keys({"Enter"});
    ASSERT_TRUE(waitForDialog("Replace", false)) << tmux.screenText();
    // Every whole, lower-case "alpha" is replaced without a question.
    ASSERT_TRUE(tmux.waitForText("the omega end")) << tmux.screenText();
    StyledScreen s = screen();
    EXPECT_EQ(s.text(2, 1, 10), "Alpha beta");
    EXPECT_EQ(s.text(3, 1, 19), "alphabet Beta omega");
    EXPECT_EQ(tmux.screenText().find("Replace this occurence?"), std::string::npos);
    waitForPosition("3:10", "Replace all");
    EXPECT_EQ(s.glyph(2, 23), "☼") << "no modified mark\n" << tmux.screenText();

    // F2 writes the text and keeps the old one as the backup.
    tmux.keys({"F2"});
    const std::string replaced = "Alpha beta\r\n"
                                 "alphabet Beta omega\r\n"
                                 "the omega end\r\n";
    EXPECT_TRUE(tmux.waitFor([&](const std::string&) {
        return readFile(dir_ / "f.txt") == replaced;
    })) << readFile(dir_ / "f.txt");
    EXPECT_EQ(readFile(dir_ / "f.txt.BAK"), original);
    EXPECT_TRUE(waitForScreen([](const StyledScreen& s) { return s.glyph(2, 23) == "═"; }))
        << tmux.screenText();

    // Saved, so Alt-X asks nothing.
    tmux.keys({"M-x"});
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status)) << tmux.screenText();
    EXPECT_EQ(status, 0);
}

TEST_F(DialogSessionTest, TextAfterAResizeIsNotDrawnWithLineGraphics) {
    // Without UTF-8 the frames come through the alternate character set;
    // a frame that ends in it before a resize must not leave the next
    // frame's letters in it.
    ASSERT_TRUE(tmux.start("exec " + tolmekPath() + " f.txt", dir_.string(),
                           {{"LANG", "C"}, {"LC_ALL", "C"}}));
    ASSERT_TRUE(tmux.waitForText("alphabet Beta alpha", 30s)) << tmux.screenText();
    resize(41, 12);
    ASSERT_TRUE(tmux.waitFor([&](const std::string&) { return tmux.screen().size() == 12; }))
        << tmux.screenText();
    // The Open dialog, wider than the screen: its Cancel button shows.
    tmux.keys({"F3"});
    ASSERT_TRUE(tmux.waitForText("Can")) << tmux.screenText();
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.waitFor([&](const std::string& text) {
        return text.find("Can") == std::string::npos;
    })) << tmux.screenText();
    resize(80, 25);
    ASSERT_TRUE(tmux.waitFor([&](const std::string&) {
        const std::vector<std::string> rows = tmux.screen();
        return rows.size() == 25 && rows.back().rfind(" Alt-X Exit", 0) == 0;
    })) << tmux.screenText();
    // tmux shows the cells it keeps in the alternate set after a shift out.
    const std::string styled = tmux.tmux({"capture-pane", "-p", "-e"});
    const std::string menuBar = styled.substr(0, styled.find('\n'));
    EXPECT_EQ(menuBar.find('\x0E'), std::string::npos) << menuBar;
    EXPECT_EQ(menuBar.find("\033(0"), std::string::npos) << menuBar;
}

} // namespace
