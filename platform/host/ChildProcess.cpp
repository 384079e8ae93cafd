#include "platform/host/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace host {

namespace {

int requestFd = -1;

// How often a wait for a child looks whether it ended, in ms.
constexpr int childPollMs = 10;

} // namespace

void resetSignalsForExec() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    // Signals the system keeps for itself, and SIGKILL and SIGSTOP, refuse
    // the call; that does no harm.
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

void endBySignal(int signal) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(signal, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

pid_t waitForChild(pid_t pid, int& status) {
    pid_t waited;
    do
        waited = ::waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    return waited;
}

void setTerminationFd(int fd) {
    requestFd = fd;
}

int terminationFd() {
    return requestFd;
}

bool terminationRequested() {
    if (requestFd < 0) return false;
    struct pollfd p {
        requestFd, POLLIN, 0
    };
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

bool waitForChildUntil(pid_t pid, int& status, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pid_t waited = ::waitpid(pid, &status, WNOHANG);
        if (waited == pid) return true;
        if (waited < 0 && errno != EINTR) {
            status = 0;
            return true; // nothing left to wait for
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // The termination descriptor ends the sleep early.
        struct pollfd p {
            requestFd, POLLIN, 0
        };
        const int wait = left < childPollMs ? static_cast<int>(left) : childPollMs;
        if (::poll(&p, requestFd >= 0 ? 1 : 0, wait) > 0) return false;
    }
}

} // namespace host
