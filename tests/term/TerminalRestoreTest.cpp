// The terminal given back on every signal that ends the program, with the
// program ending as the signal does; and SIGXFSZ ignored, so that a write
// beyond the file size limit fails instead of ending the program. Each case
// runs in a child on a pseudo-terminal of its own.

#include "platform/term/TerminalRestore.h"
#include "platform/host/ChildProcess.h"

#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char leaveBytes[] = "\033[?1002l\033[?25h";

// A pseudo-terminal pair in cooked mode.
struct Pty {
    int master = -1;
    int slave = -1;
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    }
    ~Pty() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    std::string drain() const {
        std::string all;
        char buf[256];
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, 100) > 0) {
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            all.append(buf, static_cast<size_t>(n));
        }
        return all;
    }
};

TEST(TerminalRestoreTest, EverySignalThatEndsTheProgramGivesTheTerminalBack) {
    std::vector<int> signals(std::begin(host::terminationRequestSignals),
                             std::end(host::terminationRequestSignals));
    signals.insert(signals.end(), std::begin(host::crashSignals), std::end(host::crashSignals));
    signals.insert(signals.end(), {SIGINT, SIGPIPE, SIGRTMIN + 3});
    for (int sig : signals) {
        SCOPED_TRACE(strsignal(sig));
        Pty pty;
        ASSERT_GE(pty.slave, 0);
        termios cooked;
        ASSERT_EQ(::tcgetattr(pty.slave, &cooked), 0);
        ASSERT_TRUE(cooked.c_lflag & ICANON);
        pid_t pid = ::fork();
        if (pid == 0) {
            rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            term::TerminalRestore::setLeaveBytes(leaveBytes);
            term::TerminalRestore::arm(pty.slave, cooked);
            termios raw = cooked;
            raw.c_lflag &= ~(ICANON | ECHO | ISIG);
            ::tcsetattr(pty.slave, TCSANOW, &raw);
            ::raise(sig);
            ::_exit(0); // not reached: the signal ends the program
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        termios after;
        ASSERT_EQ(::tcgetattr(pty.slave, &after), 0);
        EXPECT_TRUE(after.c_lflag & ICANON);
        EXPECT_TRUE(after.c_lflag & ECHO);
        EXPECT_NE(pty.drain().find(leaveBytes), std::string::npos);
    }
}

TEST(TerminalRestoreTest, WriteBeyondTheFileSizeLimitFailsWithoutEndingTheProgram) {
    TempDir dir;
    const std::string path = dir.path("big");
    pid_t pid = ::fork();
    if (pid == 0) {
        term::TerminalRestore::installSignalHandlers();
        rlimit small{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &small);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char bytes[100] = {};
        ssize_t first = ::write(fd, bytes, sizeof bytes);  // up to the limit
        ssize_t second = ::write(fd, bytes, sizeof bytes); // beyond it
        ::_exit(first == 10 && second < 0 && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
