// End to end: keyview runs in a real terminal emulator (tmux, on a private
// socket), tmux types every key of the host's key list, pastes, clicks and
// resizes, and the lines keyview shows must name the right key codes,
// modifiers and keyboard flags. Run with TERM=tmux-256color and TERM=screen
// inside tmux. At the end the terminal must be back in cooked mode with the
// picture left on the screen, after a normal end, after SIGTERM and after a
// crash.

#include "Harness.h"
#include "TmuxSession.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Starts keyview under `termName` in `tmux`; the shell around it reports
// the exit status and the terminal modes afterwards.
bool startKeyview(TmuxSession& tmux, const std::string& keyview, const std::string& termName) {
    // keyview and the shell after it end by themselves, so that a test
    // killed halfway leaves no server behind for long.
    std::string script = "TERM=";
    script += termName;
    script += " LC_ALL=C.UTF-8 timeout --foreground 120 \"$0\"; echo \"exit=$?\"; "
              "stty -a | tr -s ' ;\\n' '\\n' | grep -x -e icanon -e -icanon -e "
              "echo -e -echo -e isig -e -isig -e opost -e -opost | tr '\\n' ' '; "
              "echo modes; sleep 30";
    return tmux.start("exec sh -c " + e2e::shellQuoted(script) + " " + e2e::shellQuoted(keyview),
                      "/", {});
}

// The text of line number `n` ("#0012 ..." without the number), or "".
std::string lineNumbered(const std::string& screen, int n) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "#%04d ", n);
    size_t at = screen.find(tag);
    if (at == std::string::npos) return {};
    size_t end = screen.find('\n', at);
    std::string line = screen.substr(at + 6, end - at - 6);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

struct Key {
    std::string name; // tmux key name
    uint16_t code;
    uint8_t mods;
};

std::string keyLine(const Key& k) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "key %04X mods %02X flags %02X", k.code, k.mods, k.mods);
    return buf;
}

std::vector<Key> hostKeyList() {
    std::vector<Key> keys = {
        {"a", 0x1E61, 0},        {"Z", 0x2C5A, 0},       {"5", 0x0635, 0},
        {"Space", 0x3920, 0},    {"Enter", 0x1C0D, 0},   {"Tab", 0x0F09, 0},
        {"BSpace", 0x0E08, 0},   {"BTab", 0x0F00, 3},    {"C-a", 0x1E01, 4},
        {"C-c", 0x2E03, 4},      {"C-k", 0x250B, 4},     {"C-q", 0x1011, 4},
        {"C-s", 0x1F13, 4},      {"C-z", 0x2C1A, 4},     {"Up", 0x4800, 0},
        {"Down", 0x5000, 0},     {"Left", 0x4B00, 0},    {"Right", 0x4D00, 0},
        {"Home", 0x4700, 0},     {"End", 0x4F00, 0},     {"PPage", 0x4900, 0},
        {"NPage", 0x5100, 0},    {"IC", 0x5200, 0},      {"DC", 0x5300, 0},
        {"C-Left", 0x7300, 4},   {"C-Right", 0x7400, 4}, {"C-Home", 0x7700, 4},
        {"C-End", 0x7500, 4},    {"C-PPage", 0x8400, 4}, {"C-NPage", 0x7600, 4},
        {"S-Up", 0x4800, 3},     {"S-Down", 0x5000, 3},  {"S-Left", 0x4B00, 3},
        {"S-Right", 0x4D00, 3},  {"S-Home", 0x4700, 3},  {"S-End", 0x4F00, 3},
        {"S-IC", 0x0500, 3},     {"S-DC", 0x0700, 3},    {"C-IC", 0x0400, 4},
        {"C-DC", 0x0600, 4},     {"C-S-DC", 0x0600, 7},  {"M-Space", 0x0200, 8},
        {"M-BSpace", 0x0800, 8}, {"M-x", 0x2D00, 8},     {"M-f", 0x2100, 8},
        {"M-e", 0x1200, 8},      {"M-1", 0x7800, 8},     {"M-9", 0x8000, 8},
        {"M-0", 0x8100, 8},
    };
    for (int i = 0; i < 10; ++i) {
        const std::string f = std::string("F").append(std::to_string(i + 1));
        uint16_t step = static_cast<uint16_t>(i << 8);
        keys.push_back({f, static_cast<uint16_t>(0x3B00 + step), 0});
        keys.push_back({std::string("S-").append(f), static_cast<uint16_t>(0x5400 + step), 3});
        keys.push_back({std::string("C-").append(f), static_cast<uint16_t>(0x5E00 + step), 4});
        keys.push_back({std::string("M-").append(f), static_cast<uint16_t>(0x6800 + step), 8});
    }
    return keys;
}

class KeyView : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        keyview_ = e2e::builtProgram("keyview");
        ASSERT_EQ(access(keyview_.c_str(), X_OK), 0) << "no " << keyview_;
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(startKeyview(tmux_, keyview_, GetParam()));
        ASSERT_TRUE(tmux_.waitForText("keyview ready", 20s)) << tmux_.screenText();
    }

    // Sends `send`, then waits until line `number_ + expected.size()` shows
    // and compares every new line with `expected`.
    void expectLines(const std::function<void()>& send, const std::vector<std::string>& expected,
                     const std::string& what) {
        send();
        const int last = number_ + static_cast<int>(expected.size());
        const bool shown = tmux_.waitFor(
            [&](const std::string& s) { return !lineNumbered(s, last).empty(); }, 20s);
        const std::string screen = tmux_.screenText();
        ASSERT_TRUE(shown) << what << ": line " << last << " never came\n" << screen;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(lineNumbered(screen, number_ + 1 + static_cast<int>(i)), expected[i])
                << what << " #" << i;
        number_ = last;
        EXPECT_TRUE(lineNumbered(screen, last + 1).empty()) << what << ": extra events\n" << screen;
    }

    TmuxSession tmux_;
    std::string keyview_;
    int number_ = 0;
};

TEST_P(KeyView, EveryKeyOfTheListDecodes) {
    std::vector<Key> keys = hostKeyList();
    // In batches that fit on the screen; tmux writes each batch at once, so
    // the sequences also arrive back to back.
    for (size_t at = 0; at < keys.size(); at += 20) {
        std::vector<std::string> names, expected;
        for (size_t i = at; i < keys.size() && i < at + 20; ++i) {
            names.push_back(keys[i].name);
            expected.push_back(keyLine(keys[i]));
        }
        expectLines([&] { tmux_.keys(names); }, expected, "keys from " + names[0]);
    }
    // Esc alone becomes Esc after a short wait.
    expectLines([&] { tmux_.keys({"Escape"}); }, {"key 011B mods 00 flags 00"}, "Esc");
}

TEST_P(KeyView, MouseReportsAndRepeat) {
    const std::string plain = " w+0 mods 00 flags 00";
    expectLines(
        [&] {
            tmux_.bytes("\033[<0;5;3M\033[<0;5;3m\033[<0;5;3M\033[<0;5;3m"
                        "\033[<65;10;5M\033[<4;2;2M\033[<4;2;2m"
                        "\033[<0;3;8M\033[<32;4;8M\033[<0;4;8m");
        },
        {"down 4,2 b01 dbl0" + plain, "up 4,2 b00 dbl0" + plain, "down 4,2 b01 dbl1" + plain,
         "up 4,2 b00 dbl0" + plain, "wheel 9,4 b00 dbl0 w+1 mods 00 flags 00",
         "down 1,1 b01 dbl0 w+0 mods 03 flags 03", "up 1,1 b00 dbl0 w+0 mods 03 flags 03",
         "down 2,7 b01 dbl0" + plain, "move 3,7 b01 dbl0" + plain, "up 3,7 b00 dbl0" + plain},
        "mouse");
    // Held without moving: repeats come.
    tmux_.bytes("\033[<0;20;10M");
    ASSERT_TRUE(tmux_.waitForText("auto 19,9 b01")) << tmux_.screenText();
    tmux_.bytes("\033[<0;20;10m");
    ASSERT_TRUE(tmux_.waitForText("up 19,9 b00")) << tmux_.screenText();
}

TEST_P(KeyView, PasteResizeAndGivingTheTerminalBack) {
    // The paste is one event with the text; keys after it are keys again.
    tmux_.tmux({"set-buffer", "-b", "kv", "ab\ncd\t\xc3\xa9"});
    expectLines(
        [&] {
            tmux_.tmux({"paste-buffer", "-p", "-b", "kv"});
            tmux_.keys({"a", "b", "Enter", "c"});
        },
        {"paste [ab\\ncd\\x09\\xC3\\xA9]", "key 1E61 mods 00 flags 00", "key 3062 mods 00 flags 00",
         "key 1C0D mods 00 flags 00", "key 2E63 mods 00 flags 00"},
        "paste");
    expectLines(
        [&] {
            tmux_.tmux({"resize-window", "-x", "100", "-y", "30"});
        },
        {"size 100x30"}, "resize");
    ASSERT_TRUE(tmux_.waitForText("size 100x30 utf8 1"));

    // F12 ends keyview: cooked mode again, the picture stays above the prompt.
    tmux_.keys({"F12"});
    ASSERT_TRUE(tmux_.waitForText("modes")) << tmux_.screenText();
    std::string screen = tmux_.screenText();
    EXPECT_NE(screen.find("exit=0"), std::string::npos) << screen;
    EXPECT_TRUE(std::regex_search(screen, std::regex("(^| )icanon ")) &&
                std::regex_search(screen, std::regex("(^| )echo ")) &&
                std::regex_search(screen, std::regex("(^| )isig ")))
        << screen;
    EXPECT_NE(screen.find("size 100x30"), std::string::npos) << "picture gone\n" << screen;

    // SIGTERM: the same, with the signal's exit status.
    TmuxSession second;
    ASSERT_TRUE(startKeyview(second, keyview_, GetParam()));
    ASSERT_TRUE(second.waitForText("keyview ready", 20s));
    std::smatch pid;
    screen = second.screenText();
    ASSERT_TRUE(std::regex_search(screen, pid, std::regex("pid ([0-9]+)")));
    kill(std::stoi(pid[1]), SIGTERM);
    ASSERT_TRUE(second.waitForText("modes", 20s)) << second.screenText();
    screen = second.screenText();
    EXPECT_NE(screen.find("exit=143"), std::string::npos) << screen;
    EXPECT_TRUE(std::regex_search(screen, std::regex("(^| )icanon ")) &&
                std::regex_search(screen, std::regex("(^| )echo ")))
        << screen;

    // A crash (abort): the same, with SIGABRT's exit status.
    TmuxSession third;
    ASSERT_TRUE(startKeyview(third, keyview_, GetParam()));
    ASSERT_TRUE(third.waitForText("keyview ready", 20s));
    third.keys({"F11"});
    ASSERT_TRUE(third.waitForText("modes", 20s)) << third.screenText();
    screen = third.screenText();
    EXPECT_NE(screen.find("exit=134"), std::string::npos) << screen;
    EXPECT_TRUE(std::regex_search(screen, std::regex("(^| )icanon ")) &&
                std::regex_search(screen, std::regex("(^| )echo ")))
        << screen;
}

INSTANTIATE_TEST_SUITE_P(InTmux, KeyView, ::testing::Values("tmux-256color", "screen"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

} // namespace
