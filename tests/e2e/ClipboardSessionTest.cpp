// Copy and Cut in the real tolmek reach the terminal's clipboard: tmux with
// set-clipboard on takes OSC 52 into a paste buffer, which show-buffer
// reads back. The terminal's entry (Ms) decides, unless TOLMEK_CLIPBOARD
// says otherwise.

#include "../support/TempDir.h"
#include "Harness.h"
#include "TmuxSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using e2e::tolmekPath;
using namespace std::chrono_literals;

struct ClipboardCase {
    const char* name;
    const char* term;    // TERM inside tmux: tmux-256color has Ms, screen has not
    const char* setting; // TOLMEK_CLIPBOARD, or nullptr for none
    bool reaches;
};

class ClipboardSessionTest : public ::testing::TestWithParam<ClipboardCase> {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        if (!e2e::exists(tolmekPath())) GTEST_SKIP() << tolmekPath() << " is not built";
    }
    TempDir dir;
    TmuxSession tmux;

    // The paste buffer tmux holds, or "" when there is none.
    std::string buffer() {
        int status = -1;
        std::string text = tmux.tmux({"show-buffer"}, &status);
        return status == 0 ? text : std::string();
    }
};

TEST_P(ClipboardSessionTest, CopyAndCutSetTheTerminalsClipboardAsUtf8) {
    const ClipboardCase& c = GetParam();
    std::map<std::string, std::string> env = {{"LANG", "C.UTF-8"},
                                              {"LC_ALL", "C.UTF-8"},
                                              {"TERM", c.term},
                                              {"TOLMEK_PRINTER", dir.path("printer.prn")}};
    if (c.setting) env["TOLMEK_CLIPBOARD"] = c.setting;
    // The new session runs a placeholder first, so the option is set
    // before tolmek starts.
    ASSERT_TRUE(tmux.start("exec " + tolmekPath() + " notes.txt", dir.path(), env));
    tmux.tmux({"set-option", "-s", "set-clipboard", "on"});
    ASSERT_TRUE(tmux.waitForText("notes.txt")) << tmux.screenText();

    tmux.type("h\xC3\xA9llo");
    tmux.keys({"Enter"});
    tmux.type("w\xC3\xB6rld \xE4\xB8\xAD");
    ASSERT_TRUE(tmux.waitForText("w\xC3\xB6rld")) << tmux.screenText();
    // Ctrl-K B, then Ctrl-Q R with the block on: everything from the top
    // selected; Ctrl-K K copies it.
    tmux.keys({"C-k", "b", "C-q", "r", "C-k", "k"});
    if (c.reaches) {
        const std::string expected = "h\xC3\xA9llo\nw\xC3\xB6rld \xE4\xB8\xAD";
        e2e::eventually([&] { return buffer() == expected; });
        EXPECT_EQ(buffer(), expected);
        // Cut of the first word: the clipboard follows.
        tmux.keys({"C-q", "r", "C-k", "b", "C-Right", "S-Delete"});
        e2e::eventually([&] { return buffer() == "h\xC3\xA9llo\n"; });
        EXPECT_EQ(buffer(), "h\xC3\xA9llo\n");
        EXPECT_TRUE(tmux.waitFor([](const std::string& s) {
            return s.find("h\xC3\xA9llo") == std::string::npos;
        })) << tmux.screenText();
    } else {
        // Show Clipboard proves the copy happened; the terminal got nothing.
        tmux.keys({"M-e", "s"});
        ASSERT_TRUE(tmux.waitForText("Clipboard")) << tmux.screenText();
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(buffer(), "");
    }
    tmux.keys({"M-x"});
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ClipboardSessionTest,
    ::testing::Values(ClipboardCase{"entry_with_Ms", "tmux-256color", nullptr, true},
                      ClipboardCase{"entry_without_Ms", "screen", nullptr, false},
                      ClipboardCase{"osc52_asked_for", "screen", "osc52", true},
                      ClipboardCase{"off_wins_over_Ms", "tmux-256color", "off", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
