// The real tolmek in a real terminal (tmux) told to end by real signals:
// the modified texts saved first and listed on standard error, the terminal
// given back (cooked mode, echo, a visible cursor, no mouse reporting) and
// the program ending as the signal does; the same within a second while a
// printer command runs on or stalls; the notice of a printer command that
// runs on and its Esc; a write beyond the file size limit reported like any
// failed write; and the shell-out's words.

#include "../support/TempDir.h"
#include "Harness.h"
#include "TmuxSession.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

namespace {

using namespace e2e;

using namespace std::chrono_literals;

// True while `pid` is a process that has not ended (a zombie has ended).
bool processRuns(pid_t pid) {
    std::string text = readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = text.rfind(')');
    if (paren == std::string::npos || paren + 2 >= text.size()) return false;
    return text[paren + 2] != 'Z' && text[paren + 2] != 'X';
}

// The test's scratch directory; `dir / "name"` is a path in it.
class Dir : public TempDir {
public:
    std::string operator/(const std::string& name) const { return path(name); }
};

class SignalSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        if (!exists(tolmekPath())) GTEST_SKIP() << tolmekPath() << " is not built";
        ::mkdir((dir / "docs").c_str(), 0755);
        ::mkdir((dir / "home").c_str(), 0755);
    }

    std::map<std::string, std::string> environment(const std::string& printer = "") const {
        return {{"TOLMEK_PRINTER", printer.empty() ? dir / "printer.prn" : printer},
                {"LANG", "C.UTF-8"},
                {"LC_ALL", "C.UTF-8"},
                {"HOME", dir / "home"}};
    }

    // Standard error of tolmek, without what the shell adds about the
    // signal that ended it.
    std::string errorOutput() const {
        std::string text = readFile(dir / "err.txt");
        size_t own = 0;
        while (text.compare(own, 8, "tolmek: ") == 0 && text.find('\n', own) != std::string::npos)
            own = text.find('\n', own) + 1;
        return text.substr(0, own);
    }

    // Runs tolmek from a shell that afterwards writes the exit status and
    // the terminal's modes to files and stays, so that the terminal's state
    // can be read; standard error goes to err.txt.
    void startTolmek(TmuxSession& tmux, const std::string& printer = "",
                     const std::string& before = "", const std::string& args = "") {
        const std::string script = "ulimit -c 0; " + before + shellQuoted(tolmekPath()) + args +
                                   " 2>" + shellQuoted(dir / "err.txt") + "; echo $? > " +
                                   shellQuoted(dir / "status.txt") + "; stty -a > " +
                                   shellQuoted(dir / "stty.txt") + "; exec sleep 60";
        ASSERT_TRUE(
            tmux.start("exec sh -c " + shellQuoted(script), dir.path(), environment(printer)));
        // Files named on the command line open at once, without the About box.
        if (!args.empty()) {
            ASSERT_TRUE(tmux.waitForText("Alt-X Exit")) << tmux.screenText();
            return;
        }
        ASSERT_TRUE(tmux.waitForText("Made by Tessavorlin")) << tmux.screenText();
        tmux.keys({"Enter"});
        ASSERT_TRUE(tmux.waitFor([](const std::string& s) {
            return s.find("Made by Tessavorlin") == std::string::npos;
        })) << tmux.screenText();
    }

    // Opens `path` with F3.
    void open(TmuxSession& tmux, const std::string& path) {
        tmux.keys({"F3"});
        ASSERT_TRUE(tmux.waitForText("Open File")) << tmux.screenText();
        tmux.type(path);
        tmux.keys({"Enter"});
        ASSERT_TRUE(tmux.waitFor([](const std::string& s) {
            return s.find("Open File") == std::string::npos;
        })) << tmux.screenText();
    }

    pid_t tolmekPid(TmuxSession& tmux) {
        std::string shell = tmux.tmux({"display-message", "-p", "#{pane_pid}"});
        std::string children =
            readFile("/proc/" + std::to_string(std::atoi(shell.c_str())) + "/task/" +
                     std::to_string(std::atoi(shell.c_str())) + "/children");
        return std::atoi(children.c_str());
    }

    // Waits until the shell wrote the exit status; answers it (-1: none).
    int statusAfterExit(std::chrono::milliseconds timeout = 10s) {
        if (!eventually([&] { return !readFile(dir / "stty.txt").empty(); }, timeout)) return -1;
        return std::atoi(readFile(dir / "status.txt").c_str());
    }

    // Whether the terminal was given back: cooked mode with echo (as stty
    // saw it), a visible cursor and no mouse reporting (as tmux sees it).
    void expectTerminalRestored(TmuxSession& tmux) {
        std::string modes = " " + readFile(dir / "stty.txt");
        for (char& c : modes)
            if (c == '\n' || c == ';') c = ' ';
        EXPECT_NE(modes.find(" icanon "), std::string::npos) << modes;
        EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
        EXPECT_EQ(tmux.tmux({"display-message", "-p",
                             "#{cursor_flag} #{mouse_any_flag}#{mouse_button_flag}"
                             "#{mouse_standard_flag}#{mouse_sgr_flag}"}),
                  "1 0000\n");
    }

    Dir dir;
};

struct SignalCase {
    int signal;
    bool request; // a request to end: the texts are saved
};

TEST_F(SignalSessionTest, EverySignalThatEndsTheProgramRestoresTheTerminalAndEndsAsItDoes) {
    const SignalCase cases[] = {
        {SIGTERM, true},  {SIGHUP, true},    {SIGQUIT, true}, {SIGUSR1, true}, {SIGUSR2, true},
        {SIGALRM, true},  {SIGVTALRM, true}, {SIGPROF, true}, {SIGXCPU, true}, {SIGPWR, true},
        {SIGSEGV, false}, {SIGBUS, false},   {SIGILL, false}, {SIGFPE, false}, {SIGABRT, false},
        {SIGTRAP, false}, {SIGSYS, false},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        for (const char* name : {"status.txt", "stty.txt", "err.txt", "docs/a.txt.SAV"})
            ::unlink((dir / name).c_str());
        dir.write("docs/a.txt", "alpha\r\n");
        TmuxSession tmux;
        startTolmek(tmux);
        open(tmux, dir / "docs/a.txt");
        tmux.type("X");
        ASSERT_TRUE(tmux.waitForText("Xalpha")) << tmux.screenText();
        pid_t pid = tolmekPid(tmux);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, c.signal), 0);
        EXPECT_EQ(statusAfterExit(), 128 + c.signal);
        expectTerminalRestored(tmux);
        if (c.request) {
            EXPECT_EQ(readFile(dir / "docs/a.txt.SAV"), "Xalpha\r\n");
            struct stat st;
            ASSERT_EQ(::stat((dir / "docs/a.txt.SAV").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_EQ(errorOutput(), "tolmek: " + dir / "docs/a.txt" + " was saved as " +
                                         dir / "docs/a.txt.SAV" + "\n");
        } else {
            EXPECT_FALSE(exists(dir / "docs/a.txt.SAV"));
        }
        EXPECT_EQ(readFile(dir / "docs/a.txt"), "alpha\r\n") << "the file itself is untouched";
    }
}

TEST_F(SignalSessionTest, NamesWithControlCharactersOrTooLongForTheSuffixAreSavedAndReported) {
    struct Case {
        const char* name;
        std::string file;  // in docs/
        std::string shell; // the file's name as the shell spells it
        std::string shown; // how the report shows it
    };
    const std::string longName(253, 'l');
    const Case cases[] = {
        {"a name that would set the window title", "a\033]2;owned\007.txt",
         "\"$(printf 'docs/a\\033]2;owned\\007.txt')\"", "a\\033]2;owned\\007.txt"},
        {"a name of 253 bytes", longName, " docs/" + longName, longName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"status.txt", "stty.txt", "err.txt"})
            ::unlink((dir / name).c_str());
        std::filesystem::remove_all(dir / "docs");
        ::mkdir((dir / "docs").c_str(), 0755);
        dir.write("docs/" + c.file, "alpha");
        TmuxSession tmux;
        startTolmek(tmux, "", "", " " + c.shell);
        tmux.type("X");
        ASSERT_TRUE(tmux.waitForText("Xalpha")) << tmux.screenText();
        const pid_t pid = tolmekPid(tmux);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        EXPECT_EQ(statusAfterExit(), 128 + SIGTERM);
        std::string copy;
        for (const auto& e : std::filesystem::directory_iterator(dir / "docs"))
            if (e.path().filename().string() != c.file) copy = e.path().filename().string();
        ASSERT_FALSE(copy.empty()) << "no copy beside the file";
        EXPECT_EQ(readFile(dir / ("docs/" + copy)), "Xalpha");
        EXPECT_EQ(copy.compare(copy.size() - 4, 4, ".SAV"), 0) << copy;
        const std::string report = errorOutput();
        EXPECT_EQ(report.find('\033'), std::string::npos) << report;
        EXPECT_EQ(report.find('\007'), std::string::npos) << report;
        EXPECT_EQ(report.rfind("tolmek: " + dir / ("docs/" + c.shown) + " was saved as ", 0), 0u)
            << report;
    }
}

TEST_F(SignalSessionTest, RepeatedSignalsSaveIntoTheNextPlaceWhereTheDirectoryIsGone) {
    ::mkdir((dir / "gone").c_str(), 0755);
    dir.write("gone/b.txt", "beta");
    TmuxSession tmux;
    startTolmek(tmux);
    open(tmux, dir / "gone/b.txt");
    tmux.type("Y");
    ASSERT_TRUE(tmux.waitForText("Ybeta")) << tmux.screenText();
    std::filesystem::remove_all(dir / "gone");
    pid_t pid = tolmekPid(tmux);
    ASSERT_GT(pid, 0);
    // The first signal taken is carried out; the others wait meanwhile.
    for (int sig : {SIGTERM, SIGHUP, SIGTERM})
        ::kill(pid, sig);
    const int status = statusAfterExit();
    EXPECT_TRUE(status == 128 + SIGTERM || status == 128 + SIGHUP) << status;
    EXPECT_EQ(readFile(dir / "b.txt.SAV"), "Ybeta") << "in the current directory";
    EXPECT_EQ(errorOutput(),
              "tolmek: " + dir / "gone/b.txt" + " was saved as " + dir / "b.txt.SAV" + "\n");
    expectTerminalRestored(tmux);
}

TEST_F(SignalSessionTest, PrinterCommandThatRunsOnNeverFreezesTheProgram) {
    dir.write("docs/a.txt", "alpha\r\n");
    TmuxSession tmux;
    startTolmek(tmux, "|echo $$ >> " + shellQuoted(dir / "jobs") + "; exec sleep 100");
    open(tmux, dir / "docs/a.txt");
    const auto printed = std::chrono::steady_clock::now();
    tmux.keys({"C-F9"});
    tmux.type("Z");
    // Well below the 30 s a job that runs on used to freeze the editor for,
    // and loose enough for a loaded machine running the sanitizer build.
    ASSERT_TRUE(tmux.waitForText("Zalpha", 8s)) << "events go on\n" << tmux.screenText();
    ASSERT_TRUE(tmux.waitForText("The printer command is still running  Esc End it", 12s))
        << tmux.screenText();
    EXPECT_GE(std::chrono::steady_clock::now() - printed, 2500ms);
    ASSERT_TRUE(eventually([&] { return !readFile(dir / "jobs").empty(); }));
    pid_t job = std::atoi(readFile(dir / "jobs").c_str());
    EXPECT_TRUE(processRuns(job));
    tmux.keys({"Escape"});
    EXPECT_TRUE(eventually([&] { return !processRuns(job); }, 3s));
    EXPECT_TRUE(tmux.waitFor(
        [](const std::string& s) {
            return s.find("printer command") == std::string::npos &&
                   s.find("Alt-X Exit") != std::string::npos;
        },
        3s))
        << tmux.screenText();

    // Again, and the program is told to end while the command runs on.
    tmux.keys({"C-F9"});
    ASSERT_TRUE(eventually(
        [&] { return readFile(dir / "jobs").find('\n') != readFile(dir / "jobs").rfind('\n'); }));
    pid_t pid = tolmekPid(tmux);
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(eventually([&] { return !processRuns(pid); }, 5s));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - asked);
    std::cout << "SIGTERM to exit while a printer command runs on: " << took.count() << " ms\n";
    EXPECT_LT(took, 1000ms);
    EXPECT_EQ(statusAfterExit(), 128 + SIGTERM);
    EXPECT_EQ(readFile(dir / "docs/a.txt.SAV"), "Zalpha\r\n");
    expectTerminalRestored(tmux);
    // The second job was left to run: it has its whole job.
    pid_t second =
        std::atoi(readFile(dir / "jobs").substr(readFile(dir / "jobs").find('\n') + 1).c_str());
    if (second > 0) ::kill(-second, SIGKILL);
}

TEST_F(SignalSessionTest, SignalEndsAPrintWhoseCommandStopsReading) {
    // More than a pipe holds: the writes stall on a command that never reads.
    // The file is too large to edit, but Print prints the file last opened
    // all the same.
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "line " + std::to_string(i) + " of a long letter to print\r\n";
    dir.write("docs/long.txt", text);
    TmuxSession tmux;
    startTolmek(tmux, "|echo $$ > " + shellQuoted(dir / "job") + "; exec sleep 100");
    open(tmux, dir / "docs/long.txt");
    ASSERT_TRUE(tmux.waitForText("Not enough memory")) << tmux.screenText();
    tmux.keys({"Enter"});
    tmux.keys({"C-F9"});
    ASSERT_TRUE(eventually([&] { return !readFile(dir / "job").empty(); }));
    std::this_thread::sleep_for(500ms); // the pipe is full by now
    pid_t pid = tolmekPid(tmux);
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(eventually([&] { return !processRuns(pid); }, 5s));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - asked);
    std::cout << "SIGTERM to exit while a print stalls on its command: " << took.count() << " ms\n";
    EXPECT_LT(took, 1000ms);
    EXPECT_EQ(statusAfterExit(), 128 + SIGTERM);
    expectTerminalRestored(tmux);
    pid_t job = std::atoi(readFile(dir / "job").c_str());
    if (job > 0) ::kill(-job, SIGKILL);
}

TEST_F(SignalSessionTest, WriteBeyondTheFileSizeLimitIsReportedLikeAnyFailedWrite) {
    TmuxSession tmux;
    // 4 blocks: 2 KB with dash's 512-byte blocks, 4 KB with bash's.
    startTolmek(tmux, "", "ulimit -f 4; ");
    tmux.keys({"M-f"});
    ASSERT_TRUE(tmux.waitForText("Change Dir"));
    tmux.keys({"n"});
    ASSERT_TRUE(tmux.waitForText("Untitled"));
    for (int i = 0; i < 60; ++i) {
        tmux.type(std::string(70, 'w'));
        tmux.keys({"Enter"});
    }
    tmux.keys({"M-f"});
    ASSERT_TRUE(tmux.waitForText("Change Dir"));
    tmux.keys({"a"});
    ASSERT_TRUE(tmux.waitForText("Save file as")) << tmux.screenText();
    tmux.type(dir / "big.txt");
    tmux.keys({"Enter"});
    EXPECT_TRUE(tmux.waitForText("Error writing file")) << tmux.screenText();
    tmux.keys({"Enter"});
    tmux.keys({"M-x"});
    ASSERT_TRUE(tmux.waitForText("Save?")) << tmux.screenText();
    tmux.keys({"n"});
    EXPECT_EQ(statusAfterExit(), 0) << "not ended by SIGXFSZ";
}

TEST_F(SignalSessionTest, ShellOutSaysHowToReturn) {
    dir.write("interp", "#!/bin/sh\necho interpreter running\nread line\n");
    ::chmod((dir / "interp").c_str(), 0755);
    TmuxSession tmux;
    auto env = environment();
    env["COMSPEC"] = dir / "interp";
    ASSERT_TRUE(tmux.start("exec " + shellQuoted(tolmekPath()), dir.path(), env));
    ASSERT_TRUE(tmux.waitForText("Made by Tessavorlin")) << tmux.screenText();
    tmux.keys({"Enter"});
    tmux.keys({"M-f"});
    ASSERT_TRUE(tmux.waitForText("Change Dir"));
    tmux.keys({"d"});
    ASSERT_TRUE(tmux.waitForText("interpreter running")) << tmux.screenText();
    EXPECT_NE(tmux.screenText().find("Type exit to return..."), std::string::npos)
        << tmux.screenText();
    tmux.keys({"Enter"});
    EXPECT_TRUE(tmux.waitFor([](const std::string& s) {
        return s.find("interpreter running") == std::string::npos &&
               s.find("Alt-X Exit") != std::string::npos;
    })) << tmux.screenText();
    tmux.keys({"M-x"});
    int status = -1;
    EXPECT_TRUE(tmux.waitForExit(&status));
    EXPECT_EQ(status, 0);
}

} // namespace
