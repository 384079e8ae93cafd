// The real terminal's input on a pseudo-terminal: which input counts as
// already there (typeahead) and that looking at it changes no event. The
// checks run in a child whose controlling terminal is the pseudo-terminal.

#include "platform/host/ChildProcess.h"
#include "platform/term/Terminal.h"
#include "platform/ui/Keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Runs `body` in a child that has the slave side of a new pseudo-terminal
// as its controlling terminal; `body` gets the master's descriptor and
// answers what went wrong (empty when nothing did).
std::string inChildOnPty(std::string (*body)(int master)) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "no pty";
    const std::string slaveName = ::ptsname(master);
    int report[2];
    if (::pipe(report) != 0) return "no pipe";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        ::setsid();
        int slave = ::open(slaveName.c_str(), O_RDWR);
        if (slave >= 0) ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, STDIN_FILENO);
        ::setenv("TERM", "xterm", 1);
        std::string why = slave < 0 ? "no slave" : body(master);
        [[maybe_unused]] ssize_t w = ::write(report[1], why.data(), why.size());
        ::_exit(why.empty() ? 0 : 1);
    }
    ::close(report[1]);
    std::string why;
    char buf[512];
    for (;;) {
        // The master's output (the terminal's modes) is read away meanwhile.
        pollfd fds[2] = {{report[0], POLLIN, 0}, {master, POLLIN, 0}};
        if (::poll(fds, 2, 10000) <= 0) break;
        if (fds[1].revents & POLLIN) [[maybe_unused]]
            ssize_t r = ::read(master, buf, sizeof buf);
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            ssize_t n = ::read(report[0], buf, sizeof buf);
            if (n <= 0) break;
            why.append(buf, static_cast<size_t>(n));
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(report[0]);
    ::close(master);
    if (!WIFEXITED(status)) return why + " (the child did not end normally)";
    return why;
}

// Writes `keys` to the terminal and waits until the program can read them.
bool type(int master, const term::Terminal& t, const std::string& keys) {
    if (::write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        return false;
    pollfd p{t.fd(), POLLIN, 0};
    return ::poll(&p, 1, 5000) == 1;
}

std::string typeaheadChecks(int master) {
    std::string why;
    auto expect = [&why](bool ok, const char* what) {
        if (!ok) why += std::string(what) + "; ";
    };
    std::unique_ptr<term::Terminal> t = term::Terminal::open(why);
    if (!t) return "no terminal: " + why;
    expect(!t->inputPending(), "nothing typed yet, but input pending");

    ui::Event ev;
    expect(type(master, *t, "ab\033[B"), "keys not readable");
    expect(t->inputPending(), "three keys there, but nothing pending");
    for (uint16_t code : {uint16_t('a'), uint16_t('b'), uint16_t(ui::kbDown)}) {
        const bool got = t->waitEvent(ev, 0);
        expect(
            got && ev.what == ui::evKeyDown &&
                (code == ui::kbDown ? ev.keyDown.keyCode == code : ev.keyDown.charCode() == code),
            "the keys came out otherwise than typed");
    }
    expect(!t->inputPending(), "every key taken, but input pending");

    // A lone Esc is no event until its wait is over: the frame goes out.
    expect(type(master, *t, "\033"), "Esc not readable");
    expect(!t->inputPending(), "a lone Esc counted as pending");
    expect(t->waitEvent(ev, 2000) && ev.what == ui::evKeyDown && ev.keyDown.keyCode == ui::kbEsc,
           "the lone Esc did not become Esc");
    return why;
}

TEST(TerminalInputTest, KeysAlreadyThereArePendingALoneEscIsNot) {
    EXPECT_EQ(inChildOnPty(typeaheadChecks), "");
}

// A request to end makes the termination descriptor readable: a wait
// without a time limit ends at once, so that the program carries the
// request out.
std::string terminationChecks(int) {
    std::string why;
    std::unique_ptr<term::Terminal> t = term::Terminal::open(why);
    if (!t) return "no terminal: " + why;
    int request[2];
    if (::pipe(request) != 0) return "no pipe";
    host::setTerminationFd(request[0]);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::thread asker([&request] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        [[maybe_unused]] ssize_t w = ::write(request[1], "x", 1);
    });
    ui::Event ev;
    const bool got = t->waitEvent(ev, -1);
    const auto took = Clock::now() - start;
    asker.join();
    host::setTerminationFd(-1);
    if (got || ev.what != ui::evNothing) why += "an event came instead of the end of the wait; ";
    if (took < std::chrono::milliseconds(90)) why += "the wait ended before the request; ";
    if (took > std::chrono::milliseconds(2000)) why += "the wait went on after the request; ";
    return why;
}

TEST(TerminalInputTest, ARequestToEndEndsTheWait) {
    EXPECT_EQ(inChildOnPty(terminationChecks), "");
}

} // namespace
