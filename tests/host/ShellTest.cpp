#include "platform/host/Shell.h"
#include "platform/host/IoResult.h"

#include "ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>

using namespace host;

namespace {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { ioResult(); }

    // A small interpreter: a script that records that it ran and how.
    std::string script(const std::string& name, const std::string& body, mode_t mode = 0755) {
        dir.write(name, "#!/bin/sh\n" + body + "\n");
        ::chmod(dir.path(name).c_str(), mode);
        return dir.path(name);
    }

    TempDir dir;
};

TEST_F(ShellTest, RunsComspecWithoutArgumentsAndReturnsItsStatus) {
    std::string marker = dir.path("ran");
    ScopedEnv comspec("COMSPEC",
                      script("interp", "echo \"$#\" > '" + marker + "'\nexit 7").c_str());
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
        ScopedEnv comspec("COMSPEC", script("noexec", "exit 0", 0644).c_str());
        EXPECT_EQ(runCommandInterpreter(), -1);
        EXPECT_EQ(ioResult(), EACCES);
    }
}

TEST_F(ShellTest, SignalsAreIgnoredWhileWaitingAndRestoredAfter) {
    // The interpreter interrupts its parent, as Ctrl-C at the shell does to
    // the whole foreground group; the program must survive it.
    ScopedEnv comspec("COMSPEC", script("interrupt", "kill -INT $PPID\nkill -TERM $$").c_str());
    static volatile sig_atomic_t interrupted = 0;
    struct sigaction mine {
    }, before{}, after{};
    mine.sa_handler = [](int) { interrupted = 1; };
    sigemptyset(&mine.sa_mask);
    ::sigaction(SIGINT, &mine, &before);
    EXPECT_EQ(runCommandInterpreter(), 128 + SIGTERM) << "a signal's end is 128 + its number";
    EXPECT_EQ(interrupted, 0);
    ::sigaction(SIGINT, &before, &after);
    EXPECT_EQ(after.sa_handler, mine.sa_handler) << "the program's handler is back";
}

} // namespace
