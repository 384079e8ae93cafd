#include "platform/term/TerminalRestore.h"

#include "platform/host/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace term {

namespace {

constexpr size_t leaveCapacity = 1024;

volatile sig_atomic_t armed = 0;
int ttyFd = -1;
termios savedModes;
// Two buffers, so that a new string is complete before the handlers see it.
char leaveBuffers[2][leaveCapacity];
size_t leaveLengths[2] = {0, 0};
volatile sig_atomic_t currentLeave = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t dying = 0;
int wakePipe[2] = {-1, -1};
bool installed = false;
// Room for the crash handler when the stack itself overflowed.
alignas(16) char alternateStack[64 * 1024];

void writeFully(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void wake(char why) {
    if (wakePipe[1] >= 0) {
        ssize_t ignored = ::write(wakePipe[1], &why, 1);
        (void)ignored;
    }
}

void setDisposition(int sig, void (*handler)(int), int flags) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

void onFatalSignal(int sig) {
    const int savedErrno = errno;
    if (!dying) {
        dying = 1;
        TerminalRestore::restoreNow();
        armed = 0;
    }
    // End with the default action of the signal: it is delivered again as
    // soon as this handler returns (a fault repeats anyway).
    setDisposition(sig, SIG_DFL, 0);
    raise(sig);
    errno = savedErrno;
}

void onStop(int) {
    const int savedErrno = errno;
    TerminalRestore::restoreNow();
    setDisposition(SIGTSTP, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    // Running again after SIGCONT.
    setDisposition(SIGTSTP, onStop, SA_RESTART);
    continued = 1;
    wake('c');
    errno = savedErrno;
}

void onResize(int) {
    const int savedErrno = errno;
    resized = 1;
    wake('w');
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    continued = 1;
    wake('c');
    errno = savedErrno;
}

void restoreAtExit() {
    TerminalRestore::restoreNow();
    armed = 0;
}

void drainWakePipe() {
    char buf[64];
    while (wakePipe[0] >= 0 && ::read(wakePipe[0], buf, sizeof buf) > 0) {
    }
}

} // namespace

void TerminalRestore::installSignalHandlers() {
    if (installed) return;
    installed = true;
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = alternateStack;
    ss.ss_size = sizeof alternateStack;
    sigaltstack(&ss, nullptr);
    // A write beyond the file size limit then fails with EFBIG, which is
    // reported like any failed write, instead of ending the program.
    setDisposition(SIGXFSZ, SIG_IGN, 0);
    // Every other signal whose default action ends the program gives the
    // terminal back first. The requests to end get the emergency save's
    // handler on top of this, where the program installs it.
    for (int sig : host::terminationRequestSignals)
        setDisposition(sig, onFatalSignal, 0);
    for (int sig : {SIGINT, SIGPIPE, SIGIO, SIGSTKFLT})
        setDisposition(sig, onFatalSignal, 0);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        setDisposition(sig, onFatalSignal, 0);
    for (int sig : host::crashSignals)
        setDisposition(sig, onFatalSignal, SA_ONSTACK);
    setDisposition(SIGWINCH, onResize, SA_RESTART);
    setDisposition(SIGCONT, onContinue, SA_RESTART);
    setDisposition(SIGTSTP, onStop, SA_RESTART);
    std::atexit(restoreAtExit);
}

void TerminalRestore::arm(int fd, const termios& modes) {
    ttyFd = fd;
    savedModes = modes;
    installSignalHandlers();
    armed = 1;
}

void TerminalRestore::disarm() {
    armed = 0;
}

void TerminalRestore::setLeaveBytes(const std::string& bytes) {
    const int next = 1 - currentLeave;
    const size_t n = std::min(bytes.size(), leaveCapacity);
    std::memcpy(leaveBuffers[next], bytes.data(), n);
    leaveLengths[next] = n;
    currentLeave = next;
}

void TerminalRestore::restoreNow() {
    if (!armed || ttyFd < 0) return;
    const int i = currentLeave;
    writeFully(ttyFd, leaveBuffers[i], leaveLengths[i]);
    tcsetattr(ttyFd, TCSANOW, &savedModes);
}

int TerminalRestore::wakeFd() {
    return wakePipe[0];
}

bool TerminalRestore::takeResize() {
    drainWakePipe();
    if (!resized) return false;
    resized = 0;
    return true;
}

bool TerminalRestore::takeContinued() {
    drainWakePipe();
    if (!continued) return false;
    continued = 0;
    return true;
}

} // namespace term
