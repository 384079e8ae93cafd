// The command line of the real tolmek: --help, --version and unknown
// options without a terminal; files opened in order in tmux, their window
// numbers, the cursor at +LINE, a missing file created by Save, the About
// box only without a file; and tolmek as git's editor.

#include "../support/TempDir.h"
#include "Harness.h"
#include "TmuxSession.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using namespace e2e;

using namespace std::chrono_literals;

// The test's scratch directory; `dir / "name"` is a path in it.
class Dir : public TempDir {
public:
    std::string operator/(const std::string& name) const { return path(name); }
};

TEST(TolmekCommandLine, HelpVersionAndUnknownOptionsNeedNoTerminal) {
    if (!exists(tolmekPath())) GTEST_SKIP() << tolmekPath() << " is not built";
    const std::string usage = "Usage: tolmek [+LINE] [FILE]...\n";
    const std::string version = std::string("Tolmek ") + TOLMEK_VERSION + "\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string outStart; // what standard output begins with ("" = nothing)
        std::string errHas;   // what standard error contains ("" = nothing)
    };
    const Case cases[] = {
        {"help", {"--help"}, 0, usage, ""},
        {"version", {"--version"}, 0, version, ""},
        {"help after files", {"a.txt", "+3", "--help"}, 0, usage, ""},
        {"the first option decides", {"--version", "--bogus"}, 0, version, ""},
        {"unknown long option", {"--bogus"}, 2, "", "unknown option '--bogus'\n" + usage},
        {"short help", {"-h"}, 0, usage, ""},
        {"short version", {"-V"}, 0, version, ""},
        {"unknown short option", {"-v"}, 2, "", "unknown option '-v'\n" + usage},
        {"unknown before help", {"-x", "--help"}, 2, "", usage},
        // After "--" it is a file name, and the editor needs a terminal.
        {"double dash ends the options", {"--", "--help"}, 2, "", "terminal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {tolmekPath()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Outcome o = run(argv);
        EXPECT_EQ(o.status, c.status);
        if (c.outStart.empty())
            EXPECT_EQ(o.out, "");
        else
            EXPECT_EQ(o.out.substr(0, c.outStart.size()), c.outStart) << o.out;
        if (c.errHas.empty())
            EXPECT_EQ(o.err, "");
        else
            EXPECT_NE(o.err.find(c.errHas), std::string::npos) << o.err;
    }
    // The version is the whole of its output.
    EXPECT_EQ(run({tolmekPath(), "--version"}).out, version);
}

class TolmekCommandLineSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        if (!exists(tolmekPath())) GTEST_SKIP() << tolmekPath() << " is not built";
    }
    Dir dir;

    std::map<std::string, std::string> environment() const {
        return {{"TOLMEK_PRINTER", dir / "printer.prn"},
                {"LANG", "C.UTF-8"},
                {"LC_ALL", "C.UTF-8"},
                {"HOME", dir.path()}};
    }
    // Starts `tolmek args` in a new tmux session of `tmux`.
    void startTolmek(TmuxSession& tmux, const std::string& args) {
        ASSERT_TRUE(tmux.start("exec " + tolmekPath() + " " + args, dir.path(), environment()));
    }
    // The window frame's line that shows `title`, or "" when none does.
    static std::string titleRow(const std::string& screen, const std::string& title) {
        size_t at = screen.find(" " + title + " ");
        if (at == std::string::npos) return "";
        size_t start = screen.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        return screen.substr(start, screen.find('\n', at) - start);
    }
};

TEST_F(TolmekCommandLineSession, FilesOpenInOrderWithTheNumbersOfFileOpen) {
    dir.write("a.txt", "alpha\r\n");
    dir.write("b.txt", "beta\r\n");
    dir.write("c.txt", "gamma\r\n");
    ::mkdir((dir / "folder").c_str(), 0755);
    TmuxSession tmux;
    startTolmek(tmux, "a.txt folder b.txt c.txt");
    // The directory cannot be loaded: the same message as File | Open.
    // (The box breaks the line before the long path.)
    ASSERT_TRUE(tmux.waitForText("Error reading file")) << tmux.screenText();
    EXPECT_NE(tmux.screenText().find(dir / "folder."), std::string::npos) << tmux.screenText();
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("gamma")) << tmux.screenText();
    const std::string screen = tmux.screenText();
    EXPECT_EQ(screen.find("Made by Tessavorlin"), std::string::npos) << screen;
    // Cascaded in order, the last file in front; a gets number 0 (none
    // shown), the directory used number 1, so b and c show 2 and 3.
    const std::vector<std::string> rows = tmux.screen();
    ASSERT_GE(rows.size(), 4u);
    const std::string a = titleRow(screen, dir / "a.txt");
    const std::string b = titleRow(screen, dir / "b.txt");
    const std::string c = titleRow(screen, dir / "c.txt");
    EXPECT_EQ(rows[1], a);
    EXPECT_EQ(rows[2], b);
    EXPECT_EQ(rows[3], c);
    EXPECT_EQ(a.find_first_of("0123456789", a.find(".txt")), std::string::npos) << a;
    EXPECT_NE(b.find("─2─"), std::string::npos) << b;
    EXPECT_NE(c.find("═3═"), std::string::npos) << c; // the active window's double frame
    EXPECT_EQ(titleRow(screen, dir / "folder"), "");
    // Alt-2 brings b to the front.
    tmux.keys({"M-2"});
    ASSERT_TRUE(tmux.waitFor([&](const std::string& s) {
        return titleRow(s, dir / "b.txt").find("═2═") != std::string::npos;
    })) << tmux.screenText();
    tmux.keys({"M-x"});
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status)) << tmux.screenText();
    EXPECT_EQ(status, 0);
}

TEST_F(TolmekCommandLineSession, PlusLinePutsTheCursorAtThatLineOfTheNextFile) {
    dir.write("four.txt", "one\r\ntwo\r\nthree\r\nfour\r\n");
    dir.write("other.txt", "first\r\nsecond\r\n");
    std::string hundred;
    for (int i = 1; i <= 100; ++i)
        hundred += "line " + std::to_string(i) + "\r\n";
    dir.write("hundred.txt", hundred);
    struct Case {
        const char* name;
        std::string args;
        std::string position; // the front window's indicator
        std::string typedRow; // the text row after typing X
    };
    const Case cases[] = {
        {"third line", "+3 four.txt", " 3:1 ", "Xthree"},
        {"line 1", "+1 four.txt", " 1:1 ", "Xone"},
        {"+0 counts as 1", "+0 four.txt", " 1:1 ", "Xone"},
        // The text ends with a line break, so its last line is empty.
        {"past the end: the last line", "+99 four.txt", " 5:1 ", "X"},
        {"only the next file", "+3 four.txt other.txt", " 1:1 ", "Xfirst"},
        {"the last of two counts", "+1 +2 other.txt", " 2:1 ", "Xsecond"},
        {"after double dash a file", "-- +2 other.txt", " 1:1 ", "Xfirst"},
        {"far down, centred", "+60 hundred.txt", " 60:1 ", "Xline 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxSession tmux;
        startTolmek(tmux, c.args);
        ASSERT_TRUE(tmux.waitForText(c.position)) << tmux.screenText();
        tmux.type("X");
        ASSERT_TRUE(tmux.waitFor([&](const std::string& s) {
            return s.find("║" + c.typedRow + " ") != std::string::npos;
        })) << tmux.screenText();
        if (std::string(c.name) == "far down, centred") {
            // The line is in the middle of the 21 text rows (screen rows 2
            // to 22).
            EXPECT_EQ(tmux.screen()[12].substr(0, 12), "║Xline 60 ") << tmux.screenText();
        }
    }
    // "+2" after "--" was a file name: a missing file, now a window.
    TmuxSession tmux;
    startTolmek(tmux, "-- +2");
    EXPECT_TRUE(tmux.waitForText(dir / "+2")) << tmux.screenText();
}

TEST_F(TolmekCommandLineSession, MissingFileOpensEmptyWithoutAboutBoxAndSaveCreatesIt) {
    ::mkdir((dir / "sub").c_str(), 0755);
    TmuxSession tmux;
    startTolmek(tmux, "sub/../sub/new.txt");
    // Titled by its full path; nothing is written before Save.
    ASSERT_TRUE(tmux.waitForText(" " + dir / "sub/new.txt" + " ")) << tmux.screenText();
    EXPECT_EQ(tmux.screenText().find("Made by Tessavorlin"), std::string::npos);
    EXPECT_FALSE(exists(dir / "sub/new.txt"));
    tmux.type("fresh text");
    ASSERT_TRUE(tmux.waitForText("fresh text")) << tmux.screenText();
    tmux.keys({"F2"});
    ASSERT_TRUE(tmux.waitFor([&](const std::string&) {
        return readFile(dir / "sub/new.txt") == "fresh text";
    })) << readFile(dir / "sub/new.txt");
    EXPECT_FALSE(exists(dir / "sub/new.txt.BAK"));
    EXPECT_FALSE(exists(dir / "sub/new.BAK"));
    // Saved, so Quit asks nothing.
    tmux.keys({"M-x"});
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status)) << tmux.screenText();
    EXPECT_EQ(status, 0);
}

TEST_F(TolmekCommandLineSession, WithoutAFileTheStartUpIsTheAboutBox) {
    // "--" alone names no file: the start-up without arguments.
    TmuxSession tmux;
    startTolmek(tmux, "--");
    ASSERT_TRUE(tmux.waitForText("Made by Tessavorlin")) << tmux.screenText();
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitFor([](const std::string& s) {
        return s.find("Made by Tessavorlin") == std::string::npos &&
               s.find("Tessavorlin!   Tessavorlin!") != std::string::npos;
    })) << tmux.screenText();
    // The desktop is empty: no window frame anywhere.
    EXPECT_EQ(tmux.screenText().find("═"), std::string::npos) << tmux.screenText();
}

TEST_F(TolmekCommandLineSession, GitCommitsTheMessageTypedInTolmek) {
    if (run({"git", "--version"}).status != 0) GTEST_SKIP() << "git is not installed";
    const std::string repo = dir / "repo";
    ::mkdir(repo.c_str(), 0755);
    ASSERT_EQ(run({"git", "-C", repo, "init", "-q"}).status, 0);
    std::ofstream(repo + "/notes") << "notes\n";
    ASSERT_EQ(run({"git", "-C", repo, "add", "notes"}).status, 0);

    std::map<std::string, std::string> env = environment();
    env["EDITOR"] = tolmekPath();
    env["GIT_CONFIG_NOSYSTEM"] = "1";
    env["GIT_AUTHOR_NAME"] = env["GIT_COMMITTER_NAME"] = "Tester";
    env["GIT_AUTHOR_EMAIL"] = env["GIT_COMMITTER_EMAIL"] = "tester@example.org";
    TmuxSession tmux;
    int status = -1;
    ASSERT_TRUE(tmux.start("exec git commit", repo, env));
    ASSERT_TRUE(tmux.waitForText("COMMIT_EDITMSG")) << tmux.screenText();
    tmux.type("Message typed in tolmek");
    tmux.keys({"F2"});
    ASSERT_TRUE(tmux.waitFor([&](const std::string&) {
        return readFile(repo + "/.git/COMMIT_EDITMSG").rfind("Message typed in tolmek", 0) == 0;
    })) << tmux.screenText();
    tmux.keys({"M-x"});
    ASSERT_TRUE(tmux.waitForExit(&status)) << tmux.screenText();
    EXPECT_EQ(status, 0) << tmux.screenText();
    EXPECT_EQ(run({"git", "-C", repo, "log", "-1", "--format=%s"}).out,
              "Message typed in tolmek\n");
}

} // namespace
