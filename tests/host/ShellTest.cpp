/*
 * Tests running a command interpreter and finding programs on a search path, with real child
 * processes and files. The fixture gives each test a temporary directory for small sh scripts; a
 * test points COMSPEC at one, calls runCommandInterpreter(), then compares its result with the
 * status that ioResult() reports. Signal handlers, the termination descriptor and the current
 * directory belong to the whole process, so the tests that change them put them back at the end.
 */
#include "platform/host/Shell.h"
#include "platform/host/ChildProcess.h"
#include "platform/host/IoResult.h"

#include "ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

using namespace host;

namespace {

class ShellTest : public ::testing::Test {
protected:
    // Reads and discards a pending status, so that a later ioResult() speaks of this test's own
    // calls.
    void SetUp() override { ioResult(); }

    // A small interpreter: a script that records that it ran and how.
    std::string script(const std::string& name, const std::string& body, mode_t mode = 0755) {
        // The first line lets the kernel run the file by its path. Writing it sets no execute bit,
        // so the mode is set afterwards; 0644 gives a script that exists but cannot be executed.
        dir.write(name, "#!/bin/sh\n" + body + "\n");
        ::chmod(dir.path(name).c_str(), mode);
        return dir.path(name);
    }

    TempDir dir;
};

TEST_F(ShellTest, RunsComspecWithoutArgumentsAndReturnsItsStatus) {
    std::string marker = dir.path("ran");
    // The script records its argument count and exits with 7, so the test sees both how it was
    // started and that its status comes back unchanged.
    ScopedEnv comspec("COMSPEC",
                      script("interp", "echo \"$#\" > '" + marker + "'\nexit 7").c_str());
    // Choosing SHELL over COMSPEC would fail to start instead of returning 7.
    ScopedEnv shell("SHELL", "/nonexistent/shell");
    EXPECT_EQ(runCommandInterpreter(), 7);
    EXPECT_EQ(dir.read("ran"), "0\n") << "no arguments";
    EXPECT_EQ(ioResult(), 0);
}

TEST_F(ShellTest, ChoosesComspecThenShellThenBinSh) {
    {
        ScopedEnv comspec("COMSPEC", "/x/comspec");
        ScopedEnv shell("SHELL", "/x/shell");
        EXPECT_EQ(commandInterpreter(), "/x/comspec");
    }
    {
        // An empty COMSPEC counts as no choice and must not be run as a program name.
        ScopedEnv comspec("COMSPEC", "");
        ScopedEnv shell("SHELL", "/x/shell");
        EXPECT_EQ(commandInterpreter(), "/x/shell");
    }
    {
        ScopedEnv comspec("COMSPEC", nullptr);
        ScopedEnv shell("SHELL", nullptr);
        EXPECT_EQ(commandInterpreter(), "/bin/sh");
    }
}

TEST_F(ShellTest, InterpreterThatCannotStartIsReported) {
    {
        ScopedEnv comspec("COMSPEC", dir.path("missing").c_str());
        EXPECT_EQ(runCommandInterpreter(), -1);
        EXPECT_EQ(ioResult(), ENOENT);
    }
    {
        // Without any execute bit exec fails with EACCES even for root, so this holds under every
        // user.
        ScopedEnv comspec("COMSPEC", script("noexec", "exit 0", 0644).c_str());
        EXPECT_EQ(runCommandInterpreter(), -1);
        EXPECT_EQ(ioResult(), EACCES);
    }
}

TEST_F(ShellTest, SignalsAreIgnoredWhileWaitingAndRestoredAfter) {
    // The interpreter interrupts its parent, as Ctrl-C at the shell does to
    // the whole foreground group; the program must survive it.
    ScopedEnv comspec("COMSPEC", script("interrupt", "kill -INT $PPID\nkill -TERM $$").c_str());
    // Static, because a lambda that becomes a plain function pointer cannot capture a local
    // variable.
    static volatile sig_atomic_t interrupted = 0;
    struct sigaction mine {
    }, before{}, after{};
    mine.sa_handler = [](int) { interrupted = 1; };
    sigemptyset(&mine.sa_mask);
    ::sigaction(SIGINT, &mine, &before);
    EXPECT_EQ(runCommandInterpreter(), 128 + SIGTERM) << "a signal's end is 128 + its number";
    // SIGINT was sent while the handler was installed, so 0 shows that it was ignored during the
    // wait, not merely survived.
    EXPECT_EQ(interrupted, 0);
    ::sigaction(SIGINT, &before, &after);
    EXPECT_EQ(after.sa_handler, mine.sa_handler) << "the program's handler is back";
}

TEST_F(ShellTest, InterpreterIsHungUpOnWhenTheProgramIsToEnd) {
    // An interpreter that would run for half a minute.
    ScopedEnv comspec("COMSPEC", script("long", "exec sleep 30").c_str());
    int request[2];
    ASSERT_EQ(::pipe(request), 0);
    setTerminationFd(request[0]);
    // The request needs a second thread, since this one is blocked waiting for the interpreter.
    std::thread asker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(::write(request[1], "x", 1), 1);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runCommandInterpreter(), -1);
    EXPECT_EQ(ioResult(), EINTR);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    asker.join();
    // Withdrawn before the pipe is closed, so that no later run watches a closed or reused
    // descriptor.
    setTerminationFd(-1);
    ::close(request[0]);
    ::close(request[1]);
}

TEST_F(ShellTest, ProgramIsFoundOnThePathAsTheShellFindsIt) {
    ::mkdir(dir.path("bin").c_str(), 0755);
    ::mkdir(dir.path("other").c_str(), 0755);
    ::mkdir(dir.path("bin/KORMALEX.EXE.d").c_str(), 0755);
    script("bin/KORMALEX.EXE", "exit 0");
    script("other/KORMALEX.EXE", "exit 0", 0644); // not executable
    ::mkdir(dir.path("other/dir.EXE").c_str(), 0755);
    ::symlink(dir.path("bin/KORMALEX.EXE").c_str(), dir.path("other/LINK.EXE").c_str());
    script("here.EXE", "exit 0");
    const std::string bin = dir.path("bin");
    const std::string other = dir.path("other");
    struct Case {
        const char* name;
        const char* program;
        std::string path;
        bool found;
    };
    // An empty entry at the start, in the middle or at the end means the current directory, where
    // here.EXE lies. A file without execute permission does not end the search: "in a later
    // directory" passes over the one in other and finds the one in bin.
    const Case cases[] = {
        {"in the only directory", "KORMALEX.EXE", bin, true},
        {"in a later directory", "KORMALEX.EXE", "/nonexistent:" + other + ":" + bin, true},
        {"only without execute permission", "KORMALEX.EXE", other, false},
        {"a directory of that name", "dir.EXE", other, false},
        {"through a symbolic link", "LINK.EXE", other, true},
        {"case counts", "kormalex.exe", bin, false},
        {"not on the path", "KORMALEX.EXE", "/nonexistent:/usr/bin", false},
        {"empty entry is the current directory", "here.EXE", "/nonexistent::" + bin, true},
        {"leading colon", "here.EXE", ":" + bin, true},
        {"trailing colon", "here.EXE", bin + ":", true},
        {"empty path is the current directory", "here.EXE", "", true},
        {"current directory only where the path says", "here.EXE", bin, false},
        {"empty name", "", bin, false},
    };
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    // EXPECT rather than ASSERT, so that a failing row still reaches the chdir back.
    for (const Case& c : cases)
        EXPECT_EQ(isProgramOnPath(c.program, c.path.c_str()), c.found) << c.name;
    EXPECT_TRUE(isProgramOnPath("sh", nullptr)) << "the standard path without PATH";
    ASSERT_EQ(::chdir(old), 0);
}

} // namespace
