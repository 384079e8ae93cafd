// The Help window in the real tolmek (tmux): F1 opens it in front of a
// text, it scrolls to the menus at its end, typing changes nothing, and Esc
// closes it and gives the text back.

#include "../support/TempDir.h"
#include "Harness.h"
#include "TmuxSession.h"

#include <gtest/gtest.h>

namespace {

using e2e::tolmekPath;

TEST(HelpSession, F1ShowsTheKeysAndEscClosesIt) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    if (!e2e::exists(tolmekPath())) GTEST_SKIP() << tolmekPath() << " is not built";
    TempDir dir;
    dir.write("notes.txt", "my own notes\n");
    TmuxSession tmux;
    ASSERT_TRUE(tmux.start("exec " + tolmekPath() + " notes.txt", dir.path(),
                           {{"LANG", "C.UTF-8"}, {"TOLMEK_PRINTER", "/dev/null"}}));
    ASSERT_TRUE(tmux.waitForText("my own notes")) << tmux.screenText();

    tmux.keys({"F1"});
    ASSERT_TRUE(tmux.waitForText(" Help ")) << tmux.screenText();
    EXPECT_TRUE(tmux.waitForText("Ctrl-K and Ctrl-Q are prefixes")) << tmux.screenText();
    EXPECT_TRUE(tmux.waitForText("Ctrl-S, Left")) << tmux.screenText();
    // Typing goes nowhere; Ctrl-Q C goes to the end, where the menus are.
    tmux.type("typed");
    tmux.keys({"C-q", "c"});
    ASSERT_TRUE(tmux.waitForText("Show clipboard")) << tmux.screenText();
    EXPECT_EQ(tmux.screenText().find("typed"), std::string::npos) << tmux.screenText();

    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.waitFor([](const std::string& s) {
        return s.find(" Help ") == std::string::npos && s.find("my own notes") != std::string::npos;
    })) << tmux.screenText();
    // The text was not touched: Alt-X ends without asking.
    tmux.keys({"M-x"});
    int status = -1;
    EXPECT_TRUE(tmux.waitForExit(&status)) << tmux.screenText();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.read("notes.txt"), "my own notes\n");
}

} // namespace
