// The real tolmek in a real terminal (tmux): a whole user session with the
// screen read back, the files and the printer bytes checked; the hand-off
// of the launcher's command to the shell at exit; the emergency save on a
// termination signal; and the refusal to run without a terminal.

#include "../support/TempDir.h"
#include "Harness.h"
#include "TmuxSession.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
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
    // The slash binds tighter than +, so "'" + dir / "bin" + "'" joins the finished path between
    // the quotes without parentheses.
    std::string operator/(const std::string& name) const { return path(name); }
};

class TolmekSessionTest : public ::testing::Test {
protected:
    // A skip raised here keeps the test body from running, so the tests themselves may take tmux
    // and the program for granted.
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        if (!exists(tolmekPath())) GTEST_SKIP() << tolmekPath() << " is not built";
    }
    Dir dir;
    // Declared after dir and therefore destroyed before it: the server is killed while the
    // directory its program works in still has its owner.
    TmuxSession tmux;

    // The printer output becomes a file in the scratch directory, where the printing step reads it
    // back.
    std::map<std::string, std::string> environment() const {
        return {
            {"TOLMEK_PRINTER", dir / "printer.prn"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
    }
    // Starts tolmek and closes the About box.
    void startTolmek() {
        // With exec the program takes the place of the /bin/sh that tmux starts, so the pane's
        // process id and exit status are those of tolmek itself.
        ASSERT_TRUE(tmux.start("exec " + tolmekPath(), dir.path(), environment()));
        ASSERT_TRUE(tmux.waitForText("Made by Tessavorlin")) << tmux.screenText();
        tmux.keys({"Enter"});
        // The box being gone is not enough, since an empty screen would pass as well; the desktop
        // pattern shows that the picture behind it was drawn.
        ASSERT_TRUE(tmux.waitFor([](const std::string& s) {
            return s.find("Made by Tessavorlin") == std::string::npos &&
                   s.find("Tessavorlin!   Tessavorlin!") != std::string::npos;
        })) << tmux.screenText();
    }
};

// The steps build on each other's windows and files. Keys are sent without waiting for their
// effect, so each dialog or menu is awaited on the screen before the keys meant for it are sent.
TEST_F(TolmekSessionTest, WholeUserSession) {
    // The CR LF line ends must survive editing, and the line holding only .F is what the printing
    // step expects to come out as a form feed.
    dir.write("other.txt", "alpha beta gamma\r\n.F\r\nsecond line beta\r\n");
    startTolmek();
    std::string screen = tmux.screenText();
    EXPECT_NE(screen.find("File  Edit"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Alt-X Exit  F3 Open  Alt-F3 Close  F5 Zoom"), std::string::npos);

    // New, and some typing.
    tmux.keys({"M-f"});
    // An entry of the File menu on the screen proves that the drop-down is open, so the next
    // letter chooses an item instead of being typed elsewhere.
    ASSERT_TRUE(tmux.waitForText("Change Dir")) << tmux.screenText();
    tmux.keys({"n"});
    ASSERT_TRUE(tmux.waitForText("Untitled")) << tmux.screenText();
    tmux.type("Hello world");
    tmux.keys({"Enter"});
    tmux.type("second line");
    ASSERT_TRUE(tmux.waitForText("second line")) << tmux.screenText();

    // Save As letter.txt.
    tmux.keys({"M-f"});
    ASSERT_TRUE(tmux.waitForText("Change Dir"));
    tmux.keys({"a"});
    ASSERT_TRUE(tmux.waitForText("Save file as")) << tmux.screenText();
    tmux.type("letter.txt");
    tmux.keys({"Enter"});
    // The full path is awaited because the bare name was just typed into the dialog and would
    // match at once.
    ASSERT_TRUE(tmux.waitForText(dir / "letter.txt")) << tmux.screenText();
    // Polled, as the screen may change before the file is complete. The new text is saved with a
    // bare LF between the lines and nothing after the last.
    ASSERT_TRUE(eventually([&] {
        return readFile(dir / "letter.txt") == "Hello world\nsecond line";
    })) << readFile(dir / "letter.txt");

    // Open other.txt with F3.
    tmux.keys({"F3"});
    ASSERT_TRUE(tmux.waitForText("Open File")) << tmux.screenText();
    tmux.type("other.txt");
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitForText(dir / "other.txt")) << tmux.screenText();
    ASSERT_TRUE(tmux.waitForText("alpha beta gamma"));

    // Find "beta": the match is selected, the cursor behind it.
    tmux.keys({"C-q", "f"});
    ASSERT_TRUE(tmux.waitForText("Text to find")) << tmux.screenText();
    tmux.type("beta");
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitForText(" 1:11 ")) << tmux.screenText();

    // Replace "gamma" by "delta", confirming the one occurrence.
    tmux.keys({"C-q", "a"});
    ASSERT_TRUE(tmux.waitForText("New text")) << tmux.screenText();
    tmux.type("gamma");
    tmux.keys({"Tab"});
    tmux.type("delta");
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("Replace this occurence?")) << tmux.screenText();
    tmux.keys({"y"});
    ASSERT_TRUE(tmux.waitForText("alpha beta delta")) << tmux.screenText();
    tmux.keys({"F2"});
    ASSERT_TRUE(eventually([&] {
        return readFile(dir / "other.txt") == "alpha beta delta\r\n.F\r\nsecond line beta\r\n";
    })) << readFile(dir / "other.txt");
    // Read once without polling: by now the new text has been seen in other.txt, and the backup
    // has to be in place by then.
    EXPECT_EQ(readFile(dir / "other.txt.BAK"), "alpha beta gamma\r\n.F\r\nsecond line beta\r\n");

    // Print the file last opened: the start byte, the lines, the form feed.
    tmux.keys({"C-F9"});
    // The literal is split because a hex escape takes in every hex digit that follows: "\x02alpha"
    // would read the a as part of the number. The .F line gives the single byte 0C, without a line
    // end of its own.
    const std::string printed = "\x02"
                                "alpha beta delta\r\n"
                                "\x0C"
                                "second line beta\r\n";
    ASSERT_TRUE(eventually([&] { return readFile(dir / "printer.prn") == printed; }))
        << readFile(dir / "printer.prn");

    // Quit: nothing is modified, so nothing is asked.
    tmux.keys({"M-x"});
    // Starts at -1 so that a status never filled in cannot pass for the expected 0.
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status)) << tmux.screenText();
    EXPECT_EQ(status, 0);
    // The last picture stays on the screen.
    screen = tmux.screenText();
    EXPECT_NE(screen.find("alpha beta delta"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Alt-X Exit"), std::string::npos) << screen;
}

TEST_F(TolmekSessionTest, APasteGoesInAsTextWithAutoIndentOn) {
    startTolmek();
    tmux.keys({"M-f"});
    ASSERT_TRUE(tmux.waitForText("Change Dir")) << tmux.screenText();
    tmux.keys({"n"});
    ASSERT_TRUE(tmux.waitForText("Untitled")) << tmux.screenText();
    // Auto-indent on, an indented line, then a block whose lines carry their
    // own indentation, pasted as a terminal pastes (bracketed).
    tmux.keys({"C-o"});
    tmux.type("    if (x) {");
    tmux.tmux({"set-buffer", "-b", "p", "\n        a();\n\tb();\n    }\n"});
    tmux.tmux({"paste-buffer", "-p", "-b", "p"});
    ASSERT_TRUE(tmux.waitForText(" 5:1 ")) << tmux.screenText();
    std::string screen = tmux.screenText();
    EXPECT_NE(screen.find("\n║        a();"), std::string::npos) << "no piled indentation\n"
                                                                 << screen;
    EXPECT_NE(screen.find("\n║    }"), std::string::npos) << screen;

    // The file name pasted into Save As: its first line only.
    tmux.keys({"M-f"});
    ASSERT_TRUE(tmux.waitForText("Change Dir"));
    tmux.keys({"a"});
    ASSERT_TRUE(tmux.waitForText("Save file as")) << tmux.screenText();
    tmux.tmux({"set-buffer", "-b", "n", "pasted.c\nsecond line"});
    tmux.tmux({"paste-buffer", "-p", "-b", "n"});
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitForText(dir / "pasted.c")) << tmux.screenText();
    ASSERT_TRUE(eventually([&] {
        return readFile(dir / "pasted.c") == "    if (x) {\n        a();\n\tb();\n    }\n";
    })) << readFile(dir / "pasted.c");

    // One Undo takes the whole paste back, and only the paste.
    tmux.keys({"C-u"});
    ASSERT_TRUE(tmux.waitForText(" 1:13 ")) << tmux.screenText();
    screen = tmux.screenText();
    EXPECT_EQ(screen.find("a();"), std::string::npos) << screen;
    EXPECT_NE(screen.find("if (x) {"), std::string::npos) << screen;
}

// True when this process may push input into a terminal it controls
// (TIOCSTI), which kernels with dev.tty.legacy_tiocsti=0 refuse.
bool terminalInputInjectionAllowed() {
    // The probe runs in a child because setsid and a new controlling terminal would otherwise
    // change the test process itself. The child leaves by _exit, which skips the exit handlers and
    // buffered output inherited from the parent.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) ::_exit(2);
        int slave = ::open(::ptsname(master), O_RDWR); // becomes the controlling terminal
        if (slave < 0) ::_exit(2);
        // The child exits with 0 when the byte was accepted, 1 when the kernel refused it and 2
        // when no terminal pair could be set up.
        char c = 'x';
        ::_exit(::ioctl(slave, TIOCSTI, &c) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A refusal, a failed setup and a death by signal all count as not allowed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The code points of a UTF-8 row read back from tmux: its columns, where
// every character in it is one column wide.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

TEST_F(TolmekSessionTest, CharactersOfDisputedWidthLeaveTheRestOfTheScreenInPlace) {
    // A zero-width-joiner sequence, which tmux draws in two columns, and a
    // consonant with a spacing vowel sign, which it draws in two: whatever
    // the program counts for them, the rows after them, the window's frame,
    // the menu bar and the status line stay where they belong, also while
    // the line is edited behind such a character.
    dir.write("family.txt", "first line\r\n"
                            "family: \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                            "\xF0\x9F\x91\xA7 end\r\n"
                            "hindi: \xE0\xA4\x95\xE0\xA4\xBF end\r\n"
                            "third line\r\nfourth line\r\n");
    for (const char* term : {"tmux-256color", "screen-256color"}) {
        SCOPED_TRACE(term);
        TmuxSession session;
        auto env = environment();
        env["TERM"] = term;
        constexpr int width = 60, height = 12;
        ASSERT_TRUE(
            session.start("exec " + tolmekPath() + " family.txt", dir.path(), env, width, height));
        auto inPlace = [&](const std::vector<std::string>& rows) -> std::string {
            if (rows.size() != static_cast<size_t>(height))
                return "rows: " + std::to_string(rows.size());
            if (rows[0].rfind("  File  Edit", 0) != 0) return "menu bar: " + rows[0];
            if (rows[height - 1].rfind(" Alt-X Exit", 0) != 0)
                return "status line: " + rows[height - 1];
            if (rows[3].rfind("\xE2\x95\x91"
                              "family: ",
                              0) != 0)
                return "family row: " + rows[3];
            if (rows[4].rfind("\xE2\x95\x91"
                              "hindi: ",
                              0) != 0)
                return "hindi row: " + rows[4];
            // The rows after them hold characters of one column each: the
            // frame on the left, the text, the scroll bar in the last column.
            const char* starts[] = {"\xE2\x95\x91"
                                    "third line",
                                    "\xE2\x95\x91"
                                    "fourth line",
                                    "\xE2\x95\x91",
                                    "\xE2\x95\x91",
                                    "\xE2\x95\x91",
                                    "\xE2\x95\x9A"};
            for (int y = 5; y < height - 1; ++y) {
                const std::string& row = rows[static_cast<size_t>(y)];
                if (row.rfind(starts[y - 5], 0) != 0 || codePoints(row) != width)
                    return "row " + std::to_string(y) + ": " + row;
            }
            return "";
        };
        std::string why;
        EXPECT_TRUE(session.waitFor([&](const std::string&) {
            why = inPlace(session.screen());
            return why.empty();
        })) << why
            << "\n"
            << session.screenText();
        // Down to the family line, to its end, and typing there.
        session.keys({"Down", "End"});
        session.type("xyz");
        EXPECT_TRUE(session.waitFor([&](const std::string& s) {
            why = inPlace(session.screen());
            return why.empty() && s.find("endxyz") != std::string::npos;
        })) << why
            << "\n"
            << session.screenText();
        session.keys({"Down", "End"});
        session.type("uv");
        EXPECT_TRUE(session.waitFor([&](const std::string& s) {
            why = inPlace(session.screen());
            return why.empty() && s.find("enduv") != std::string::npos;
        })) << why
            << "\n"
            << session.screenText();
    }
}

// Each case runs tolmek from an interactive bash in a session of its own; the fixture's session
// stays unstarted.
TEST_F(TolmekSessionTest, ShellRunsTheLauncherAfterQuitOnlyWhenItWouldFindIt) {
    ::mkdir((dir / "bin").c_str(), 0755);
    dir.write("bin/KORMALEX.EXE", "#!/bin/sh\necho launched >> '" + dir / "launched" + "'\n");
    ::chmod((dir / "bin/KORMALEX.EXE").c_str(), 0755);
    struct Case {
        const char* name;
        std::string path;
        bool typed;
    };
    // The path is pasted unescaped behind PATH= on the shell's command line: the quotes guard the
    // directory name and bash itself expands $PATH.
    const Case cases[] = {
        {"on the path", "'" + dir / "bin" + "':$PATH", true},
        // Typing a command the shell cannot find would print an error.
        {"not on the path", "/usr/bin:/bin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink((dir / "launched").c_str());
        TmuxSession session;
        // Without its startup files bash cannot replace the prompt or search path set next. PATH
        // is inherited as an exported variable, so the plain assignment reaches tolmek too.
        ASSERT_TRUE(session.start("exec bash --norc --noprofile -i", dir.path(), environment()));
        session.type("PS1='prompt$ ' PATH=" + c.path);
        session.keys({"Enter"});
        ASSERT_TRUE(session.waitForText("prompt$")) << session.screenText();
        session.type(tolmekPath());
        session.keys({"Enter"});
        ASSERT_TRUE(session.waitForText("Made by Tessavorlin")) << session.screenText();
        session.keys({"Enter"});
        ASSERT_TRUE(session.waitFor([](const std::string& s) {
            return s.find("Made by Tessavorlin") == std::string::npos;
        }));
        session.keys({"M-x"});
        // The prompt comes back below the editor's last picture.
        ASSERT_TRUE(session.waitFor([](const std::string& s) {
            // The last prompt must lie behind the first status line text. If that text is missing,
            // find gives npos, no position is greater, and the wait goes on.
            return s.rfind("prompt$") != std::string::npos &&
                   s.rfind("prompt$") > s.find("Alt-X Exit");
        })) << session.screenText();
        // Asked only after the quit, so that the return to the prompt is checked on every kernel.
        // The skip leaves the whole test, including the cases still to come.
        if (!terminalInputInjectionAllowed())
            GTEST_SKIP() << "the kernel refuses TIOCSTI (dev.tty.legacy_tiocsti=0)";
        if (c.typed) {
            ASSERT_TRUE(eventually([&] { return exists(dir / "launched"); }))
                << session.screenText();
            EXPECT_EQ(readFile(dir / "launched"), "launched\n");
            EXPECT_NE(session.screenText().find("KORMALEX.EXE"), std::string::npos);
        } else {
            // Keys handed over would have arrived by now.
            std::this_thread::sleep_for(500ms);
            const std::string screen = session.screenText();
            EXPECT_FALSE(exists(dir / "launched"));
            EXPECT_EQ(screen.find("KORMALEX.EXE"), std::string::npos) << screen;
        }
    }
}

TEST_F(TolmekSessionTest, TerminationSignalSavesModifiedTextsFirst) {
    // This file is never opened in the editor, so no saved copy of it may appear.
    dir.write("kept.txt", "kept");
    startTolmek();
    tmux.keys({"M-f"});
    ASSERT_TRUE(tmux.waitForText("Change Dir"));
    tmux.keys({"n"});
    ASSERT_TRUE(tmux.waitForText("Untitled"));
    tmux.type("unsaved words");
    // The words must have reached the editor before the signal does, or there would be nothing to
    // save.
    ASSERT_TRUE(tmux.waitForText("unsaved words"));
    std::string pid = tmux.tmux({"display-message", "-p", "#{pane_pid}"});
    // Unreadable output makes atoi return 0, and kill with process 0 would signal the test's own
    // process group.
    ASSERT_GT(std::atoi(pid.c_str()), 0);
    ASSERT_EQ(::kill(std::atoi(pid.c_str()), SIGTERM), 0);
    int status = -1;
    // The end of the process is awaited first, so the emergency file is complete when it is read.
    ASSERT_TRUE(tmux.waitForExit(&status)) << tmux.screenText();
    EXPECT_EQ(readFile(dir / "UNTITLED.SAV"), "unsaved words");
    EXPECT_FALSE(exists(dir / "kept.txt.SAV"));
}

TEST_F(TolmekSessionTest, TerminationSignalDuringTheAboutBoxEndsTheProgram) {
    // Started by hand instead of through startTolmek, which would close the box that has to be
    // open when the signal arrives.
    ASSERT_TRUE(tmux.start("exec " + tolmekPath(), dir.path(), environment()));
    ASSERT_TRUE(tmux.waitForText("Made by Tessavorlin")) << tmux.screenText();
    std::string pid = tmux.tmux({"display-message", "-p", "#{pane_pid}"});
    ASSERT_EQ(::kill(std::atoi(pid.c_str()), SIGHUP), 0);
    int status = -1;
    EXPECT_TRUE(tmux.waitForExit(&status, 5s)) << tmux.screenText();
    EXPECT_FALSE(exists(dir / "UNTITLED.SAV"));
}

TEST(TolmekWithoutTerminal, RefusesToStart) {
    if (!exists(tolmekPath())) GTEST_SKIP() << tolmekPath() << " is not built";
    const Outcome outcome = run({tolmekPath()});
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.err.find("terminal"), std::string::npos) << outcome.err;
}

// Characters of several code points in a real terminal, under the TERM
// names tmux answers to: the cursor steps over each whole and lands right
// after it on the terminal too (tmux, measured at start-up, joins the
// family into 2 columns; the consonant with its vowel sign is 2 columns),
// and the window's right frame stays in its column on every row. A
// right-to-left override and a C1 control show as U+FFFD.
TEST_F(TolmekSessionTest, ClustersKeepTheCursorAndTheFramesInPlace) {
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const std::string ki = "\xE0\xA4\x95\xE0\xA4\xBF";
    dir.write("clusters.txt", "a" + family + "b end\r\n" + ki + "x second\r\nplain line\r\n" +
                                  "rlo \xE2\x80\xAE c1 \xC2\x85.\r\n");
    for (const char* term : {"tmux-256color", "screen-256color"}) {
        SCOPED_TRACE(term);
        TmuxSession session;
        auto env = environment();
        env["TERM"] = term;
        ASSERT_TRUE(session.start("exec " + tolmekPath() + " clusters.txt", dir.path(), env));
        ASSERT_TRUE(session.waitForText("plain line")) << session.screenText();
        auto cursor = [&] {
            std::string out = session.tmux({"display-message", "-p", "#{cursor_x} #{cursor_y}"});
            if (!out.empty() && out.back() == '\n') out.pop_back();
            return out;
        };
        // The text starts at screen column 1 of row 2.
        session.keys({"Right", "Right"});
        ASSERT_TRUE(eventually([&] { return cursor() == "4 2"; })) << cursor();
        session.keys({"Down", "Home", "Right"});
        ASSERT_TRUE(eventually([&] { return cursor() == "3 3"; })) << cursor();
        session.keys({"Up", "End"});
        ASSERT_TRUE(eventually([&] { return cursor() == "9 2"; })) << cursor();
        const std::vector<std::string> rows = session.screen();
        ASSERT_GE(rows.size(), 6u);
        EXPECT_NE(rows[2].find("a" + family + "b end"), std::string::npos) << rows[2];
        EXPECT_NE(rows[5].find("rlo \xEF\xBF\xBD c1 \xEF\xBF\xBD."), std::string::npos) << rows[5];
        // The rows after them, of characters one column wide each, are
        // as wide as the screen: nothing moved sideways.
        const size_t width = codePoints(rows[1]);
        for (size_t y : {4, 6, 7})
            EXPECT_EQ(codePoints(rows[y]), width) << "row " << y << ": " << rows[y];
        EXPECT_NE(rows.back().find("Alt-X Exit"), std::string::npos) << session.screenText();
        EXPECT_NE(rows.front().find("File  Edit"), std::string::npos) << session.screenText();
    }
}

} // namespace
